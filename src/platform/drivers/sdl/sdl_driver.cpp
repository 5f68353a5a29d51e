#include "platform/drivers/sdl/sdl_driver.h"

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/core/page.h"
#include "platform/core/refresh.h"
#include "platform/core/runtime.h"
#include "platform/core/script.h"
#include "platform/drivers/sdl/sdl_audio.h"
#include "platform/drivers/sdl/sdl_early_frame.h"
#include "platform/drivers/sdl/sdl_keys.h"
#include "platform/drivers/sdl/sdl_pointer.h"
#include "platform/drivers/sdl/sdl_renderer_choice.h"
#include "platform/drivers/sdl/sdl_screen.h"
#include "platform/drivers/sdl/sdl_session_end.h"
#include "platform/drivers/sdl/sdl_shown_frame.h"
#include "platform/drivers/sdl/sdl_window_place.h"
#include "platform/drivers/sdl/sdl_window_surface.h"
#include "platform/user32/input.h"

namespace lockstep::platform {
namespace {

constexpr uint64_t kRefreshUs = 1000000 / kRefreshHz;

class SdlDriver final : public Driver {
 public:
  SdlDriver() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is its own pixels handed to the window system, never a GL
    // texture in disguise: it is the way for a machine whose GL draws in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    InstallEndSignals();
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    frequency_ = SDL_GetPerformanceFrequency();
    start_ = SDL_GetPerformanceCounter();
  }

  ~SdlDriver() override {
    CloseAudio();
    CloseWindow();
    pointer_.Free();
    SDL_Quit();
    EndBySignalIfAsked();
  }

  const char* Name() const override { return "sdl"; }

  uint64_t Microseconds() override {
    uint64_t ticks = SDL_GetPerformanceCounter() - start_;
    return ticks / frequency_ * 1000000 + ticks % frequency_ * 1000000 / frequency_;
  }
  bool VirtualTime() const override { return false; }

  void Sleep(uint32_t milliseconds) override {
    uint64_t target = Microseconds() + uint64_t{milliseconds} * 1000;
    for (;;) {
      Poll();
      // The visible page stays on screen while the program pauses: effects drawn
      // straight onto it (the wipes) show as they are made.
      if (window_ && Microseconds() - lastPresentUs_ >= kRefreshUs) Present();
      uint64_t now = Microseconds();
      if (now >= target) break;
      SDL_Delay(static_cast<Uint32>(std::min<uint64_t>((target - now + 999) / 1000, 4)));
    }
  }

  // One sleep to the refresh, to the microsecond: the loop wakes once a frame. Waking a
  // few tens of microseconds late costs nothing (each refresh is reckoned from the clock,
  // never from the last wake-up); a run of short sleeps or yields to land closer would keep
  // the core busy for the last stretch of every frame.
  void WaitForRefresh() override {
    uint64_t next = RefreshAfter(Microseconds());
    uint64_t target = RefreshMoment(next);
    for (uint64_t now = Microseconds(); now < target; now = Microseconds()) {
#if defined(__EMSCRIPTEN__)
      // A page waits by handing the browser its thread: SDL_Delay does, through ASYNCIFY,
      // where a sleep of the C library would spin and freeze the page.
      SDL_Delay(static_cast<Uint32>((target - now + 999) / 1000));
#else
      std::this_thread::sleep_for(std::chrono::microseconds(target - now));
#endif
    }
    refreshes_ = next;
    RunScript();
  }
  // A present that waited for the monitor's own vertical blank, or a software renderer on
  // a busy machine, can take the frame past the next refresh; waiting for the one after
  // that as well would show every other refresh only, and the game (whose walkers step
  // once a frame) would run at half its pace.
  void WaitForFlip() override {
    const uint64_t passed = RefreshAfter(Microseconds()) - 1;  // the refresh that passed last
    if (passed > refreshes_) {
      refreshes_ = passed;
      RunScript();
      return;
    }
    WaitForRefresh();
  }
  uint64_t RefreshCount() override { return refreshes_; }

  void Poll() override {
    SDL_Event event;
    while (!Showing() && SDL_PollEvent(&event)) Handle(event);
#if defined(__EMSCRIPTEN__)
    // The page's step follows the browser's window, which SDL does not tell of.
    if (window_ && Scale() != pointerStep_) ApplyPointer();
#endif
    if (TakeEndSignal()) PostClose();
    RunScript();
  }

  void WaitForInput(uint64_t untilUs) override {
    uint64_t nextMs = std::min(Script().NextEventMs(), untilUs == UINT64_MAX ? UINT64_MAX : (untilUs + 999) / 1000);
    uint64_t nowMs = Microseconds() / 1000;
    int timeout = 10;
    if (nextMs != UINT64_MAX) timeout = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(nextMs - nowMs), 0, 10));
    if (Showing()) {
      SDL_Delay(static_cast<Uint32>(std::min(timeout, 2)));
    } else {
      SDL_WaitEventTimeout(nullptr, timeout);
    }
    Poll();
    if (window_ && Microseconds() - lastPresentUs_ >= kRefreshUs) Present();
  }

  bool Interactive() const override { return true; }

  bool OpenWindow(int width, int height, std::string& why) override {
    if (!StartVideo(why)) return false;
    displayWidth_ = width > 0 ? width : 640;
    displayHeight_ = height > 0 ? height : 480;
    place_.SetWindowed(CurrentSettings().windowed);
#if defined(__EMSCRIPTEN__)
    place_.SetWindowed(true);  // the page's full screen is the browser's (web/index.html)
#endif
    // A display chosen while there were more than there are now: the first one.
    if (display_ >= SDL_GetNumVideoDisplays()) display_ = 0;
    int scale = WindowScale();
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
    int y = x;
    int windowWidth = displayWidth_ * scale, windowHeight = displayHeight_ * scale;
    SDL_DisplayMode desktop;
    SDL_Rect bounds;
    if (!place_.Windowed() && SDL_GetDesktopDisplayMode(display_, &desktop) == 0 &&
        SDL_GetDisplayBounds(display_, &bounds) == 0) {
      // Made at the desktop's size from the start, so that the whole screen is the game's
      // even where no window manager takes a window full screen.
      x = bounds.x;
      y = bounds.y;
      windowWidth = desktop.w;
      windowHeight = desktop.h;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | (place_.Windowed() ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
#if defined(__EMSCRIPTEN__)
    // A page's canvas holds the display itself, pixel for pixel: the page scales it by
    // whole steps and takes the browser's full screen itself (web/index.html), and SDL
    // maps the pointer from the canvas's shown size back to the display's.
    windowWidth = displayWidth_;
    windowHeight = displayHeight_;
    flags = SDL_WINDOW_HIDDEN;
#endif
    window_ = SDL_CreateWindow("Lockstep", x, y, windowWidth, windowHeight, flags);
    if (!window_) {
      why = std::string("no window: ") + SDL_GetError();
      return false;
    }
    ForgetShown();
    const std::string& wanted = CurrentSettings().renderer;
#if defined(__EMSCRIPTEN__)
    // The window's surface goes to the canvas as it is (a 2D canvas the page can read
    // back); a WebGL renderer would only scale what the page already scales.
    const bool tryGl = wanted == "gl";
#else
    const bool tryGl = wanted == "gl" || (wanted.empty() && MayHaveGpuGl(window_));
#endif
    if (tryGl) {
      if (!MakeRenderer(why)) return false;
      if (!wanted.empty() || !DrawsInSoftware()) return true;
      // A GL drawn in software after all, or none: the layer's own scaling costs a
      // fraction of it.
      screen_.Destroy();
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (surface_.Open(window_)) return true;
    return MakeRenderer(why);  // a window surface the layer cannot draw into
  }

  void ShowWindow(bool visible) override {
    if (!window_) return;
    Settle();
    if (visible && !renderer_ && !place_.Windowed()) {
      // Taking the whole screen, SDL waits up to a tenth of a second for a window manager
      // to answer, where there may be none; the program's start goes on meanwhile, and
      // nothing else speaks to SDL's video until the window shows (Showing). The frames
      // of that wait go straight to the X window (SdlEarlyFrame), so that the title is on
      // the screen as soon as it is drawn.
      frame_.Forget();
      early_.Open(window_);
      shown_ = false;
      showing_ = std::thread([this, window = window_] {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        shown_ = true;
      });
      return;
    }
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      Present();
    } else {
      SDL_HideWindow(window_);
    }
  }

  void CloseWindow() override {
    Settle();
    ForgetShown();
    surface_.Close();
    screen_.Destroy();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
  }

  bool SetDisplayMode(int width, int height, int, std::string& why) override {
    displayWidth_ = width;
    displayHeight_ = height;
    ForgetShown();
    if (renderer_ && !screen_.Make(renderer_, displayWidth_, displayHeight_)) {
      why = SDL_GetError();
      return false;
    }
    return true;
  }

  // A frame as the last one is not drawn again: a still screen costs a comparison of the
  // page a refresh. The flip's wait paces the game all the same.
  void Present() override {
    if (!window_ || (renderer_ && !screen_.Ready())) return;
    if (Showing()) {
      if (!early_.Opened()) return;
      // A frame the window did not take (not on the screen yet) is drawn whole next time.
      if (!early_.Show(frame_, TakeFrame())) frame_.Forget();
      lastPresentUs_ = Microseconds();
      return;
    }
    RowBand band = TakeFrame();
    if (renderer_) {
      if (!band.Empty()) screen_.Show(frame_, band);
    } else {
      surface_.Show(frame_, band);
    }
    lastPresentUs_ = Microseconds();
  }

  void ShowPointer(bool visible) override {
    pointerVisible_ = visible;
    if (!Showing()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void SetPointerImage(const PointerImage* image) override {
    pointerImage_ = image;
    if (!Showing()) ApplyPointer();
  }

  void SetWindowIcon(const PointerImage* image) override {
    if (!window_ || !image) return;
    Settle();
    SDL_Surface* surface = MakePictureSurface(*image, 1);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);  // SDL keeps a copy
    SDL_FreeSurface(surface);
  }

  int DisplayCount() override {
    std::string why;
    if (!StartVideo(why)) return 0;
    return std::max(SDL_GetNumVideoDisplays(), 0);
  }

  std::string DisplayName(int index) override {
    if (index < 0 || index >= DisplayCount()) return "";
    const char* name = SDL_GetDisplayName(index);
    if (name && *name) return name;
    return "Display " + std::to_string(index + 1);
  }

  bool UseDisplay(int index, std::string& why) override {
    int count = DisplayCount();
    if (index < 0 || index >= count) {
      why = "no display " + std::to_string(index) + " (SDL sees " + std::to_string(count) + ")";
      return false;
    }
    display_ = index;
    Settle();
    // A window already there stays as it is: going out of full screen and back would
    // only make the screen flicker.
    if (window_ && SDL_GetWindowDisplayIndex(window_) != display_) MoveToDisplay();
    return true;
  }

  bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why) override {
    return audio_.Open(wanted, obtained, std::move(renderer), why);
  }
  void LockAudio() override { audio_.Lock(); }
  void UnlockAudio() override { audio_.Unlock(); }
  void CloseAudio() override { audio_.Close(); }

 private:
  // SDL falls back to its invisible off-screen video when there is no display; a player
  // would then see nothing at all. Only a run that asks for it (SDL_VIDEODRIVER) gets it.
  static bool RealDisplay() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current) return false;
    std::string name = current;
    if (name != "offscreen" && name != "dummy") return true;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return wanted && name == wanted;
  }

  // The video subsystem, started by the first window or by the first question about the
  // displays (the list of display drivers is asked for before any window exists).
  static bool StartVideo(std::string& why) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      why = std::string("no video device: ") + SDL_GetError();
      return false;
    }
    EndOnLostDisplayConnection();
    if (!RealDisplay()) {
      why = std::string("no display to show the game on (SDL found only '") + SDL_GetCurrentVideoDriver() +
            "'; is DISPLAY or WAYLAND_DISPLAY set?)";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    return true;
  }

  // The display the window is on now (the player may have dragged a window elsewhere),
  // else the one it is to take.
  int CurrentDisplay() const {
    if (window_) {
      int index = SDL_GetWindowDisplayIndex(window_);
      if (index >= 0) return index;
    }
    return display_;
  }

  // True while the window is being shown on the thread of its own; once it is shown, the
  // thread is done with and what waited for it is caught up.
  bool Showing() {
    if (!showing_.joinable()) return false;
    if (!shown_) return true;
    Settle();
    return false;
  }
  void Settle() {
    if (!showing_.joinable()) return;
    showing_.join();
    early_.Close();
    ForgetShown();
    SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
    ApplyPointer();
    Present();
  }

  // The next frame and its rows that differ from the last one shown.
  RowBand TakeFrame() {
    VisiblePage page;
    if (!HasPageOverlay() && GetVisiblePage(page) && page.width == displayWidth_ && page.height == displayHeight_) {
      return frame_.Take(page);
    }
    // A box or dialog over the page; or no page of the display's size yet, black.
    return frame_.Take(DisplayPicture(displayWidth_, displayHeight_), displayWidth_, displayHeight_);
  }

  // The renderer just made is SDL's own software one (no GL could be made) or a GL that
  // draws in software.
  bool DrawsInSoftware() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string(info.name) == "software") return true;
    return SoftwareGlName(CurrentGlRenderer());
  }

  bool MakeRenderer(std::string& why) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !screen_.Make(renderer_, displayWidth_, displayHeight_)) {
      why = std::string("no renderer: ") + SDL_GetError();
      CloseWindow();
      return false;
    }
    return true;
  }

  // What the window shows may be gone or elsewhere (an expose, a resize, a move, a mode
  // switch, a lost texture): the next frame is drawn whole.
  void ForgetShown() {
    frame_.Forget();
    surface_.Forget();
  }

  SDL_Rect Target() const { return renderer_ ? screen_.Target() : surface_.Target(displayWidth_, displayHeight_); }

  void OutputSize(int& width, int& height) const {
    if (renderer_) {
      SDL_GetRendererOutputSize(renderer_, &width, &height);
    } else {
      SDL_GetWindowSizeInPixels(window_, &width, &height);
    }
  }

  void MoveToDisplay() {
    ForgetShown();
    if (!place_.MoveTo(window_, display_)) return;
    ApplyPointer();
    Present();
  }

  void RunScript() {
    uint64_t nowMs = Microseconds() / 1000;
    while (Script().RunNext(nowMs)) {
    }
  }

  int WindowScale() const {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(CurrentDisplay(), &mode) != 0) return 1;
    int scale = std::min(mode.w * 4 / 5 / displayWidth_, mode.h * 4 / 5 / displayHeight_);
    return std::max(scale, 1);
  }

  int Scale() const {
    if (!window_) return 1;
#if defined(__EMSCRIPTEN__)
    // The canvas holds the display at 1x; the page shows it larger, by whole steps
    // (web/index.html), and the browser draws a pointer's picture in the page's pixels.
    const int shown = EM_ASM_INT({
      const canvas = Module['canvas'];
      return canvas ? Math.round(canvas.getBoundingClientRect().width) : 0;
    });
    return std::max(1, shown / displayWidth_);
#else
    SDL_Rect target = Target();
    return std::max(1, target.w / displayWidth_);
#endif
  }

  void ToDisplay(int windowX, int windowY, int& x, int& y) const {
    SDL_Rect target = Target();
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    OutputSize(outW, outH);
    double px = winW > 0 ? static_cast<double>(windowX) * outW / winW : windowX;
    double py = winH > 0 ? static_cast<double>(windowY) * outH / winH : windowY;
    x = target.w > 0 ? static_cast<int>((px - target.x) * displayWidth_ / target.w) : 0;
    y = target.h > 0 ? static_cast<int>((py - target.y) * displayHeight_ / target.h) : 0;
    x = std::clamp(x, 0, displayWidth_ - 1);
    y = std::clamp(y, 0, displayHeight_ - 1);
  }

  void MovePointer(int windowX, int windowY) {
    if (!window_) return;
    int x = 0, y = 0;
    ToDisplay(windowX, windowY, x, y);
    if (x == pointerX_ && y == pointerY_) return;
    pointerX_ = x;
    pointerY_ = y;
    PostPointerMove(x, y);
  }

  void ApplyPointer() {
    int scale = Scale();
#if defined(__EMSCRIPTEN__)
    pointerStep_ = scale;
    // Browsers ignore a pointer's picture over 128 pixels a side, and show their arrow.
    if (pointerImage_) scale = std::max(1, std::min(scale, 128 / std::max({pointerImage_->width, pointerImage_->height, 1})));
#endif
    pointer_.Show(pointerImage_, scale);
  }

  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        PostClose();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) PostClose();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostActivation(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostActivation(false);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          ForgetShown();
          Present();
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          ForgetShown();
          ApplyPointer();
          Present();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture's contents may be gone: the next frame uploads the whole page.
        ForgetShown();
        Present();
        break;
      case SDL_MOUSEMOTION:
        MovePointer(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT) break;
        MovePointer(event.button.x, event.button.y);
        PostButton(event.button.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right,
                   event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key);
        break;
      default:
        break;
    }
  }

  // Keys reach the program as Windows sends them: system keys (Alt, F10, keys pressed with
  // Alt) as WM_SYSKEYDOWN / WM_SYSKEYUP. Alt+Enter also switches between full screen and
  // a window.
  void HandleKey(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    bool isReturn = event.keysym.sym == SDLK_RETURN || event.keysym.sym == SDLK_KP_ENTER;
    if (down && isReturn && (event.keysym.mod & KMOD_ALT) && !event.repeat) ToggleFullScreen();
    KeyMessage message = KeyMessageFromSdl(event.keysym);
    if (!message.virtualKey) return;
    if (message.system) {
      PostSystemKey(message.virtualKey, down, message.altDown);
    } else {
      PostKey(message.virtualKey, down);
    }
  }

  void ToggleFullScreen() {
#if defined(__EMSCRIPTEN__)
    // The page asks the browser for its full screen in the key's own event, which is
    // the only moment a browser allows it; SDL's own attempt would fight the page's.
#else
    if (!window_) return;
    ForgetShown();
    int scale = WindowScale();
    place_.Toggle(window_, CurrentDisplay(), displayWidth_ * scale, displayHeight_ * scale);
    ApplyPointer();
    Present();
#endif
  }

  uint64_t frequency_ = 1;
  uint64_t start_ = 0;
  uint64_t refreshes_ = 0;
  uint64_t lastPresentUs_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SdlScreen screen_;            // through the renderer (a GPU's GL), or
  SdlWindowSurface surface_;    // the layer's own scaling into the window's surface
  ShownFrame frame_;
  std::thread showing_;  // SDL_ShowWindow of a window taking the whole screen
  SdlEarlyFrame early_;  // the frames meanwhile
  std::atomic<bool> shown_{false};
  int displayWidth_ = 640;
  int displayHeight_ = 480;
  SdlWindowPlace place_;
  int display_ = 0;  // the display the window takes (UseDisplay)
  int pointerX_ = -1;
  int pointerY_ = -1;
  bool pointerVisible_ = true;
  const PointerImage* pointerImage_ = nullptr;
#if defined(__EMSCRIPTEN__)
  int pointerStep_ = 0;  // the page's step when the pointer's picture was last made
#endif
  SdlPointer pointer_;
  SdlAudio audio_;
};

}  // namespace

std::unique_ptr<Driver> CreateSdlDriver() { return std::make_unique<SdlDriver>(); }

}  // namespace lockstep::platform
