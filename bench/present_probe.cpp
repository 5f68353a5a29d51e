// A measuring aid for scripts/performance, loaded into the real program with LD_PRELOAD
// (never linked into it): it notes each frame the program hands to SDL (a renderer's
// present, or the rows of the window's surface it updates), with the time since the
// program was started and the CPU time spent by then, in the file named by
// LOCKSTEP_PROBE_OUT, one line a frame:
//
//   frame N WALL_US PROCESS_CPU_US THREAD_CPU_US PICTURE PRESENT_US
//
// WALL_US counts from LOCKSTEP_PROBE_T0 (seconds since the epoch, as bash's
// $EPOCHREALTIME gives it just before it starts the program). PICTURE is 1 for the first
// frame whose page holds more than one colour (the title: everything before it is an
// empty page, black or palette colour 0), and 0 or - (no longer looked at) otherwise; the
// driver uploads only the rows that changed, so the probe keeps its own copy of the page
// from what each lock of the texture wrote, and looks at the whole window's surface;
// PRESENT_US is how long SDL_RenderPresent or the surface's update itself took (a wait
// for the display included). The driver hands over no frame that is as the last one, so
// a still screen has no lines. With LOCKSTEP_PROBE_EXIT=1 the program ends at once after
// that frame, so that a run measures the start alone. The way the frames go is written
// once, as "renderer NAME" (SDL's renderer's name, or "window-surface").
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int out = -1;
int64_t startUs = 0;
bool exitAtPicture = false;
bool pictureSeen = false;
bool pendingPicture = false;
long frames = 0;
void* lockedPixels = nullptr;
int lockedPitch = 0;
struct Rect {
  int x, y, w, h;  // as SDL_Rect
};
Rect lockedRect{};
uint32_t page[640 * 480];  // the page as the locks so far left it
bool rendererNamed = false;

int64_t ClockUs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

void Say(const char* text) {
  if (out < 0) return;
  size_t length = std::strlen(text);
  if (write(out, text, length) != static_cast<ssize_t>(length)) {
    close(out);
    out = -1;
  }
}

__attribute__((constructor)) void Open() {
  const char* path = std::getenv("LOCKSTEP_PROBE_OUT");
  if (path != nullptr) out = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const char* t0 = std::getenv("LOCKSTEP_PROBE_T0");
  startUs = t0 != nullptr ? static_cast<int64_t>(std::strtod(t0, nullptr) * 1e6) : ClockUs(CLOCK_REALTIME);
  const char* leave = std::getenv("LOCKSTEP_PROBE_EXIT");
  exitAtPicture = leave != nullptr && std::strcmp(leave, "1") == 0;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The page the driver presents is 640 x 480 in 32 bits a pixel.
bool HoldsAPicture(const void* pixels, int pitch) {
  const auto* rows = static_cast<const uint8_t*>(pixels);
  const uint32_t first = *static_cast<const uint32_t*>(pixels);
  for (int y = 0; y < 480; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * pitch);
    for (int x = 0; x < 640; ++x) {
      if (row[x] != first) return true;
    }
  }
  return false;
}

void Frame(int64_t presented) {
  char line[160];
  std::snprintf(line, sizeof line, "frame %ld %lld %lld %lld %s %lld\n", ++frames,
                static_cast<long long>(ClockUs(CLOCK_REALTIME) - startUs),
                static_cast<long long>(ClockUs(CLOCK_PROCESS_CPUTIME_ID)),
                static_cast<long long>(ClockUs(CLOCK_THREAD_CPUTIME_ID)),
                pendingPicture ? "1" : pictureSeen ? "-" : "0", static_cast<long long>(presented));
  Say(line);
  if (pendingPicture && exitAtPicture) _exit(0);
  pendingPicture = false;
}

// The window's surface, as SDL_Surface begins: flags, format, w, h, pitch, pixels. Only
// 32-bit surfaces are drawn into by the driver.
struct SurfaceHead {
  uint32_t flags;
  void* format;
  int w, h, pitch;
  void* pixels;
};

void SurfaceFrame(void* window, int64_t presented) {
  static auto surfaceOf = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "SDL_GetWindowSurface"));
  if (!rendererNamed) {
    Say("renderer window-surface\n");
    rendererNamed = true;
  }
  if (!pictureSeen && surfaceOf != nullptr) {
    const auto* surface = static_cast<const SurfaceHead*>(surfaceOf(window));
    if (surface != nullptr && surface->pixels != nullptr && surface->w >= 640 && surface->h >= 480) {
      // Only where the display lands (the largest whole step, centred): the black round
      // it is no picture.
      const int scale = surface->w / 640 < surface->h / 480 ? surface->w / 640 : surface->h / 480;
      const int left = (surface->w - 640 * scale) / 2, top = (surface->h - 480 * scale) / 2;
      const auto* rows = static_cast<const uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(top) * surface->pitch;
      const uint32_t first = reinterpret_cast<const uint32_t*>(rows)[left];
      for (int y = 0; y < 480 * scale && !pictureSeen; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * surface->pitch) + left;
        for (int x = 0; x < 640 * scale; ++x) {
          if (row[x] != first) {
            pictureSeen = pendingPicture = true;
            break;
          }
        }
      }
    }
  }
  Frame(presented);
}

}  // namespace

extern "C" {

int SDL_LockTexture(void* texture, const void* rect, void** pixels, int* pitch) {
  static auto real = Next<int (*)(void*, const void*, void**, int*)>("SDL_LockTexture");
  int result = real(texture, rect, pixels, pitch);
  if (result == 0 && pixels != nullptr && pitch != nullptr) {
    lockedRect = rect != nullptr ? *static_cast<const Rect*>(rect) : Rect{0, 0, 640, 480};
    lockedPixels = lockedRect.x >= 0 && lockedRect.y >= 0 && lockedRect.x + lockedRect.w <= 640 &&
                           lockedRect.y + lockedRect.h <= 480 && *pitch >= lockedRect.w * 4
                       ? *pixels
                       : nullptr;
    lockedPitch = *pitch;
  }
  return result;
}

void SDL_UnlockTexture(void* texture) {
  static auto real = Next<void (*)(void*)>("SDL_UnlockTexture");
  if (!pictureSeen && lockedPixels != nullptr) {
    for (int y = 0; y < lockedRect.h; ++y) {
      std::memcpy(&page[(lockedRect.y + y) * 640 + lockedRect.x],
                  static_cast<const uint8_t*>(lockedPixels) + static_cast<std::ptrdiff_t>(y) * lockedPitch,
                  static_cast<size_t>(lockedRect.w) * 4);
    }
    if (HoldsAPicture(page, 640 * 4)) {
      pictureSeen = true;
      pendingPicture = true;
    }
  }
  lockedPixels = nullptr;
  real(texture);
}

int SDL_UpdateWindowSurface(void* window) {
  static auto real = Next<int (*)(void*)>("SDL_UpdateWindowSurface");
  const int64_t before = ClockUs(CLOCK_MONOTONIC);
  const int result = real(window);
  SurfaceFrame(window, ClockUs(CLOCK_MONOTONIC) - before);
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static auto real = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
  const int64_t before = ClockUs(CLOCK_MONOTONIC);
  const int result = real(window, rects, count);
  SurfaceFrame(window, ClockUs(CLOCK_MONOTONIC) - before);
  return result;
}

void SDL_RenderPresent(void* renderer) {
  static auto real = Next<void (*)(void*)>("SDL_RenderPresent");
  static auto info = Next<int (*)(void*, void*)>("SDL_GetRendererInfo");
  const int64_t before = ClockUs(CLOCK_MONOTONIC);
  real(renderer);
  const int64_t presented = ClockUs(CLOCK_MONOTONIC) - before;
  if (!rendererNamed && info != nullptr) {
    // SDL_RendererInfo begins with the renderer's name; the rest is not looked at.
    alignas(8) unsigned char record[256] = {};
    if (info(renderer, record) == 0) {
      const char* name = nullptr;
      std::memcpy(&name, record, sizeof name);
      char line[128];
      std::snprintf(line, sizeof line, "renderer %s\n", name != nullptr ? name : "?");
      Say(line);
    }
    rendererNamed = true;
  }
  Frame(presented);
}

}  // extern "C"
