#include "platform/drivers/sdl/sdl_driver.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/refresh.h"
#include "platform/core/runtime.h"
#include "platform/core/script.h"
#include "platform/drivers/dialog_picture.h"
#include "platform/drivers/sdl/sdl_keys.h"
#include "platform/drivers/sdl/sdl_message_box.h"
#include "platform/drivers/sdl/sdl_session_end.h"

namespace lockstep::platform {
namespace {

constexpr uint64_t kRefreshUs = 1000000 / kRefreshHz;

#if defined(__EMSCRIPTEN__)
// A page plays through Web Audio and loads no libraries: there is no ALSA to quiet.
void QuietAlsa() {}
#else
// ALSA writes each error on standard error as well: eight lines for every failed open
// where there is no sound card, which say no more than the reason SDL gives us. The game
// reports that reason itself, once; ALSA's own words are dropped.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  // The library SDL loads for its ALSA output; kept loaded, as SDL keeps it.
  static void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<SetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&IgnoreAlsaError);
}
#endif

MessageBoxWatcher& BoxWatcher() {
  static MessageBoxWatcher watcher;
  return watcher;
}

DialogWatcher& ShownDialogWatcher() {
  static DialogWatcher watcher;
  return watcher;
}

class SdlDriver final : public Driver {
 public:
  SdlDriver() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallEndSignals();
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    frequency_ = SDL_GetPerformanceFrequency();
    start_ = SDL_GetPerformanceCounter();
  }

  ~SdlDriver() override {
    CloseAudio();
    CloseWindow();
    for (auto& [imageAndScale, cursor] : cursors_) SDL_FreeCursor(cursor);
    if (arrow_) SDL_FreeCursor(arrow_);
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
    while (SDL_PollEvent(&event)) Handle(event);
    if (TakeEndSignal()) PostClose();
    RunScript();
  }

  void WaitForInput() override {
    uint64_t nextMs = Script().NextEventMs();
    uint64_t nowMs = Microseconds() / 1000;
    int timeout = 10;
    if (nextMs != UINT64_MAX) timeout = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(nextMs - nowMs), 0, 10));
    SDL_WaitEventTimeout(nullptr, timeout);
    Poll();
    if (window_ && Microseconds() - lastPresentUs_ >= kRefreshUs) Present();
  }

  bool OpenWindow(int width, int height, std::string& why) override {
    if (!StartVideo(why)) return false;
    displayWidth_ = width > 0 ? width : 640;
    displayHeight_ = height > 0 ? height : 480;
    windowed_ = CurrentSettings().windowed;
    // A display chosen while there were more than there are now: the first one.
    if (display_ >= SDL_GetNumVideoDisplays()) display_ = 0;
    int scale = WindowScale();
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
    int y = x;
    int windowWidth = displayWidth_ * scale, windowHeight = displayHeight_ * scale;
    SDL_DisplayMode desktop;
    SDL_Rect bounds;
    if (!windowed_ && SDL_GetDesktopDisplayMode(display_, &desktop) == 0 &&
        SDL_GetDisplayBounds(display_, &bounds) == 0) {
      // Made at the desktop's size from the start, so that the whole screen is the game's
      // even where no window manager takes a window full screen.
      x = bounds.x;
      y = bounds.y;
      windowWidth = desktop.w;
      windowHeight = desktop.h;
    }
    Uint32 flags = SDL_WINDOW_HIDDEN | (windowed_ ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_ = SDL_CreateWindow("Lockstep", x, y, windowWidth, windowHeight, flags);
    if (!window_) {
      why = std::string("no window: ") + SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !MakeTexture()) {
      why = std::string("no renderer: ") + SDL_GetError();
      CloseWindow();
      return false;
    }
    return true;
  }

  void ShowWindow(bool visible) override {
    if (!window_) return;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      Present();
    } else {
      SDL_HideWindow(window_);
    }
  }

  void CloseWindow() override {
    pageInTexture_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  bool SetDisplayMode(int width, int height, int, std::string& why) override {
    displayWidth_ = width;
    displayHeight_ = height;
    if (renderer_ && !MakeTexture()) {
      why = SDL_GetError();
      return false;
    }
    return true;
  }

  void Present() override {
    if (!renderer_ || !texture_) return;
    VisiblePage page;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (box_ && box_->Width() == textureWidth_ && box_->Height() == textureHeight_) {
      PresentPicture(box_->Pixels());
    } else if (dialog_) {
      PresentPicture(DialogOverPage());
    } else if (GetVisiblePage(page) && page.width == textureWidth_ && page.height == textureHeight_) {
      PresentPage(page);
    }
    SDL_RenderPresent(renderer_);
    lastPresentUs_ = Microseconds();
  }

  void ShowPointer(bool visible) override {
    pointerVisible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void SetPointerImage(const PointerImage* image) override {
    pointerImage_ = image;
    ApplyPointer();
  }

  void SetWindowIcon(const PointerImage* image) override {
    if (!window_ || !image) return;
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
    // A window already there stays as it is: going out of full screen and back would
    // only make the screen flicker.
    if (window_ && SDL_GetWindowDisplayIndex(window_) != display_) MoveToDisplay();
    return true;
  }

  bool OpenAudio(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why) override {
    CloseAudio();
    QuietAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      why = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = wanted.sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = static_cast<Uint16>(std::clamp(wanted.bufferFrames, 64, 512));
    want.callback = &SdlDriver::AudioThunk;
    want.userdata = this;
    SDL_AudioSpec have{};
    renderer_audio_ = std::move(renderer);
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice_ == 0) {
      why = std::string("no audio device: ") + SDL_GetError();
      renderer_audio_ = nullptr;
      return false;
    }
    spec_ = wanted;
    spec_.bufferFrames = have.samples;
    obtained = spec_;
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
  }
  void LockAudio() override {
    if (audioDevice_) SDL_LockAudioDevice(audioDevice_);
  }
  void UnlockAudio() override {
    if (audioDevice_) SDL_UnlockAudioDevice(audioDevice_);
  }
  void CloseAudio() override {
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    renderer_audio_ = nullptr;
  }

  MessageBoxAnswer MessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) override {
    return RunMessageBox(caption, text, icon);
  }

  void RunDialog(ModalDialog& dialog) override { RunModalDialog(dialog); }

 private:
  static void AudioThunk(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlDriver*>(userdata);
    std::fill(stream, stream + length, Uint8{0});
    int frames = length / static_cast<int>(sizeof(int16_t) * self->spec_.channels);
    if (self->renderer_audio_) self->renderer_audio_(reinterpret_cast<int16_t*>(stream), frames);
  }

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

  // Full screen: the window leaves full screen, takes the chosen display's place and size
  // and fills it again. A window: centred on the chosen display.
  void MoveToDisplay() {
    SDL_Rect bounds;
    SDL_DisplayMode desktop;
    if (SDL_GetDisplayBounds(display_, &bounds) != 0 || SDL_GetDesktopDisplayMode(display_, &desktop) != 0) return;
    pageInTexture_ = false;
    windowedPlace_.reset();  // a place on the display the window has left
    if (windowed_) {
      int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_));
      SDL_SetWindowPosition(window_, centred, centred);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, desktop.w, desktop.h);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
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

  // The display's texture takes each frame in the order its renderer uploads without
  // converting: GL takes its texels in red, green, blue, alpha byte order as they are,
  // and Mesa converts any other order pixel by pixel on every upload (a third of the main
  // thread's time a frame under the software GL of a machine without a GPU); SDL's own
  // software renderer draws the window's blue, green, red, alpha order straight.
  bool MakeTexture() {
    pageInTexture_ = false;
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_RendererInfo info{};
    const bool gl = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr &&
                    std::strncmp(info.name, "opengl", 6) == 0;
    textureFormat_ = gl ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
    texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, displayWidth_,
                                 displayHeight_);
    textureWidth_ = displayWidth_;
    textureHeight_ = displayHeight_;
    return texture_ != nullptr;
  }

  // A colour 0xAARRGGBB as a texel of the display's texture.
  uint32_t Texel(uint32_t argb) const {
    if (textureFormat_ == SDL_PIXELFORMAT_ARGB8888) return argb;
    return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
  }

  // The display, scaled by whole steps where it fits and always with its shape kept.
  SDL_Rect TargetRect() const {
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    double fit = std::min(static_cast<double>(outW) / displayWidth_, static_cast<double>(outH) / displayHeight_);
    double scale = fit >= 1.0 ? static_cast<int>(fit) : fit;
    int w = static_cast<int>(displayWidth_ * scale);
    int h = static_cast<int>(displayHeight_ * scale);
    return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
  }

  int Scale() const {
    if (!renderer_) return 1;
    SDL_Rect target = TargetRect();
    return std::max(1, target.w / displayWidth_);
  }

  void ToDisplay(int windowX, int windowY, int& x, int& y) const {
    SDL_Rect target = TargetRect();
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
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
    if (!pointerImage_) {
      if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
      SDL_SetCursor(arrow_);
      return;
    }
    int scale = Scale();
    auto imageAndScale = std::make_pair(pointerImage_, scale);
    auto found = cursors_.find(imageAndScale);
    if (found == cursors_.end()) {
      const PointerImage& image = *pointerImage_;
      SDL_Surface* surface = MakePictureSurface(image, scale);
      if (!surface) return;
      // The hot spot grows with the picture, so it lands on the pixel the game is told of.
      SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image.hotX * scale, image.hotY * scale);
      SDL_FreeSurface(surface);
      if (!cursor) return;
      found = cursors_.emplace(imageAndScale, cursor).first;
    }
    SDL_SetCursor(found->second);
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
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          pageInTexture_ = false;
          ApplyPointer();
          Present();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The texture's contents may be gone: the next frame uploads the whole page.
        pageInTexture_ = false;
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
    if (!window_) return;
    pageInTexture_ = false;
    windowed_ = !windowed_;
    int display = CurrentDisplay();
    if (!windowed_) {
      // Where the player left the window, to put it back there: the moves and the sizes
      // below would otherwise leave it in the display's corner, under a window manager
      // with its title bar off the screen.
      WindowPlace place;
      SDL_GetWindowPosition(window_, &place.x, &place.y);
      SDL_GetWindowSize(window_, &place.w, &place.h);
      SDL_GetWindowBordersSize(window_, &place.top, &place.left, nullptr, nullptr);
      windowedPlace_ = place;
    }
    SDL_DisplayMode desktop;
    SDL_Rect bounds;
    if (!windowed_ && SDL_GetDesktopDisplayMode(display, &desktop) == 0 &&
        SDL_GetDisplayBounds(display, &bounds) == 0) {
      // Back at the desktop's size first: where no window manager takes the window full
      // screen, it would otherwise keep its windowed size at the desktop's scale. The
      // display is the one the window is on.
      SDL_SetWindowResizable(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, desktop.w, desktop.h);
    }
    SDL_SetWindowFullscreen(window_, windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (windowed_) {
      SDL_SetWindowResizable(window_, SDL_TRUE);
      if (windowedPlace_) {
        // SDL places the window by its inside and takes the frame off by the borders it
        // knows; just out of full screen it knows none yet, so the frame (title bar and
        // edges) is taken off here, or the window would come back lower by a title bar.
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
        SDL_SetWindowSize(window_, windowedPlace_->w, windowedPlace_->h);
        SDL_SetWindowPosition(window_, windowedPlace_->x - windowedPlace_->left + left,
                              windowedPlace_->y - windowedPlace_->top + top);
      } else {
        // Never a window before: the size it would have been opened at, in the middle.
        int scale = WindowScale();
        int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        SDL_SetWindowSize(window_, displayWidth_ * scale, displayHeight_ * scale);
        SDL_SetWindowPosition(window_, centred, centred);
      }
    }
    ApplyPointer();
    Present();
  }

  // The message box: modal, drawn over a copy of the visible page. While it is open the
  // window keeps repainting and answering the window manager, and the game waits; a
  // click on OK or the close button, Enter, Escape or the space bar closes it, as does
  // the script's answer when it falls due, a request to close the window, or SIGTERM.
  MessageBoxAnswer RunMessageBox(const std::string& caption, const std::string& text, MessageBoxIcon icon) {
    if (!renderer_ || !texture_) {
      // No window to draw on: the box is told on standard error and closed with OK.
      std::fprintf(stderr, "messagebox: %s: %s\n", caption.c_str(), text.c_str());
      std::fflush(stderr);
      return MessageBoxAnswer::Ok;
    }
    // A box that a dialog's procedure opens shows over the dialog.
    MessageBoxPicture box(dialog_ ? DialogOverPage() : PageAsPicture(), textureWidth_, textureHeight_, caption, text, icon);
    box_ = &box;
    ScriptCommand scripted;
    bool answerScripted = Script().TakeAnswer(scripted);
    SDL_ShowCursor(SDL_ENABLE);
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(arrow_);
    std::optional<MessageBoxAnswer> answer;
    bool okHeld = false, closeHeld = false, spaceHeld = false;
    while (!answer) {
      Present();
      if (BoxWatcher()) BoxWatcher()(box);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(kRefreshUs / 1000))) {
        do {
          answer = BoxEvent(box, event, okHeld, closeHeld, spaceHeld);
        } while (!answer && SDL_PollEvent(&event));
      }
      if (TakeEndSignal()) {
        PostClose();
        answer = MessageBoxAnswer::Cancel;
      }
      uint64_t nowMs = Microseconds() / 1000;
      if (!answer && answerScripted && nowMs >= scripted.timeMs) {
        answer = scripted.answer == ScriptCommand::Answer::Cancel ? MessageBoxAnswer::Cancel : MessageBoxAnswer::Ok;
      }
      RunScript();
    }
    box_ = nullptr;
    ShowPointer(pointerVisible_);
    ApplyPointer();
    Present();
    return *answer;
  }

  // The dialog: modal, drawn over the visible page; before the game has a window (the
  // display dialog at start-up) it opens one of its own for the time the dialog shows.
  // The player's mouse and keys go to the dialog; the script's answers, each when its
  // time has come, one after another while the dialog stays open; a request to close the
  // window, or SIGTERM, closes the dialog (and a dialog that will not close then is
  // ended with 0).
  void RunModalDialog(ModalDialog& dialog) {
    bool ownWindow = false;
    if (!renderer_ || !texture_) {
      std::string why;
      if (!OpenWindow(displayWidth_, displayHeight_, why)) {
        std::fprintf(stderr, "lockstep: the dialog %s cannot be shown (%s); cancelled\n", dialog.Name().c_str(),
                     why.c_str());
        dialog.AnswerCancel();
        if (!dialog.Ended()) dialog.Abandon();
        return;
      }
      ownWindow = true;
      ShowWindow(true);
    }
    ModalDialog* outer = dialog_;
    dialog_ = &dialog;
    SetPageOverlay([this](std::vector<uint32_t>& argb, int width, int height) {
      if (dialog_) DialogPicture(dialog_->View(), width, height).DrawOver(argb);
    });
    SDL_ShowCursor(SDL_ENABLE);
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(arrow_);
    ScriptCommand scripted;
    bool answerScripted = Script().TakeAnswer(scripted);
    bool closeHeld = false;
    while (!dialog.Ended()) {
      Present();
      if (ShownDialogWatcher()) ShownDialogWatcher()(dialog, DialogPicture(dialog.View(), textureWidth_, textureHeight_));
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(kRefreshUs / 1000))) {
        do {
          DialogEvent(dialog, event, closeHeld);
        } while (!dialog.Ended() && SDL_PollEvent(&event));
      }
      if (!dialog.Ended() && TakeEndSignal()) {
        PostClose();
        dialog.Close();
        if (!dialog.Ended()) dialog.Abandon();
      }
      uint64_t nowMs = Microseconds() / 1000;
      if (!dialog.Ended() && answerScripted && nowMs >= scripted.timeMs) {
        switch (scripted.answer) {
          case ScriptCommand::Answer::Ok: dialog.AnswerOk(); break;
          case ScriptCommand::Answer::Line: dialog.AnswerLine(scripted.line); break;
          case ScriptCommand::Answer::Cancel: dialog.AnswerCancel(); break;
        }
        answerScripted = !dialog.Ended() && Script().TakeAnswer(scripted);
      }
      RunScript();
    }
    dialog_ = outer;
    dialogClosePressed_ = false;
    if (!dialog_) SetPageOverlay(nullptr);
    if (ownWindow) {
      CloseWindow();
      return;
    }
    ShowPointer(pointerVisible_);
    ApplyPointer();
    Present();
  }

  void DialogEvent(ModalDialog& dialog, const SDL_Event& event, bool& closeHeld) {
    int x = 0, y = 0;
    DialogPicture picture(dialog.View(), textureWidth_, textureHeight_);
    const BoxRect& closeButton = picture.Window().closeButton;
    bool hasClose = picture.Window().hasCloseButton;
    switch (event.type) {
      case SDL_QUIT:
        PostClose();
        dialog.Close();
        if (!dialog.Ended()) dialog.Abandon();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          PostClose();
          dialog.Close();
          if (!dialog.Ended()) dialog.Abandon();
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostActivation(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostActivation(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        ToDisplay(event.button.x, event.button.y, x, y);
        if (hasClose && closeButton.Contains(x, y)) {
          closeHeld = true;
          dialogClosePressed_ = true;
        } else if (event.button.clicks >= 2) {
          dialog.DoubleClick(x - picture.ClientLeft(), y - picture.ClientTop());
        } else {
          dialog.MouseDown(x - picture.ClientLeft(), y - picture.ClientTop());
        }
        break;
      case SDL_MOUSEMOTION:
        ToDisplay(event.motion.x, event.motion.y, x, y);
        dialogClosePressed_ = closeHeld && closeButton.Contains(x, y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        ToDisplay(event.button.x, event.button.y, x, y);
        if (closeHeld) {
          closeHeld = false;
          dialogClosePressed_ = false;
          if (closeButton.Contains(x, y)) dialog.Close();
        } else {
          dialog.MouseUp(x - picture.ClientLeft(), y - picture.ClientTop());
        }
        break;
      case SDL_KEYDOWN: {
        SDL_Keycode code = event.key.keysym.sym;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && alt) {
          if (!event.key.repeat) ToggleFullScreen();
          SDL_SetCursor(arrow_);  // the dialog keeps the arrow
          break;
        }
        if (code == SDLK_F4 && alt) {
          dialog.Close();
          break;
        }
        KeyMessage message = KeyMessageFromSdl(event.key.keysym);
        if (message.virtualKey && !message.system) dialog.Key(message.virtualKey, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
      }
      default:
        break;
    }
  }

  // The visible page with the open dialog over it.
  std::vector<uint32_t> DialogOverPage() const {
    std::vector<uint32_t> picture = PageAsPicture();
    DialogPicture shown(dialog_->View(), textureWidth_, textureHeight_);
    shown.PressClose(dialogClosePressed_);
    shown.DrawOver(picture);
    return picture;
  }

  std::optional<MessageBoxAnswer> BoxEvent(MessageBoxPicture& box, const SDL_Event& event, bool& okHeld,
                                           bool& closeHeld, bool& spaceHeld) {
    int x = 0, y = 0;
    switch (event.type) {
      case SDL_QUIT:
        PostClose();
        return MessageBoxAnswer::Cancel;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          PostClose();
          return MessageBoxAnswer::Cancel;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) PostActivation(true);
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) PostActivation(false);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        ToDisplay(event.button.x, event.button.y, x, y);
        okHeld = box.OkButton().Contains(x, y);
        closeHeld = box.CloseButton().Contains(x, y);
        box.PressOk(okHeld);
        box.PressClose(closeHeld);
        break;
      case SDL_MOUSEMOTION:
        ToDisplay(event.motion.x, event.motion.y, x, y);
        box.PressOk(okHeld && box.OkButton().Contains(x, y));
        box.PressClose(closeHeld && box.CloseButton().Contains(x, y));
        break;
      case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) break;
        ToDisplay(event.button.x, event.button.y, x, y);
        bool onOk = okHeld && box.OkButton().Contains(x, y);
        bool onClose = closeHeld && box.CloseButton().Contains(x, y);
        okHeld = closeHeld = false;
        box.PressOk(false);
        box.PressClose(false);
        if (onOk) return MessageBoxAnswer::Ok;
        if (onClose) return MessageBoxAnswer::Cancel;
        break;
      }
      case SDL_KEYDOWN: {
        SDL_Keycode code = event.key.keysym.sym;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && alt) {
          if (!event.key.repeat) ToggleFullScreen();
          SDL_SetCursor(arrow_);  // the box keeps the arrow
          break;
        }
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) return MessageBoxAnswer::Ok;
        if (code == SDLK_ESCAPE || (code == SDLK_F4 && alt)) return MessageBoxAnswer::Cancel;
        if (code == SDLK_SPACE) {
          spaceHeld = true;
          box.PressOk(true);
        }
        break;
      }
      case SDL_KEYUP:
        if (event.key.keysym.sym == SDLK_SPACE && spaceHeld) {
          box.PressOk(false);
          return MessageBoxAnswer::Ok;
        }
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  // The visible page with its palette applied (black before any display exists).
  std::vector<uint32_t> PageAsPicture() const {
    std::vector<uint32_t> picture(static_cast<size_t>(textureWidth_) * textureHeight_, 0xFF000000u);
    VisiblePage page;
    if (!GetVisiblePage(page) || page.width != textureWidth_ || page.height != textureHeight_) return picture;
    for (int y = 0; y < page.height; ++y) {
      const uint8_t* in = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
      for (int x = 0; x < page.width; ++x) {
        const Rgb& colour = page.palette[in[x]];
        picture[static_cast<size_t>(y) * page.width + x] =
            0xFF000000u | uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
      }
    }
    return picture;
  }

  // The page into the texture and onto the window. The texture keeps what the last frame
  // put there, so only the band of rows from the first to the last that differ from that
  // frame's page is converted and uploaded (nothing, where the page stands still). A
  // palette change (the fades) redoes every row, as does a texture that is new or lost,
  // or one that held a box or a dialog, and a window resized, moved or taken in or out
  // of full screen.
  void PresentPage(const VisiblePage& page) {
    const size_t width = static_cast<size_t>(page.width);
    const int height = page.height;
    int first = 0, last = height - 1;
    if (!pageInTexture_ || std::memcmp(shownPalette_, page.palette, sizeof shownPalette_) != 0 ||
        shownPixels_.size() != width * static_cast<size_t>(height)) {
      std::memcpy(shownPalette_, page.palette, sizeof shownPalette_);
      for (int i = 0; i < 256; ++i) {
        colours_[i] = Texel(0xFF000000u | uint32_t{page.palette[i].r} << 16 | uint32_t{page.palette[i].g} << 8 |
                            page.palette[i].b);
      }
      shownPixels_.resize(width * static_cast<size_t>(height));
    } else {
      auto same = [&](int y) {
        const uint8_t* row = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
        return std::memcmp(row, &shownPixels_[static_cast<size_t>(y) * width], width) == 0;
      };
      while (first < height && same(first)) ++first;
      while (last > first && same(last)) --last;
    }
    if (first <= last) {
      SDL_Rect band{0, first, page.width, last - first + 1};
      void* pixels = nullptr;
      int pitch = 0;
      pageInTexture_ = SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0;
      if (pageInTexture_) {
        for (int y = first; y <= last; ++y) {
          const uint8_t* in = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
          std::memcpy(&shownPixels_[static_cast<size_t>(y) * width], in, width);
          auto* out =
              reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - first) * pitch);
          for (size_t x = 0; x < width; ++x) out[x] = colours_[in[x]];
        }
        SDL_UnlockTexture(texture_);
      }
    }
    SDL_Rect target = TargetRect();
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }

  // A picture of the whole display (a box or a dialog over the page).
  void PresentPicture(const std::vector<uint32_t>& picture) {
    if (picture.size() != static_cast<size_t>(textureWidth_) * textureHeight_) return;
    pageInTexture_ = false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < textureHeight_; ++y) {
      const uint32_t* in = &picture[static_cast<size_t>(y) * textureWidth_];
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      for (int x = 0; x < textureWidth_; ++x) out[x] = Texel(in[x]);
    }
    SDL_UnlockTexture(texture_);
    SDL_Rect target = TargetRect();
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }

  MessageBoxPicture* box_ = nullptr;
  ModalDialog* dialog_ = nullptr;
  bool dialogClosePressed_ = false;
  uint64_t frequency_ = 1;
  uint64_t start_ = 0;
  uint64_t refreshes_ = 0;
  uint64_t lastPresentUs_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  // What the texture holds of the page: its indices and palette as last uploaded, and
  // that palette as texels. Only while pageInTexture_ are they the texture's contents.
  bool pageInTexture_ = false;
  std::vector<uint8_t> shownPixels_;
  Rgb shownPalette_[256] = {};
  uint32_t colours_[256] = {};
  int displayWidth_ = 640;
  int displayHeight_ = 480;
  bool windowed_ = false;
  // The window's place before it took the whole screen: its inside, and its frame.
  struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    int top = 0, left = 0;
  };
  std::optional<WindowPlace> windowedPlace_;
  int display_ = 0;  // the display the window takes (UseDisplay)
  int pointerX_ = -1;
  int pointerY_ = -1;
  bool pointerVisible_ = true;
  const PointerImage* pointerImage_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  std::map<std::pair<const PointerImage*, int>, SDL_Cursor*> cursors_;
  SDL_AudioDeviceID audioDevice_ = 0;
  AudioSpec spec_;
  AudioRenderer renderer_audio_;
};

}  // namespace

std::unique_ptr<Driver> CreateSdlDriver() { return std::make_unique<SdlDriver>(); }

void WatchSdlMessageBoxes(MessageBoxWatcher watcher) { BoxWatcher() = std::move(watcher); }

void WatchSdlDialogs(DialogWatcher watcher) { ShownDialogWatcher() = std::move(watcher); }

SDL_Surface* MakePictureSurface(const PointerImage& image, int scale) {
  if (image.width <= 0 || image.height <= 0 || scale < 1 ||
      image.argb.size() != static_cast<size_t>(image.width) * image.height) {
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, image.width * scale, image.height * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) row[x] = image.argb[static_cast<size_t>(y / scale) * image.width + x / scale];
  }
  return surface;
}

}  // namespace lockstep::platform
