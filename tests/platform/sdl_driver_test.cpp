// The real driver on SDL's off-screen video: its keys as Windows sends them, and its own
// message box drawn over the visible page.
#include <gtest/gtest.h>

#include <windows.h>
#include <ddraw.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/ddraw/display_drivers.h"
#include "platform/drivers/sdl/sdl_driver.h"
#include "platform/drivers/sdl/sdl_keys.h"
#include "platform/user32/modal_loop.h"
#include "platform/core/resources.h"
#include "support/case_name.h"
#include "support/dialog_templates.h"
#include "support/headless_platform.h"

// LeakSanitizer's hooks, present only in a sanitizer build.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace lockstep {
namespace {

namespace fs = std::filesystem;

// What SDL's video and the GL driver below it keep for the life of the process comes
// from libraries that are unloaded again, so LeakSanitizer cannot name them in a
// suppression: their allocations are not tracked.
struct UntrackedAllocations {
  UntrackedAllocations() {
    if (__lsan_disable) __lsan_disable();
  }
  ~UntrackedAllocations() {
    if (__lsan_enable) __lsan_enable();
  }
};

std::vector<MSG> received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back(MSG{window, message, wParam, lParam, 0, {}});
  if (message == WM_CLOSE) return 0;  // recorded, the window stays
  return DefWindowProcA(window, message, wParam, lParam);
}

// The sdl driver on off-screen video with a 640 x 480 page in a window of the same size:
// the page is striped in two colours so that what the box covers and what it leaves can
// be told apart.
class SdlDriver : public ::testing::Test {
 protected:
  static constexpr uint32_t kStripeA = 0xFF204060, kStripeB = 0xFF806040;

  void SetUp() override {
    UntrackedAllocations untracked;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder_ = testing::MakeTempFolder();
    platform::Settings settings;
    settings.driver = "sdl";
    settings.windowed = true;
    settings.windowsDir = folder_ + "/Windows";
    settings.renderer = renderer_;
    if (!script_.empty()) {
      settings.scriptPath = folder_ + "/script.txt";
      std::ofstream(settings.scriptPath) << script_;
    }
    std::string error;
    ASSERT_TRUE(platform::Startup(settings, error)) << error;
    received.clear();

    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "SdlDriverTest";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "SdlDriverTest", "Lockstep", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWDEFAULT);
    ASSERT_EQ(DirectDrawCreate(nullptr, &ddraw_, nullptr), DD_OK);
    ASSERT_EQ(ddraw_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(ddraw_->SetDisplayMode(640, 480, 8), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    ASSERT_EQ(ddraw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
    PALETTEENTRY colours[256] = {};
    colours[1] = {0x20, 0x40, 0x60, 0};
    colours[2] = {0x80, 0x60, 0x40, 0};
    ASSERT_EQ(ddraw_->CreatePalette(DDPCAPS_8BIT, colours, &palette_, nullptr), DD_OK);
    primary_->SetPalette(palette_);
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    ASSERT_EQ(primary_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < locked.dwHeight; ++y) {
      auto* row = static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch;
      for (DWORD x = 0; x < locked.dwWidth; ++x) row[x] = (x / 8) % 2 ? 2 : 1;
    }
    primary_->Unlock(nullptr);
    platform::CurrentDriver().Present();
  }

  void TearDown() override {
    UntrackedAllocations untracked;
    platform::WatchMessageBoxes(nullptr);
    if (palette_) palette_->Release();
    if (primary_) primary_->Release();
    if (ddraw_) ddraw_->Release();
    if (window_) DestroyWindow(window_);
    platform::Shutdown();
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("SDL_RENDER_DRIVER");
    ::unsetenv("SDL_AUDIODRIVER");
    testing::RemoveFolder(folder_);
  }

  static uint32_t Stripe(int x) { return (x / 8) % 2 ? kStripeB : kStripeA; }

  // The driver's window: the one SDL has.
  static SDL_Window* DriverWindow() {
    for (Uint32 id = 1; id < 16; ++id) {
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
  }

  // The output's size: the renderer's, or the window's surface where the driver scales
  // the display itself.
  static bool OutputSize(int& width, int& height) {
    SDL_Window* window = DriverWindow();
    if (!window) return false;
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) return SDL_GetRendererOutputSize(renderer, &width, &height) == 0;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    return true;
  }

  // A part of what the window shows after a present, as 0xAARRGGBB, read back from the
  // renderer or from the window's surface.
  static std::vector<uint32_t> ReadBack(const SDL_Rect& area) {
    SDL_Window* window = DriverWindow();
    if (!window) return {};
    platform::CurrentDriver().Present();
    std::vector<uint32_t> pixels(static_cast<size_t>(area.w) * area.h, 0);
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
      SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), area.w * 4);
    } else if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
      const auto* at = static_cast<const uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(area.y) * surface->pitch +
                       area.x * surface->format->BytesPerPixel;
      SDL_ConvertPixels(area.w, area.h, surface->format->format, at, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                        pixels.data(), area.w * 4);
    }
    return pixels;
  }

  // The window as it shows now, at its own size (640 x 480: a window at scale 1 on the
  // off-screen desktop).
  static std::vector<uint32_t> Shown() { return ReadBack(SDL_Rect{0, 0, 640, 480}); }

  static void Push(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
  }

  static void PushButton(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  std::string script_;
  std::string renderer_;  // LOCKSTEP_RENDERER: empty, the driver's own choice
  std::string folder_;
  HWND window_ = nullptr;
  LPDIRECTDRAW ddraw_ = nullptr;
  LPDIRECTDRAWSURFACE primary_ = nullptr;
  LPDIRECTDRAWPALETTE palette_ = nullptr;
};

// ---- Keys ----

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode scancode;
  Uint16 mod;
  uint32_t virtualKey;
  bool system;
  bool altDown;
};

class SdlKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, BecomeTheMessagesWindowsSends) {
  const KeyCase& c = GetParam();
  SDL_Keysym keysym{};
  keysym.sym = c.sym;
  keysym.scancode = c.scancode;
  keysym.mod = c.mod;
  platform::KeyMessage message = platform::KeyMessageFromSdl(keysym);
  EXPECT_EQ(message.virtualKey, c.virtualKey);
  EXPECT_EQ(message.system, c.system);
  EXPECT_EQ(message.altDown, c.altDown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeys,
    ::testing::Values(
        // SDL counts the Alt of a pressed Alt key in its modifiers, and no longer on release.
        KeyCase{"AltDown", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, VK_MENU, true, true},
        KeyCase{"AltUp", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE, VK_MENU, true, false},
        KeyCase{"RightAlt", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, VK_MENU, true, true},
        KeyCase{"F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE, VK_F10, true, false},
        KeyCase{"AltEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, VK_RETURN, true, true},
        KeyCase{"AltF4", SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT, VK_F4, true, true},
        KeyCase{"AltLetter", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, 'A', true, true},
        KeyCase{"CtrlAltLetterIsOrdinary", SDLK_a, SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, 'A', false, true},
        KeyCase{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN, false, false},
        KeyCase{"ShiftLetter", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, 'A', false, false},
        KeyCase{"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE, false, false},
        KeyCase{"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, 0xBA, false, false},
        KeyCase{"Equals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_NONE, 0xBB, false, false},
        KeyCase{"Comma", SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_NONE, 0xBC, false, false},
        KeyCase{"Minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, 0xBD, false, false},
        KeyCase{"Period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_NONE, 0xBE, false, false},
        KeyCase{"Slash", SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_NONE, 0xBF, false, false},
        KeyCase{"Backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KMOD_NONE, 0xC0, false, false},
        KeyCase{"LeftBracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, 0xDB, false, false},
        KeyCase{"Backslash", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, KMOD_NONE, 0xDC, false, false},
        KeyCase{"RightBracket", SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_NONE, 0xDD, false, false},
        KeyCase{"Quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_NONE, 0xDE, false, false},
        // A layout's own character on a punctuation key is named by the key's place.
        KeyCase{"GermanSharpS", 0xDF, SDL_SCANCODE_MINUS, KMOD_NONE, 0xBD, false, false},
        KeyCase{"LessThanBesideShift", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, KMOD_NONE, 0xE2, false, false},
        KeyCase{"AltPunctuation", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LALT, 0xBE, true, true},
        KeyCase{"UnknownKey", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, 0, false, false}),
    testing::CaseName());

// Through the whole path: SDL's event, the driver, the queue, the window procedure.
TEST_F(SdlDriver, AltIsASystemKeyAndAltEnterGivesNoKeyDown) {
  Push(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  Push(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  Push(SDL_KEYUP, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE);
  Push(SDL_KEYDOWN, SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_NONE);
  MSG msg;
  std::vector<MSG> keys;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP) keys.push_back(msg);
  }
  ASSERT_EQ(keys.size(), 5u);
  constexpr LPARAM kAlt = 1 << 29;
  EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(keys[0].lParam & kAlt, kAlt);
  EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(keys[1].lParam & kAlt, kAlt);
  EXPECT_EQ(keys[1].lParam & 0xFFFF, 1);
  EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_SYSKEYUP));
  EXPECT_EQ(keys[3].message, static_cast<UINT>(WM_SYSKEYUP));
  EXPECT_EQ(keys[3].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(keys[3].lParam & kAlt, 0);
  EXPECT_EQ(keys[4].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(keys[4].wParam, static_cast<WPARAM>(0xBE));
}

TEST_F(SdlDriver, AHeldSystemKeyCountsItsRepeatsInTheWaitingMessage) {
  Push(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  for (int i = 0; i < 40; ++i) Push(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LALT);
  MSG msg;
  std::vector<MSG> keys;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_SYSKEYDOWN) keys.push_back(msg);
  }
  ASSERT_EQ(keys.size(), 3u);  // Alt, the first A, then its 39 repeats in one message
  EXPECT_EQ(keys[1].lParam & 0xFFFF, 1);
  EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(keys[2].lParam & 0xFFFF, 39);
  EXPECT_EQ(keys[2].lParam & 0x60000000, 0x60000000);  // Alt down, and a repeat
}

TEST_F(SdlDriver, AltF4ThroughDefWindowProcAsksTheWindowToClose) {
  Push(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  Push(SDL_KEYDOWN, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
  Push(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10, KMOD_NONE);
  Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  std::vector<UINT> seen;
  for (const MSG& m : received) {
    if (m.message == WM_SYSKEYDOWN || m.message == WM_SYSCOMMAND || m.message == WM_CLOSE) seen.push_back(m.message);
  }
  // Alt alone, F10 and Alt+Enter do nothing by default; Alt+F4 closes, once.
  std::vector<UINT> expected = {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_SYSKEYDOWN, WM_SYSKEYDOWN};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(IsWindow(window_));
}

// ---- The page on the window ----

// The window shows the page with its palette after every kind of frame: a few rows
// changed, rows far apart, nothing changed, a palette change alone, full screen and back.
// Each check reads the whole display back from the renderer (at the display's scale 1,
// centred in the output) against the page and palette as DirectDraw holds them.
struct PageStep {
  const char* name;
  std::vector<int> rows;  // rows painted in the next index
  int paletteEntry;       // -1: the palette stays
  int altEnters;          // Alt+Enter pressed this many times before the frame
  bool fullScreen;        // the window full screen for the frame
};

class SdlPage : public SdlDriver {
 protected:
  // The page as DirectDraw holds it, palette applied.
  std::vector<uint32_t> Expected() {
    std::vector<uint32_t> picture(640 * 480, 0);
    PALETTEENTRY colours[256];
    EXPECT_EQ(palette_->GetEntries(0, 0, 256, colours), DD_OK);
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    EXPECT_EQ(primary_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 480; ++y) {
      const auto* row = static_cast<const uint8_t*>(locked.lpSurface) + y * locked.lPitch;
      for (int x = 0; x < 640; ++x) {
        const PALETTEENTRY& c = colours[row[x]];
        picture[static_cast<size_t>(y) * 640 + x] =
            0xFF000000u | uint32_t{c.peRed} << 16 | uint32_t{c.peGreen} << 8 | c.peBlue;
      }
    }
    primary_->Unlock(nullptr);
    return picture;
  }

  // The display as the window shows it after a frame, wherever the window puts it.
  static std::vector<uint32_t> ShownCentred() {
    int outW = 0, outH = 0;
    if (!OutputSize(outW, outH) || outW < 640 || outH < 480 || outW >= 1280 || outH >= 960) return {};
    std::vector<uint32_t> pixels = ReadBack(SDL_Rect{(outW - 640) / 2, (outH - 480) / 2, 640, 480});
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    return pixels;
  }

  static bool FullScreen() {
    SDL_Window* window = DriverWindow();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  }
};

// Both ways of drawing the display: the layer's own scaling into the window's surface,
// and SDL's renderer.
class SdlPageOnEachRenderer : public SdlPage, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    renderer_ = GetParam();
    SdlPage::SetUp();
  }
};

TEST_P(SdlPageOnEachRenderer, ShowsEveryRowOfEachFrameWithThePaletteInForce) {
  const PageStep steps[] = {
      {"OneRow", {100}, -1, 0, false},
      {"RowsFarApart", {0, 479}, -1, 0, false},
      {"TheSameRowAgain", {100}, -1, 0, false},
      {"NothingChanges", {}, -1, 0, false},
      {"PaletteAlone", {}, 1, 0, false},
      {"PaletteAndARow", {240}, 2, 0, false},
      {"FullScreen", {}, -1, 1, true},
      {"FullScreenARow", {300}, -1, 0, true},
      {"WindowedAgain", {}, 4, 1, false},
      {"WindowedARow", {1}, -1, 0, false},
  };
  uint8_t next = 3;
  for (const PageStep& step : steps) {
    SCOPED_TRACE(step.name);
    for (int i = 0; i < step.altEnters; ++i) {
      Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
      Push(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    if (step.paletteEntry >= 0) {
      PALETTEENTRY colour{static_cast<BYTE>(0x30 * step.paletteEntry), 0xF0, 0x11, 0};
      ASSERT_EQ(palette_->SetEntries(0, static_cast<DWORD>(step.paletteEntry), 1, &colour), DD_OK);
    }
    if (!step.rows.empty()) {
      DDSURFACEDESC locked{};
      locked.dwSize = sizeof locked;
      ASSERT_EQ(primary_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
      for (int y : step.rows) {
        auto* row = static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch;
        for (int x = 0; x < 640; x += 2) row[x] = next;  // every other pixel: the stripes stay beside them
      }
      primary_->Unlock(nullptr);
      PALETTEENTRY colour{next, static_cast<BYTE>(0xFF - next), 0x77, 0};
      ASSERT_EQ(palette_->SetEntries(0, next, 1, &colour), DD_OK);  // an entry of its own, never black
      ++next;
    }
    EXPECT_EQ(FullScreen(), step.fullScreen);
    std::vector<uint32_t> shown = ShownCentred();
    ASSERT_EQ(shown.size(), 640u * 480u);
    std::vector<uint32_t> expected = Expected();
    int wrong = 0, firstWrong = -1;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == expected[i]) continue;
      if (firstWrong < 0) firstWrong = static_cast<int>(i);
      ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstWrong % 640 << "," << firstWrong / 640;
  }
}

// A frame as the last one is not handed to the window system again; a changed row, a
// palette change, and a window that lost what it showed each are. SDL's off-screen video
// saves every frame it is handed as a file when asked to, which counts them.
TEST_P(SdlPageOnEachRenderer, AFrameAsTheLastIsNotShownAgain) {
  const std::string before = fs::current_path().string();
  fs::current_path(folder_);
  ::setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
  auto framesShown = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) count += entry.path().extension() == ".bmp" ? 1 : 0;
    return count;
  };
  auto present = [&] {
    int shown = framesShown();
    platform::CurrentDriver().Present();
    return framesShown() - shown;
  };
  present();
  EXPECT_EQ(present(), 0) << "the same page";
  EXPECT_EQ(present(), 0) << "the same page again";
  DDSURFACEDESC locked{};
  locked.dwSize = sizeof locked;
  ASSERT_EQ(primary_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
  static_cast<uint8_t*>(locked.lpSurface)[200 * locked.lPitch + 5] = 7;
  primary_->Unlock(nullptr);
  EXPECT_EQ(present(), 1) << "a row changed";
  EXPECT_EQ(present(), 0) << "and then not";
  PALETTEENTRY colour{1, 2, 3, 0};
  ASSERT_EQ(palette_->SetEntries(0, 9, 1, &colour), DD_OK);
  EXPECT_EQ(present(), 1) << "a palette change";
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  exposed.window.windowID = SDL_GetWindowID(DriverWindow());
  SDL_PushEvent(&exposed);
  int shown = framesShown();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(framesShown() - shown, 1) << "the window exposed";
  EXPECT_EQ(present(), 0) << "and then not";
  ::unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
  fs::current_path(before);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlPageOnEachRenderer, ::testing::Values("software", "gl"),
                         [](const ::testing::TestParamInfo<const char*>& renderer) {
                           return std::string(renderer.param) == "software" ? "OwnScaling" : "SdlRenderer";
                         });

// ---- The message box ----

// The game's own box: "メッセージ" and three lines, with the warning icon.
const char kCaption[] = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57";
const char kText[] =
    // 残りクリック回数がありません。
    "\x8e\x63\x82\xe8\x83\x4e\x83\x8a\x83\x62\x83\x4e\x89\xf1\x90\x94\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
    "\x81\x42\n"
    // 移動できません。
    "\x88\xda\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42\n"
    // クリア不可能の場合は右クリックでやり直してください。
    "\x83\x4e\x83\x8a\x83\x41\x95\x73\x89\xc2\x94\x5c\x82\xcc\x8f\xea\x8d\x87\x82\xcd\x89\x45\x83\x4e\x83\x8a\x83\x62"
    "\x83\x4e\x82\xc5\x82\xe2\x82\xe8\x92\xbc\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";

struct BoxSeen {
  std::vector<uint32_t> picture;
  platform::BoxRect frame, ok;
  size_t lines = 0;
};

int CountIn(const std::vector<uint32_t>& picture, const platform::BoxRect& r, uint32_t colour) {
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) count += picture[static_cast<size_t>(y) * 640 + x] == colour ? 1 : 0;
  }
  return count;
}

class SdlMessageBox : public SdlDriver {};

TEST_F(SdlMessageBox, IsDrawnOverThePageAndEnterClosesIt) {
  static BoxSeen seen;
  static int frames = 0;
  frames = 0;
  platform::WatchMessageBoxes([](const platform::MessageBoxPicture& box) {
    if (++frames == 1) {
      seen.picture = box.Pixels();
      seen.frame = box.Frame();
      seen.ok = box.OkButton();
      seen.lines = box.LineCount();
    }
    if (frames == 4) Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  });
  EXPECT_EQ(MessageBoxA(window_, kText, kCaption, MB_ICONWARNING), IDOK);
  EXPECT_GE(frames, 4);  // the window kept repainting while the box waited

  ASSERT_EQ(seen.picture.size(), 640u * 480u);
  // The three lines fit without wrapping; the box sits in the middle of the display.
  EXPECT_EQ(seen.lines, 3u);
  EXPECT_GT(seen.frame.left, 0);
  EXPECT_LT(seen.frame.right, 640);
  EXPECT_LT(seen.frame.right - seen.frame.left, 480);
  EXPECT_LE(std::abs(seen.frame.left + seen.frame.right - 640), 1);
  // Outside the box the page shows unchanged.
  for (int x : {0, 8, seen.frame.left - 1, seen.frame.right, 639}) {
    EXPECT_EQ(seen.picture[static_cast<size_t>(seen.frame.top) * 640 + x], Stripe(x)) << x;
    EXPECT_EQ(seen.picture[10 * 640 + x], Stripe(x)) << x;
  }
  // The caption in white on the blue bar, the text in black on the grey face, the
  // yellow warning triangle, the black frame of the default button.
  platform::BoxRect bar{seen.frame.left + 3, seen.frame.top + 3, seen.frame.right - 40, seen.frame.top + 21};
  EXPECT_GT(CountIn(seen.picture, bar, 0xFFFFFFFF), 40);
  platform::BoxRect body{seen.frame.left + 56, seen.frame.top + 30, seen.frame.right - 8, seen.ok.top - 4};
  int ink = CountIn(seen.picture, body, 0xFF000000);
  EXPECT_GT(ink, 800) << "the three lines of Japanese text";
  EXPECT_GT(CountIn(seen.picture, body, 0xFFC0C0C0), ink);
  platform::BoxRect icon{seen.frame.left + 3 + 11, seen.frame.top + 22 + 11, seen.frame.left + 3 + 43,
                         seen.frame.top + 22 + 43};
  EXPECT_GT(CountIn(seen.picture, icon, 0xFFFFFF00), 120);
  EXPECT_EQ(CountIn(seen.picture, platform::BoxRect{seen.ok.left, seen.ok.top, seen.ok.right, seen.ok.top + 1},
                    0xFF000000),
            seen.ok.right - seen.ok.left);

  // Closed, the page beneath shows again.
  std::vector<uint32_t> shown = Shown();
  for (int y : {0, seen.frame.top + 10, 240, seen.ok.top + 5, 479}) {
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(shown[static_cast<size_t>(y) * 640 + x] | 0xFF000000u, Stripe(x)) << x << "," << y;
  }
}

struct CloseCase {
  const char* name;
  int how;  // 0 Escape, 1 a click on OK, 2 a click on the close button, 3 space
};

class SdlMessageBoxCloses : public SdlDriver, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SdlMessageBoxCloses, WithOkAndLeavesNoInputForTheGame) {
  static int frames = 0, how = 0;
  static bool missed = false;
  frames = 0;
  how = GetParam().how;
  missed = false;
  platform::WatchMessageBoxes([](const platform::MessageBoxPicture& box) {
    ++frames;
    const platform::BoxRect& target = how == 2 ? box.CloseButton() : box.OkButton();
    int x = (target.left + target.right) / 2, y = (target.top + target.bottom) / 2;
    if (frames == 3 && (how == 1 || how == 2)) {
      // A press on the button that leaves it is no click; the box stays.
      PushButton(SDL_MOUSEBUTTONDOWN, x, y);
      PushButton(SDL_MOUSEBUTTONUP, 5, 5);
      PushButton(SDL_MOUSEBUTTONDOWN, 5, 5);
      PushButton(SDL_MOUSEBUTTONUP, 5, 5);
    }
    if (frames == 6) {
      if (how == 0) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
      if (how == 1 || how == 2) {
        PushButton(SDL_MOUSEBUTTONDOWN, x, y);
        PushButton(SDL_MOUSEBUTTONUP, x, y);
      }
      if (how == 3) Push(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE);
    }
    if (frames == 8 && how == 3) Push(SDL_KEYUP, SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE);
    if (frames > 300) {
      missed = true;
      Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    }
  });
  EXPECT_EQ(MessageBoxA(window_, "Text", "Caption", MB_ICONINFORMATION), IDOK);
  EXPECT_FALSE(missed) << "the box did not close by itself";
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 12);
  // What closed the box was the box's: the game gets no click and no key from it.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_NE(msg.message, static_cast<UINT>(WM_KEYDOWN));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, SdlMessageBoxCloses,
                         ::testing::Values(CloseCase{"Escape", 0}, CloseCase{"ClickOnOk", 1},
                                           CloseCase{"ClickOnTheCloseButton", 2}, CloseCase{"Space", 3}),
                         testing::CaseName());

class SdlMessageBoxScripted : public SdlDriver {
 protected:
  void SetUp() override {
    script_ = "at 1500 answer ok\n";
    SdlDriver::SetUp();
  }
};

TEST_F(SdlMessageBoxScripted, TheScriptsAnswerClosesItWhenItFallsDue) {
  static int frames = 0;
  frames = 0;
  platform::WatchMessageBoxes([](const platform::MessageBoxPicture&) { ++frames; });
  uint64_t openedUs = platform::CurrentDriver().Microseconds();
  EXPECT_EQ(MessageBoxA(window_, "Text", "Caption", MB_OK), IDOK);
  // Opened before its time (unless the machine was slow to start the test), the box
  // waited for the answer, repainting meanwhile.
  if (openedUs < 1300000u) {
    EXPECT_GE(frames, 2);
  }
  EXPECT_GE(platform::CurrentDriver().Microseconds(), 1500000u);
}

TEST_F(SdlMessageBox, LongTextIsWrappedToFitTheDisplay) {
  static size_t lines = 0;
  static platform::BoxRect frame;
  platform::WatchMessageBoxes([](const platform::MessageBoxPicture& box) {
    lines = box.LineCount();
    frame = box.Frame();
    Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  });
  std::string text;
  for (int i = 0; i < 60; ++i) text += "word ";
  text += "\r\nlast";
  EXPECT_EQ(MessageBoxA(window_, text.c_str(), "Caption", MB_ICONERROR), IDOK);
  EXPECT_GE(lines, 3u);
  EXPECT_GE(frame.left, 0);
  EXPECT_LE(frame.right, 640);
}


// ---- Displays ----

struct DisplayDrivers {
  std::vector<GUID> guids;
  std::vector<std::string> descriptions;
};

BOOL CALLBACK RecordDisplayDriver(GUID* guid, LPSTR description, LPSTR, LPVOID context) {
  auto* drivers = static_cast<DisplayDrivers*>(context);
  if (guid != nullptr) {  // the primary driver has none
    drivers->guids.push_back(*guid);
    drivers->descriptions.push_back(description);
  }
  return TRUE;
}

SDL_Window* GameWindow() {
  for (Uint32 id = 1; id < 16; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// SDL's off-screen video has one display: its driver opens and puts the window there, and
// a driver for a display beyond those SDL sees is refused.
TEST_F(SdlDriver, EachDisplaySdlSeesHasADriverThatTakesIt) {
  UntrackedAllocations untracked;
  DisplayDrivers drivers;
  ASSERT_EQ(DirectDrawEnumerateA(RecordDisplayDriver, &drivers), DD_OK);
  const int displays = SDL_GetNumVideoDisplays();
  ASSERT_GE(displays, 1);
  ASSERT_EQ(drivers.guids.size(), static_cast<size_t>(displays));
  for (int i = 0; i < displays; ++i) {
    const char* name = SDL_GetDisplayName(i);
    if (name != nullptr && *name != '\0') {
      EXPECT_EQ(drivers.descriptions[static_cast<size_t>(i)], name);
    } else {
      EXPECT_FALSE(drivers.descriptions[static_cast<size_t>(i)].empty());
    }
    LPDIRECTDRAW chosen = nullptr;
    ASSERT_EQ(DirectDrawCreate(&drivers.guids[static_cast<size_t>(i)], &chosen, nullptr), DD_OK) << i;
    chosen->Release();
    ASSERT_NE(GameWindow(), nullptr);
    EXPECT_EQ(SDL_GetWindowDisplayIndex(GameWindow()), i);
  }
  GUID beyond = platform::ddraw::DisplayDriverGuid(displays);
  LPDIRECTDRAW none = nullptr;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DirectDrawCreate(&beyond, &none, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(none, nullptr);
}

// ---- Dialogs ----

// Fills list 1000 with three lines; OK ends with the selection + 10 (none selected: the
// dialog stays open), Cancel with 0, WM_CLOSE with 5.
INT_PTR CALLBACK ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* line : {"Primary Display Driver", "Second display", ""}) {
      SendDlgItemMessageA(dialog, 1000, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    auto selection = static_cast<int>(SendDlgItemMessageA(dialog, 1000, LB_GETCURSEL, 0, 0));
    if (selection >= 0) EndDialog(dialog, selection + 10);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 5);
    return TRUE;
  }
  return FALSE;
}

LPCDLGTEMPLATEA ChooserTemplate() {
  HMODULE library = platform::RegisterResourceLibrary("SdlDialogs.dll");
  platform::RegisterModuleResource(library, RT_DIALOG, "CHOOSER", testing::BuildTemplate(testing::ChooserPlan(true)));
  HRSRC found = FindResourceA(library, "CHOOSER", RT_DIALOG);
  return static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(library, found)));
}

void PushClick(Uint32 type, int x, int y, Uint8 clicks) {
  SDL_Event event{};
  event.type = type;
  event.button.type = type;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = clicks;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

// The middle of line `line` of the dialog's list, on the display.
void LinePoint(platform::ModalDialog& dialog, const platform::DialogPicture& picture, int line, int& x, int& y) {
  platform::DialogView view = dialog.View();
  const platform::DialogControlView& list = view.controls[0];
  x = picture.ClientLeft() + (list.rect.left + list.rect.right) / 2;
  y = picture.ClientTop() + list.rect.top + platform::kListBoxEdge + list.lineHeight * line + list.lineHeight / 2;
}

class SdlDialog : public SdlDriver {
 protected:
  void TearDown() override {
    platform::WatchDialogs(nullptr);
    SdlDriver::TearDown();
  }
};

TEST_F(SdlDialog, IsDrawnOverThePageAndADoubleClickOnALineChoosesIt) {
  static std::vector<uint32_t> shown;
  static platform::BoxRect frame;
  static int frames = 0;
  frames = 0;
  shown.clear();
  platform::WatchDialogs([](platform::ModalDialog& dialog, const platform::DialogPicture& picture) {
    ++frames;
    if (frames == 2) {
      shown = Shown();
      frame = picture.Window().frame;
      int x = 0, y = 0;
      LinePoint(dialog, picture, 1, x, y);
      PushClick(SDL_MOUSEBUTTONDOWN, x, y, 1);
      PushClick(SDL_MOUSEBUTTONUP, x, y, 1);
      PushClick(SDL_MOUSEBUTTONDOWN, x, y, 2);
      PushClick(SDL_MOUSEBUTTONUP, x, y, 2);
    }
    if (frames > 300) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, ChooserTemplate(), window_, ChooserProc, 0), 11);
  ASSERT_EQ(shown.size(), 640u * 480u);
  // Centred over the page, which shows unchanged around it.
  EXPECT_GT(frame.left, 0);
  EXPECT_LE(std::abs(frame.left + frame.right - 640), 1);
  for (int x : {0, 8, frame.left - 1, frame.right, 639}) {
    EXPECT_EQ(shown[static_cast<size_t>(frame.top + 30) * 640 + x] | 0xFF000000u, Stripe(x)) << x;
  }
  // The caption in white on the bar, the list's white well with black text, the face.
  platform::BoxRect bar{frame.left + 3, frame.top + 3, frame.right - 24, frame.top + 21};
  EXPECT_GT(CountIn(shown, bar, 0xFFFFFFFF), 20);
  platform::BoxRect client{frame.left + 3, frame.top + 22, frame.right - 3, frame.bottom - 3};
  EXPECT_GT(CountIn(shown, client, 0xFFFFFFFF), 5000) << "the list's well";
  EXPECT_GT(CountIn(shown, client, 0xFF000000), 300) << "the lines and the buttons' labels";
  EXPECT_GT(CountIn(shown, client, 0xFFC0C0C0), 3000) << "the dialog's face";
}

// The procedure's message box (OK with nothing selected) shows over the dialog, and the
// dialog goes on after it.
TEST_F(SdlDialog, AMessageBoxFromTheProcedureShowsOverTheDialog) {
  static platform::BoxRect dialogFrame;
  static uint32_t besideTheBox = 0;
  static int boxFrames = 0, dialogFrames = 0;
  boxFrames = dialogFrames = 0;
  platform::WatchDialogs([](platform::ModalDialog&, const platform::DialogPicture& picture) {
    dialogFrame = picture.Window().frame;
    ++dialogFrames;
    if (dialogFrames == 2) Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);  // OK, no line
    if (dialogFrames == 4) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    if (dialogFrames > 300) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  });
  platform::WatchMessageBoxes([](const platform::MessageBoxPicture& box) {
    if (++boxFrames == 2) {
      // The dialog's face, left of the box, inside the dialog's frame.
      int x = dialogFrame.left + 4, y = (box.Frame().top + box.Frame().bottom) / 2;
      if (x < box.Frame().left) besideTheBox = box.Pixels()[static_cast<size_t>(y) * 640 + x];
      Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    }
  });
  struct BoxOnOk {
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        MessageBoxA(dialog, "Choose a line", "Error", MB_ICONINFORMATION);
        return TRUE;
      }
      return ChooserProc(dialog, message, wParam, lParam);
    }
  };
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, ChooserTemplate(), window_, BoxOnOk::Proc, 0), 0);
  EXPECT_GE(boxFrames, 2);
  EXPECT_GE(dialogFrames, 4) << "the dialog went on after the box";
  EXPECT_LE(dialogFrames, 300);
  EXPECT_EQ(besideTheBox, 0xFFC0C0C0u);
}

// A dialog opened from a dialog's procedure shows over it, and the one beneath stays on
// the display around it.
INT_PTR CALLBACK AskProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK AskOnOkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    HMODULE library = platform::RegisterResourceLibrary("SdlDialogs.dll");
    platform::RegisterModuleResource(library, RT_DIALOG, "ASK", testing::BuildTemplate(testing::AskPlan()));
    auto ask = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(library, FindResourceA(library, "ASK", RT_DIALOG))));
    EndDialog(dialog, 30 + DialogBoxIndirectParamA(nullptr, ask, dialog, AskProc, 0));
    return TRUE;
  }
  return ChooserProc(dialog, message, wParam, lParam);
}

TEST_F(SdlDialog, ADialogFromTheProcedureShowsOverTheDialogThatOpenedIt) {
  static platform::BoxRect outer, inner;
  static std::vector<uint32_t> shown;
  static int outerFrames = 0, innerFrames = 0;
  outerFrames = innerFrames = 0;
  shown.clear();
  platform::WatchDialogs([](platform::ModalDialog& dialog, const platform::DialogPicture& picture) {
    if (dialog.Name() == "ASK") {
      if (++innerFrames == 2) {
        inner = picture.Window().frame;
        shown = Shown();
        Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
      }
    } else {
      outer = picture.Window().frame;
      if (++outerFrames == 2) Push(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    }
    if (outerFrames + innerFrames > 300) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, ChooserTemplate(), window_, AskOnOkProc, 0), 31);
  ASSERT_EQ(shown.size(), 640u * 480u);
  ASSERT_GT(inner.left, outer.left);
  ASSERT_LT(inner.bottom, outer.bottom);
  // The dialog beneath: its face and caption bar around the one over it.
  int faceAround = 0;
  for (int y = outer.top; y < outer.bottom; ++y) {
    for (int x = outer.left; x < outer.right; ++x) {
      if (!platform::BoxRect{inner.left, inner.top, inner.right, inner.bottom}.Contains(x, y)) {
        faceAround += shown[static_cast<size_t>(y) * 640 + x] == 0xFFC0C0C0u;
      }
    }
  }
  EXPECT_GT(faceAround, 3000) << "the dialog beneath";
  EXPECT_GT(CountIn(shown, platform::BoxRect{outer.left + 3, outer.top + 3, outer.right - 24, outer.top + 21}, 0xFFFFFFFF),
            20)
      << "the caption beneath";
  EXPECT_GT(CountIn(shown, platform::BoxRect{inner.left + 3, inner.top + 3, inner.right - 24, inner.top + 21}, 0xFFFFFFFF),
            10)
      << "the caption over it";
}

struct DialogInputCase {
  const char* name;
  std::vector<SDL_Keycode> keys;
  int clickOn;  // -1 none, -2 the close button, else the control clicked (0 list line 0, 1 OK, 2 Cancel)
  INT_PTR result;
};

class SdlDialogInput : public SdlDialog, public ::testing::WithParamInterface<DialogInputCase> {};

TEST_P(SdlDialogInput, EndsTheDialogAsAPlayerWould) {
  static const DialogInputCase* c = nullptr;
  static int frames = 0;
  c = &GetParam();
  frames = 0;
  platform::WatchDialogs([](platform::ModalDialog& dialog, const platform::DialogPicture& picture) {
    if (++frames != 2) {
      if (frames > 300) Push(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
      return;
    }
    // A click on a line comes before the keys; any other click after them.
    auto pushKeys = [] {
      for (SDL_Keycode code : c->keys) {
        SDL_Scancode scancode = SDL_GetScancodeFromKey(code);
        Push(SDL_KEYDOWN, code, scancode, KMOD_NONE);
        Push(SDL_KEYUP, code, scancode, KMOD_NONE);
      }
    };
    if (c->clickOn != 0) pushKeys();
    if (c->clickOn == 0) {
      int x = 0, y = 0;
      LinePoint(dialog, picture, 0, x, y);
      PushClick(SDL_MOUSEBUTTONDOWN, x, y, 1);
      PushClick(SDL_MOUSEBUTTONUP, x, y, 1);
    } else if (c->clickOn > 0) {
      platform::DialogRect r = dialog.View().controls[static_cast<size_t>(c->clickOn)].rect;
      int x = picture.ClientLeft() + (r.left + r.right) / 2, y = picture.ClientTop() + (r.top + r.bottom) / 2;
      PushClick(SDL_MOUSEBUTTONDOWN, x, y, 1);
      PushClick(SDL_MOUSEBUTTONUP, x, y, 1);
    } else if (c->clickOn == -2) {
      const platform::BoxRect& r = picture.Window().closeButton;
      PushClick(SDL_MOUSEBUTTONDOWN, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
      PushClick(SDL_MOUSEBUTTONUP, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 1);
    }
    if (c->clickOn == 0) pushKeys();
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, ChooserTemplate(), window_, ChooserProc, 0), c->result);
  EXPECT_LE(frames, 300) << "the dialog did not end by the input";
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlDialogInput,
    ::testing::Values(DialogInputCase{"DownDownEnter", {SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, -1, 11},
                      DialogInputCase{"EndEnter", {SDLK_END, SDLK_RETURN}, -1, 12},
                      DialogInputCase{"EndHomeEnter", {SDLK_END, SDLK_HOME, SDLK_RETURN}, -1, 10},
                      // Enter with nothing selected keeps the dialog open; Escape cancels.
                      DialogInputCase{"EnterThenEscape", {SDLK_RETURN, SDLK_ESCAPE}, -1, 0},
                      DialogInputCase{"ClickALineThenEnter", {SDLK_RETURN}, 0, 10},
                      DialogInputCase{"ClickCancel", {}, 2, 0},
                      DialogInputCase{"DownThenClickOk", {SDLK_DOWN}, 1, 10},
                      DialogInputCase{"TheCloseButton", {}, -2, 5},
                      // Tab from the list to OK, Space presses it (with line 0 chosen by Down).
                      DialogInputCase{"TabToOkAndSpace", {SDLK_DOWN, SDLK_TAB, SDLK_SPACE}, -1, 10}),
    testing::CaseName());

}  // namespace
}  // namespace lockstep
