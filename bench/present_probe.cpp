// A measuring aid for scripts/performance, loaded into the real program with LD_PRELOAD
// (never linked into it): it notes each frame the program hands to SDL (a renderer's
// present, the rows of the window's surface it updates, or an image it puts straight
// into the X window while SDL is still showing it), with the time since the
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
// once, as "renderer NAME" (SDL's renderer's name, or "window-surface"). The steps of the
// start are written as they happen, "step NAME WALL_US": sdl-init (the program's own code
// has begun: the libraries are loaded), video (SDL's video and the X connection are
// started), window (made, still hidden), show-begin and show-end (SDL_ShowWindow, which
// waits for a window manager when the window takes the whole screen).
#include <X11/Xlib.h>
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
bool inSurfaceUpdate = false;  // SDL's own puts of the window's surface are its frame already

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

// A whole window of w x h 32-bit pixels: only where the display lands (the largest whole
// step, centred) is looked at, the black round it is no picture.
void LookForPicture(const void* pixels, int pitch, int w, int h) {
  if (pictureSeen || pixels == nullptr || w < 640 || h < 480) return;
  const int scale = w / 640 < h / 480 ? w / 640 : h / 480;
  const int left = (w - 640 * scale) / 2, top = (h - 480 * scale) / 2;
  const auto* rows = static_cast<const uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(top) * pitch;
  const uint32_t first = reinterpret_cast<const uint32_t*>(rows)[left];
  for (int y = 0; y < 480 * scale && !pictureSeen; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * pitch) + left;
    for (int x = 0; x < 640 * scale; ++x) {
      if (row[x] != first) {
        pictureSeen = pendingPicture = true;
        break;
      }
    }
  }
}

void Step(const char* name) {
  char line[96];
  std::snprintf(line, sizeof line, "step %s %lld\n", name, static_cast<long long>(ClockUs(CLOCK_REALTIME) - startUs));
  Say(line);
}

void NameTheSurface() {
  if (rendererNamed) return;
  Say("renderer window-surface\n");
  rendererNamed = true;
}

void SurfaceFrame(void* window, int64_t presented) {
  static auto surfaceOf = reinterpret_cast<void* (*)(void*)>(dlsym(RTLD_DEFAULT, "SDL_GetWindowSurface"));
  NameTheSurface();
  if (!pictureSeen && surfaceOf != nullptr) {
    const auto* surface = static_cast<const SurfaceHead*>(surfaceOf(window));
    if (surface != nullptr) LookForPicture(surface->pixels, surface->pitch, surface->w, surface->h);
  }
  Frame(presented);
}

}  // namespace

extern "C" {

int SDL_Init(uint32_t flags) {
  static auto real = Next<int (*)(uint32_t)>("SDL_Init");
  static bool noted = false;
  if (!noted) Step("sdl-init");
  noted = true;
  return real(flags);
}

int SDL_InitSubSystem(uint32_t flags) {
  static auto real = Next<int (*)(uint32_t)>("SDL_InitSubSystem");
  const int result = real(flags);
  constexpr uint32_t kVideo = 0x20;  // SDL_INIT_VIDEO
  static bool noted = false;
  if (result == 0 && (flags & kVideo) && !noted) {
    Step("video");
    noted = true;
  }
  return result;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
  static auto real = Next<void* (*)(const char*, int, int, int, int, uint32_t)>("SDL_CreateWindow");
  void* window = real(title, x, y, w, h, flags);
  Step("window");
  return window;
}

void SDL_ShowWindow(void* window) {
  static auto real = Next<void (*)(void*)>("SDL_ShowWindow");
  Step("show-begin");
  real(window);
  Step("show-end");
}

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
  inSurfaceUpdate = true;
  const int result = real(window);
  inSurfaceUpdate = false;
  SurfaceFrame(window, ClockUs(CLOCK_MONOTONIC) - before);
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static auto real = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
  const int64_t before = ClockUs(CLOCK_MONOTONIC);
  inSurfaceUpdate = true;
  const int result = real(window, rects, count);
  inSurfaceUpdate = false;
  SurfaceFrame(window, ClockUs(CLOCK_MONOTONIC) - before);
  return result;
}

// The driver's own frames while SDL shows a window taking the whole screen: the driver's
// scaling as for the window's surface, put by Xlib. A put of the whole window is looked
// at for the picture.
int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY, int x, int y,
              unsigned int width, unsigned int height) {
  static auto real = Next<int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned)>("XPutImage");
  const int64_t before = ClockUs(CLOCK_MONOTONIC);
  const int result = real(display, drawable, gc, image, sourceX, sourceY, x, y, width, height);
  // SDL's own puts (the window's surface, a cursor's picture) are no frame of the driver's.
  if (inSurfaceUpdate || image == nullptr || image->bits_per_pixel != 32 || image->width < 640 || image->height < 480) {
    return result;
  }
  XFlush(display);  // as the driver does after the put: the frame is then on its way
  const int64_t presented = ClockUs(CLOCK_MONOTONIC) - before;
  NameTheSurface();
  if (sourceX == 0 && sourceY == 0 && static_cast<int>(width) == image->width && static_cast<int>(height) == image->height) {
    LookForPicture(image->data, image->bytes_per_line, image->width, image->height);
  }
  Frame(presented);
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
