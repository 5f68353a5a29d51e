// How fast our Blt and BltFast do each kind of blit they offer, side by side with SDL2's
// own software blits of the same work on 8-bit surfaces (SDL_BlitSurface, SDL_BlitScaled,
// SDL_FillRect, SDL_SetColorKey; SDL_SoftStretch too where it applies) and with memcpy of
// the bytes each one writes (row by row over the rectangle written), and with one memcpy
// (memset for a fill) of as many bytes in one call, as if the rows were contiguous. Before
// the runs each SDL2 result is compared with ours pixel for pixel, so that a kind SDL2
// does differently says so. After the runs a table gives the ratios and the targets: no
// kind slower than SDL2's, each within 2x of the row copies, the full-screen copy within
// 1.5x; and against the one call: copies, fills and the enlargement at most 1.0x, the
// keyed tile 1.2x, the status line's glyph 1.5x (the costs of a call are what this holds
// down: the game draws about thirty tiles and glyphs a frame). Beside them the floor: the
// layer's own kernel for the kind called straight on plain memory, with no checks, no
// clipper and no call through Blt (for a 32 x 32 copy, 32 row copies of 32 bytes), which
// is as fast as a blit of the kind can be; ours less the floor is the cost of a call.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <ddraw.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/settings.h"
#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/enlarge_shuffles.h"
#include "platform/ddraw/stretch_kernel.h"

namespace {

namespace platform = lockstep::platform;

// How a kind of blit is called on our side.
enum class Call { Blt, BltFast, Fill };

// One kind of blit: the rectangle pair, whether the source is keyed, and how it is called.
// The source "target" is the destination surface itself (an overlapping copy).
struct Kind {
  const char* name;
  const char* source;  // which picture it reads: "screen", "tile", "ranged", "font", "small", "target" or none
  RECT from;
  RECT to;
  bool keyed;
  Call call;
  double memcpyLimit;  // the target, as a multiple of memcpy
  double oneCallLimit;  // the target against one memcpy or memset of the bytes; 0: none
};

const Kind kKinds[] = {
    {"copy 640x480", "screen", {0, 0, 640, 480}, {0, 0, 640, 480}, false, Call::Blt, 1.5, 1.0},
    {"copy 32x32", "screen", {0, 0, 32, 32}, {100, 200, 132, 232}, false, Call::Blt, 2.0, 1.0},
    {"keyed 32x32", "tile", {0, 0, 32, 32}, {100, 200, 132, 232}, true, Call::Blt, 2.0, 1.2},
    {"keyed 640x48", "font", {0, 0, 640, 48}, {0, 200, 640, 248}, true, Call::Blt, 2.0, 0},
    {"keyed range 32x32", "ranged", {0, 0, 32, 32}, {100, 200, 132, 232}, true, Call::Blt, 2.0, 0},
    {"keyed 32x32 clipped", "tile", {0, 0, 32, 32}, {624, 464, 656, 496}, true, Call::Blt, 2.0, 0},
    {"BltFast 32x32", "screen", {0, 0, 32, 32}, {100, 200, 132, 232}, false, Call::BltFast, 2.0, 1.0},
    {"BltFast keyed 32x32", "tile", {0, 0, 32, 32}, {100, 200, 132, 232}, true, Call::BltFast, 2.0, 0},
    {"overlapping 640x448", "target", {0, 0, 640, 448}, {0, 32, 640, 480}, false, Call::Blt, 2.0, 0},
    {"glyph 24->20 keyed", "font", {48, 0, 72, 24}, {100, 25, 120, 45}, true, Call::Blt, 2.0, 1.5},
    {"glyph 24->50 keyed", "font", {48, 0, 72, 24}, {280, 160, 330, 210}, true, Call::Blt, 2.0, 0},
    {"fill 640x64", nullptr, {}, {0, 0, 640, 64}, false, Call::Fill, 2.0, 1.0},
    {"fill 640x480", nullptr, {}, {0, 0, 640, 480}, false, Call::Fill, 2.0, 1.0},
    {"shrink 640x480->32x24", "screen", {0, 0, 640, 480}, {0, 0, 32, 24}, false, Call::Blt, 2.0, 0},
    {"enlarge 32x24->640x480", "small", {0, 0, 32, 24}, {0, 0, 640, 480}, false, Call::Blt, 2.0, 1.0},
};

bool Stretched(const Kind& kind) {
  return kind.call != Call::Fill && (kind.from.right - kind.from.left != kind.to.right - kind.to.left ||
                                     kind.from.bottom - kind.from.top != kind.to.bottom - kind.to.top);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

uint8_t PicturePixel(std::mt19937& random, bool keyedPicture, uint8_t colorKey) {
  // Keyed pictures are about half transparent, like the walkers and the glyphs.
  if (keyedPicture && random() % 2 == 0) return colorKey;
  return static_cast<uint8_t>(random());
}

struct PictureSpec {
  const char* name;
  int width;
  int height;
  bool keyed;
  uint8_t colorKey;
  uint8_t keyHigh;  // the top of the key's range; the same as colorKey for one value
};
const PictureSpec kPictures[] = {
    {"screen", 640, 480, false, 0, 0},
    {"tile", 32, 32, true, 0, 0},
    {"ranged", 32, 32, true, 0, 15},
    {"font", 640, 48, true, 255, 255},
    {"small", 32, 24, false, 0, 0},
};

// The same pictures three times over: as our surfaces, as SDL surfaces and as plain rows.
struct Scene {
  LPDIRECTDRAW ddraw = nullptr;
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  LPDIRECTDRAWSURFACE target = nullptr;
  LPDIRECTDRAWSURFACE fastTarget = nullptr;  // without a clipper, for BltFast
  std::map<std::string, LPDIRECTDRAWSURFACE> surfaces;
  SDL_Palette* sdlPalette = nullptr;
  SDL_Surface* sdlTarget = nullptr;
  std::map<std::string, SDL_Surface*> sdlSurfaces;
  std::vector<uint8_t> plainTarget = std::vector<uint8_t>(640 * 480);
  std::map<std::string, std::vector<uint8_t>> plain;

  bool Make(std::string& why) {
    if (FAILED(DirectDrawCreate(nullptr, &ddraw, nullptr)) ||
        FAILED(ddraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
      why = "no DirectDraw object";
      return false;
    }
    // As in the game, every surface carries the clipper of the display rectangle.
    if (FAILED(ddraw->CreateClipper(0, &clipper, nullptr))) return Fail(why, "no clipper");
    RECT display{0, 0, 640, 480};
    unsigned char region[sizeof(RGNDATAHEADER) + sizeof(RECT)];
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), display};
    std::memcpy(region, &header, sizeof header);
    std::memcpy(region + sizeof header, &display, sizeof display);
    if (FAILED(clipper->SetClipList(reinterpret_cast<LPRGNDATA>(region), 0))) return Fail(why, "no clip list");

    sdlPalette = SDL_AllocPalette(256);
    if (sdlPalette == nullptr) return Fail(why, SDL_GetError());
    target = MakeSurface(640, 480);
    fastTarget = MakeSurface(640, 480);
    sdlTarget = MakeSdlSurface(640, 480);
    if (target == nullptr || fastTarget == nullptr || sdlTarget == nullptr) return Fail(why, "no target surface");
    fastTarget->SetClipper(nullptr);

    std::mt19937 random(2024);
    for (const PictureSpec& picture : kPictures) {
      std::vector<uint8_t> pixels(static_cast<size_t>(picture.width) * picture.height);
      for (uint8_t& pixel : pixels) pixel = PicturePixel(random, picture.keyed, picture.colorKey);
      LPDIRECTDRAWSURFACE surface = MakeSurface(picture.width, picture.height);
      SDL_Surface* sdl = MakeSdlSurface(picture.width, picture.height);
      if (surface == nullptr || sdl == nullptr) return Fail(why, "no picture surface");
      DDSURFACEDESC desc{};
      desc.dwSize = sizeof desc;
      if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return Fail(why, "cannot lock");
      for (int y = 0; y < picture.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, &pixels[y * picture.width], picture.width);
        std::memcpy(static_cast<uint8_t*>(sdl->pixels) + y * sdl->pitch, &pixels[y * picture.width], picture.width);
      }
      surface->Unlock(nullptr);
      if (picture.keyed) {
        DDCOLORKEY colorKey{picture.colorKey, picture.keyHigh};
        surface->SetColorKey(DDCKEY_SRCBLT, &colorKey);
        SDL_SetColorKey(sdl, SDL_TRUE, picture.colorKey);
      }
      surfaces[picture.name] = surface;
      sdlSurfaces[picture.name] = sdl;
      plain[picture.name] = pixels;
    }
    return true;
  }

  LPDIRECTDRAWSURFACE MakeSurface(int width, int height) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    LPDIRECTDRAWSURFACE surface = nullptr;
    if (FAILED(ddraw->CreateSurface(&desc, &surface, nullptr))) return nullptr;
    surface->SetClipper(clipper);
    return surface;
  }

  // 8-bit SDL surfaces sharing one palette, so that SDL copies without translating.
  SDL_Surface* MakeSdlSurface(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (surface != nullptr) SDL_SetSurfacePalette(surface, sdlPalette);
    return surface;
  }

  bool Fail(std::string& why, const char* what) {
    why = what;
    return false;
  }

  // Both targets as one picture, the plain rows too.
  void PaintTargets() {
    std::vector<uint8_t> pixels(640 * 480);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 640 * 3);
    for (LPDIRECTDRAWSURFACE surface : {target, fastTarget}) {
      DDSURFACEDESC desc{};
      desc.dwSize = sizeof desc;
      if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) continue;
      for (int y = 0; y < 480; ++y) std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, &pixels[y * 640], 640);
      surface->Unlock(nullptr);
    }
    for (int y = 0; y < 480; ++y) std::memcpy(static_cast<uint8_t*>(sdlTarget->pixels) + y * sdlTarget->pitch, &pixels[y * 640], 640);
  }

  // The pixels of our target (or BltFast's) that differ from SDL's.
  long Differences(LPDIRECTDRAWSURFACE ours) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(ours->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return -1;
    long differ = 0;
    for (int y = 0; y < 480; ++y) {
      const auto* a = static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch;
      const auto* b = static_cast<const uint8_t*>(sdlTarget->pixels) + y * sdlTarget->pitch;
      for (int x = 0; x < 640; ++x) differ += a[x] != b[x];
    }
    ours->Unlock(nullptr);
    return differ;
  }

  void Release() {
    for (auto& [name, surface] : sdlSurfaces) SDL_FreeSurface(surface);
    if (sdlTarget != nullptr) SDL_FreeSurface(sdlTarget);
    if (sdlPalette != nullptr) SDL_FreePalette(sdlPalette);
    if (ddraw != nullptr) ddraw->Release();  // and with it every surface and the clipper
  }
};

Scene scene;

// The surface a kind reads, looked up once: the lookup by name is no part of a blit.
LPDIRECTDRAWSURFACE SourceOf(const Kind& kind) {
  if (kind.source == nullptr) return nullptr;
  return std::string(kind.source) == "target" ? scene.target : scene.surfaces[kind.source];
}

// One blit of the kind, our way.
HRESULT OursOnce(const Kind& kind, LPDIRECTDRAWSURFACE source) {
  RECT from = kind.from;
  RECT to = kind.to;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0xFFFFFF;
  switch (kind.call) {
    case Call::Fill:
      return scene.target->Blt(&to, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx);
    case Call::BltFast:
      return scene.fastTarget->BltFast(static_cast<DWORD>(to.left), static_cast<DWORD>(to.top), source, &from,
                                       DDBLTFAST_WAIT | (kind.keyed ? DDBLTFAST_SRCCOLORKEY : 0));
    case Call::Blt:
      break;
  }
  return scene.target->Blt(&to, source, &from, DDBLT_WAIT | (kind.keyed ? DDBLT_KEYSRC : 0), nullptr);
}

// SDL2's ways: its ordinary blit (SDL_BlitScaled for a stretch), or SDL_SoftStretch.
enum class SdlWay { Blit, SoftStretch };

SDL_Surface* SdlSourceOf(const Kind& kind) {
  if (kind.source == nullptr) return nullptr;
  return std::string(kind.source) == "target" ? scene.sdlTarget : scene.sdlSurfaces[kind.source];
}

int SdlOnce(const Kind& kind, SdlWay way, SDL_Surface* source) {
  SDL_Rect from{kind.from.left, kind.from.top, Width(kind.from), Height(kind.from)};
  SDL_Rect to{kind.to.left, kind.to.top, Width(kind.to), Height(kind.to)};
  if (kind.call == Call::Fill) return SDL_FillRect(scene.sdlTarget, &to, 255);
  if (way == SdlWay::SoftStretch) return SDL_SoftStretch(source, &from, scene.sdlTarget, &to);
  if (Stretched(kind)) return SDL_BlitScaled(source, &from, scene.sdlTarget, &to);
  return SDL_BlitSurface(source, &from, scene.sdlTarget, &to);
}

// What SDL2 does differently from us for each kind, found before the runs.
std::map<std::string, std::string> sdlDiffers;

void CompareWithSdl(const Kind& kind, SdlWay way, const std::string& name) {
  scene.PaintTargets();
  HRESULT ours = OursOnce(kind, SourceOf(kind));
  int sdl = SdlOnce(kind, way, SdlSourceOf(kind));
  if (FAILED(ours) || sdl != 0) {
    sdlDiffers[name] = FAILED(ours) ? "ours failed" : std::string("SDL2 failed: ") + SDL_GetError();
    return;
  }
  long differ = scene.Differences(kind.call == Call::BltFast ? scene.fastTarget : scene.target);
  if (differ != 0) sdlDiffers[name] = std::to_string(differ) + " px differ";
}

void OursBlt(benchmark::State& state, const Kind& kind) {
  scene.PaintTargets();
  LPDIRECTDRAWSURFACE source = SourceOf(kind);
  for (auto _ : state) {
    HRESULT result = OursOnce(kind, source);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

void SdlBlit(benchmark::State& state, const Kind& kind, SdlWay way) {
  scene.PaintTargets();
  SDL_Surface* source = SdlSourceOf(kind);
  for (auto _ : state) {
    int result = SdlOnce(kind, way, source);
    benchmark::DoNotOptimize(result);
    benchmark::ClobberMemory();
  }
}

__attribute__((noinline)) void CopyRows(uint8_t* dest, int destPitch, const uint8_t* source, int sourcePitch,
                                        int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(dest + static_cast<ptrdiff_t>(y) * destPitch, source + static_cast<ptrdiff_t>(y) * sourcePitch,
                static_cast<size_t>(width));
  }
}

void Memcpy(benchmark::State& state, const Kind& kind) {
  // The bytes the blit writes (within the screen), copied row by row between two
  // full-screen pictures.
  const int width = std::min<int>(kind.to.right, 640) - kind.to.left;
  const int height = std::min<int>(kind.to.bottom, 480) - kind.to.top;
  const uint8_t* from = scene.plain["screen"].data();
  uint8_t* to = scene.plainTarget.data() + kind.to.top * 640 + kind.to.left;
  for (auto _ : state) {
    CopyRows(to, 640, from, 640, width, height);
    benchmark::ClobberMemory();
  }
}

void OneCall(benchmark::State& state, const Kind& kind) {
  // The same count of bytes in one call between two full-screen pictures, as if the
  // rectangle's rows lay one after the other.
  const size_t bytes = static_cast<size_t>(std::min<int>(kind.to.right, 640) - kind.to.left) *
                       static_cast<size_t>(std::min<int>(kind.to.bottom, 480) - kind.to.top);
  const uint8_t* from = scene.plain["screen"].data();
  uint8_t* to = scene.plainTarget.data();
  const bool fill = kind.call == Call::Fill;
  for (auto _ : state) {
    if (fill) {
      std::memset(to, 0xFF, bytes);
    } else {
      std::memcpy(to, from, bytes);
    }
    benchmark::ClobberMemory();
  }
}

const PictureSpec* PictureOf(const Kind& kind) {
  if (kind.source == nullptr) return nullptr;
  for (const PictureSpec& picture : kPictures) {
    if (std::string(picture.name) == kind.source) return &picture;
  }
  return nullptr;
}

// Whether the kind has a floor: the overlapping copy's kernel never sees an overlap (the
// blit reads from a copy first), so it has none of its own.
bool HasFloor(const Kind& kind) { return kind.source == nullptr || std::string(kind.source) != "target"; }

// Plain rows that start on a 64-byte boundary, as a surface's do (a vector's do not: its
// memory may start 16 bytes into a line, which splits every other vector store in two).
class AlignedRows {
 public:
  explicit AlignedRows(const std::vector<uint8_t>& pixels) : bytes_(pixels.size() + 128) {
    const auto at = reinterpret_cast<uintptr_t>(bytes_.data());
    data_ = bytes_.data() + ((64 - at % 64) % 64);
    std::memcpy(data_, pixels.data(), pixels.size());
  }
  uint8_t* Data() { return data_; }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t* data_;
};

void Floor(benchmark::State& state, const Kind& kind) {
  // The kernel alone, on plain rows with the surfaces' pitches (every width here is a
  // multiple of 16, so the same as the widths) and their alignment, writing what the blit
  // writes: the part of its rectangle inside the 640 x 480 target.
  namespace ddraw = lockstep::platform::ddraw;
  AlignedRows targetRows(scene.plainTarget);
  const RECT part{std::max<LONG>(kind.to.left, 0), std::max<LONG>(kind.to.top, 0), std::min<LONG>(kind.to.right, 640),
                  std::min<LONG>(kind.to.bottom, 480)};
  const int width = Width(part);
  const int height = Height(part);
  uint8_t* target = targetRows.Data();
  uint8_t* out = target + part.top * 640 + part.left;
  const PictureSpec* picture = PictureOf(kind);
  AlignedRows sourceRows(picture != nullptr ? scene.plain[picture->name] : std::vector<uint8_t>());
  const uint8_t* pixels = picture != nullptr ? sourceRows.Data() : nullptr;
  const ptrdiff_t pitch = picture != nullptr ? picture->width : 0;
  const ddraw::KeyRange keyRange{picture != nullptr ? picture->colorKey : uint8_t{0},
                                 picture != nullptr ? picture->keyHigh : uint8_t{0}};
  const ddraw::KeyRange* key = kind.keyed ? &keyRange : nullptr;
  const ddraw::StretchRects rects{kind.to, kind.from, part};
  const uint8_t* in = pixels != nullptr ? pixels + (kind.from.top + part.top - kind.to.top) * pitch + kind.from.left +
                                              (part.left - kind.to.left)
                                        : nullptr;
  for (auto _ : state) {
    if (kind.call == Call::Fill) {
      ddraw::FillPixels(out, 640, width, height, 0xFF);
    } else if (Stretched(kind)) {
      ddraw::StretchPixels(target, 640, pixels, pitch, rects, key);
    } else if (key != nullptr) {
      ddraw::CopyPixelsKeyed(out, 640, in, pitch, width, height, *key);
    } else {
      ddraw::CopyPixels(out, 640, in, pitch, width, height);
    }
    benchmark::ClobberMemory();
  }
}

// Remembers each run's CPU time for the table of ratios: on a shared machine the wall
// clock also counts the time the benchmark waited for a core.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // One time a repetition, or with --benchmark_report_aggregates_only their median.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nCPU time a blit:\n%-24s %10s %10s %10s %10s %9s %9s %9s %9s %9s %9s  %s\n", "kind", "ours ns",
                "SDL2 ns", "SoftStr ns", "memcpy ns", "ours/SDL", "ours/mem", "1 call ns", "ours/1", "floor ns",
                "floor/1", "targets");
    for (const Kind& kind : kKinds) {
      const std::string name = kind.name;
      const double ours = Median("ours/" + name);
      const double soft = Usable("sdlsoft/" + name) ? Median("sdlsoft/" + name) : 0;
      // SDL2's figure: its ordinary blit, or SDL_SoftStretch where that is all it can do.
      const double sdl = Usable("sdl/" + name) ? Median("sdl/" + name) : soft;
      const double copy = Median("memcpy/" + name);
      const double one = Median("onecall/" + name);
      const double floor = Median("floor/" + name);
      if (ours <= 0 || copy <= 0 || one <= 0) continue;
      char floorText[32] = "        -         -";
      if (floor > 0) std::snprintf(floorText, sizeof floorText, "%9.1f %9.2f", floor, floor / one);
      char oneText[96] = "";
      if (kind.oneCallLimit > 0) {
        std::snprintf(oneText, sizeof oneText, ", %s within %.1fx one %s", ours <= kind.oneCallLimit * one ? "met" : "MISSED",
                      kind.oneCallLimit, kind.call == Call::Fill ? "memset" : "memcpy");
      }
      if (sdl <= 0) {
        std::printf("%-24s %10.1f %10s %10s %10.1f %9s %9.2f %9.1f %9.2f %s  SDL2 cannot, %s within %.1fx memcpy%s%s\n",
                    kind.name, ours, "-", "-", copy, "-", ours / copy, one, ours / one, floorText,
                    ours <= kind.memcpyLimit * copy ? "met" : "MISSED", kind.memcpyLimit, oneText, Notes(name).c_str());
        continue;
      }
      const bool beatsSdl = ours <= sdl;
      const bool nearMemcpy = ours <= kind.memcpyLimit * copy;
      char softText[16] = "-";
      if (soft > 0) std::snprintf(softText, sizeof softText, "%.1f", soft);
      std::printf("%-24s %10.1f %10.1f %10s %10.1f %9.2f %9.2f %9.1f %9.2f %s  %s vs SDL2, %s within %.1fx memcpy%s%s\n",
                  kind.name, ours, sdl, softText, copy, ours / sdl, ours / copy, one, ours / one, floorText,
                  beatsSdl ? "met" : "MISSED", nearMemcpy ? "met" : "MISSED", kind.memcpyLimit, oneText,
                  Notes(name).c_str());
    }
  }

 private:
  // A way of SDL2's that failed before the runs has no figure: its time is of a refusal.
  static bool Usable(const std::string& name) {
    auto found = sdlDiffers.find(name);
    return found == sdlDiffers.end() || found->second.find("failed") == std::string::npos;
  }

  static std::string Notes(const std::string& name) {
    std::string notes;
    for (const char* way : {"sdl/", "sdlsoft/"}) {
      auto found = sdlDiffers.find(way + name);
      if (found == sdlDiffers.end()) continue;
      notes += std::string("; ") + (way[3] == 's' ? "SDL_SoftStretch: " : "SDL2: ") + found->second;
    }
    return notes;
  }

  double Median(const std::string& name) const {
    auto found = times_.find(name);
    if (found == times_.end() || found->second.empty()) return 0;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir.clear();
  std::string why;
  if (!platform::Startup(settings, why) || !scene.Make(why)) {
    std::fprintf(stderr, "blt_bench: %s\n", why.c_str());
    return 1;
  }
  for (const Kind& kind : kKinds) {
    const std::string name = kind.name;
    CompareWithSdl(kind, SdlWay::Blit, "sdl/" + name);
    benchmark::RegisterBenchmark(("ours/" + name).c_str(), OursBlt, kind)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("sdl/" + name).c_str(), SdlBlit, kind, SdlWay::Blit)->Unit(benchmark::kNanosecond);
    // SDL_SoftStretch: SDL2's own stretch, for unkeyed pictures only.
    if (Stretched(kind) && !kind.keyed) {
      CompareWithSdl(kind, SdlWay::SoftStretch, "sdlsoft/" + name);
      benchmark::RegisterBenchmark(("sdlsoft/" + name).c_str(), SdlBlit, kind, SdlWay::SoftStretch)
          ->Unit(benchmark::kNanosecond);
    }
    benchmark::RegisterBenchmark(("memcpy/" + std::string(kind.name)).c_str(), Memcpy, kind)
        ->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark(("onecall/" + std::string(kind.name)).c_str(), OneCall, kind)
        ->Unit(benchmark::kNanosecond);
    if (HasFloor(kind)) {
      benchmark::RegisterBenchmark(("floor/" + name).c_str(), Floor, kind)->Unit(benchmark::kNanosecond);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  // The kernels take the widest byte operations the processor has, so the figures are
  // this processor's.
  const char* level = "SSE2 where there is SSE2, else plain C++";
  switch (lockstep::platform::ddraw::AvailableShuffles()) {
    case lockstep::platform::ddraw::ShuffleLevel::Avx512:
      level = "AVX-512 (byte masks and permutes), AVX2 for fills";
      break;
    case lockstep::platform::ddraw::ShuffleLevel::Avx2:
      level = "AVX2 and SSSE3";
      break;
    case lockstep::platform::ddraw::ShuffleLevel::Ssse3:
      level = "SSSE3";
      break;
    case lockstep::platform::ddraw::ShuffleLevel::None:
      break;
  }
  std::printf("kernels used on this processor: %s\n", level);
  scene.Release();
  platform::Shutdown();
  benchmark::Shutdown();
  return 0;
}
