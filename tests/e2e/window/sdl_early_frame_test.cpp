// The frames the real driver puts straight into the X window while SDL shows a window that
// takes the whole screen on a thread of its own: on an Xvfb server of the test's own (no
// window manager, so SDL waits its whole tenth of a second), with the window made and
// shown as the driver makes and shows it, read back from the X server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/drivers/sdl/sdl_early_frame.h"
#include "platform/drivers/sdl/sdl_shown_frame.h"
#include "support/case_name.h"
#include "support/xvfb.h"

// Xlib's names (DisplayWidth, Window) after the layer's own.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lockstep::testing {
namespace {

using platform::RowBand;
using platform::SdlEarlyFrame;
using platform::ShownFrame;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kWidth = 640, kHeight = 480;
// The display at 2x in the middle of the screen: 32 black rows above and below.
constexpr int kTop = (kScreenHeight - 2 * kHeight) / 2;

// A picture no wrong step, shift or channel order could pass: every pixel its own colour.
std::vector<uint32_t> Picture(uint32_t seed) {
  std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture[static_cast<size_t>(y) * kWidth + x] =
          0xFF000000u | ((static_cast<uint32_t>(x) * 7 + seed) & 0xFF) << 16 |
          ((static_cast<uint32_t>(y) * 5 + seed) & 0xFF) << 8 | ((static_cast<uint32_t>(x + y) + seed * 3) & 0xFF);
    }
  }
  return picture;
}

class SdlEarlyFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb_.Start(kScreenWidth, kScreenHeight)) << "no Xvfb";
    ::setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // As the driver makes a window for the whole screen: hidden, at the desktop's size.
    window_ = SDL_CreateWindow("Lockstep", 0, 0, kScreenWidth, kScreenHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    display_ = info.info.x11.display;
    xwindow_ = info.info.x11.window;
  }
  void TearDown() override {
    if (showing_.joinable()) showing_.join();
    early_.Close();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    xvfb_.Stop();
  }

  // SDL_ShowWindow on a thread of its own, as the driver shows it.
  void StartShowing() {
    shown_ = false;
    showing_ = std::thread([this] {
      SDL_ShowWindow(window_);
      shown_ = true;
    });
  }
  void FinishShowing() {
    if (showing_.joinable()) showing_.join();
  }

  // The window's pixels as the X server has them, 0x00RRGGBB.
  std::vector<uint32_t> Shown() {
    XSync(display_, False);
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display_, xwindow_, 0, 0, kScreenWidth, kScreenHeight, AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        pixels[static_cast<size_t>(y) * kScreenWidth + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // Where the shown pixels differ from the picture at 2x with black round it, for the
  // screen's rows first to last; "" when they do not.
  static std::string Differences(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& picture,
                                 int first = 0, int last = kScreenHeight - 1) {
    if (shown.size() != static_cast<size_t>(kScreenWidth) * kScreenHeight) return "nothing read back";
    int count = 0;
    std::string firstAt;
    for (int y = first; y <= last; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = y >= kTop && y < kTop + 2 * kHeight;
        const uint32_t wanted =
            inside ? picture[static_cast<size_t>((y - kTop) / 2) * kWidth + static_cast<size_t>(x / 2)] & 0xFFFFFFu : 0;
        const uint32_t got = shown[static_cast<size_t>(y) * kScreenWidth + x];
        if (got != wanted && count++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d, %d) is %06X, not %06X", x, y, got, wanted);
          firstAt = text;
        }
      }
    }
    return count ? std::to_string(count) + " pixels differ, first " + firstAt : "";
  }

  XvfbServer xvfb_;
  SDL_Window* window_ = nullptr;
  Display* display_ = nullptr;
  Window xwindow_ = 0;
  SdlEarlyFrame early_;
  std::thread showing_;
  std::atomic<bool> shown_{false};
};

// Nothing is drawn into a window that is not on the screen (it would be lost); once the
// X server has mapped it, while SDL still waits on its thread, the first frame is the
// whole display scaled 2x with black round it.
TEST_F(SdlEarlyFrameTest, TheWholeFrameOnceTheWindowIsOnTheScreen) {
  ASSERT_TRUE(early_.Open(window_));
  ShownFrame frame;
  const std::vector<uint32_t> picture = Picture(1);
  RowBand band = frame.Take(picture, kWidth, kHeight);
  EXPECT_FALSE(early_.Show(frame, band)) << "drawn into a window that is not mapped";

  StartShowing();
  bool drawn = false;
  ASSERT_TRUE(WaitFor(
      [&] {
        drawn = early_.Show(frame, band);
        return drawn || shown_;
      },
      20000, 1));
  FinishShowing();
  // However slow the machine, the window is on the screen now.
  if (!drawn) drawn = early_.Show(frame, band);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(Differences(Shown(), picture), "");
}

// After the whole frame, a band of changed rows is put alone: the rest of the window keeps
// what it showed (painted over here, so that a whole put would show).
TEST_F(SdlEarlyFrameTest, ABandOfNewRowsIsPutAlone) {
  ASSERT_TRUE(early_.Open(window_));
  StartShowing();
  FinishShowing();
  ShownFrame frame;
  std::vector<uint32_t> picture = Picture(2);
  ASSERT_TRUE(early_.Show(frame, frame.Take(picture, kWidth, kHeight)));
  ASSERT_EQ(Differences(Shown(), picture), "");

  GC white = XCreateGC(display_, xwindow_, 0, nullptr);
  XSetForeground(display_, white, 0xFFFFFF);
  XFillRectangle(display_, xwindow_, white, 0, 0, kScreenWidth, kScreenHeight);
  XFreeGC(display_, white);

  const std::vector<uint32_t> changed = Picture(3);
  std::copy(changed.begin() + 100 * kWidth, changed.begin() + 120 * kWidth, picture.begin() + 100 * kWidth);
  RowBand band = frame.Take(picture, kWidth, kHeight);
  ASSERT_EQ(band.first, 100);
  ASSERT_EQ(band.last, 119);
  ASSERT_TRUE(early_.Show(frame, band));
  const std::vector<uint32_t> shown = Shown();
  EXPECT_EQ(Differences(shown, picture, kTop + 200, kTop + 239), "");
  for (int y : {0, kTop + 199, kTop + 240, kScreenHeight - 1}) {
    for (int x : {0, kScreenWidth / 2, kScreenWidth - 1}) {
      EXPECT_EQ(shown[static_cast<size_t>(y) * kScreenWidth + x], 0xFFFFFFu) << "(" << x << ", " << y << ") drawn over";
    }
  }
}

// A frame as the last one puts nothing; a closed one draws nothing and says so.
TEST_F(SdlEarlyFrameTest, AnEmptyBandPutsNothingAndAClosedOneDrawsNothing) {
  ASSERT_TRUE(early_.Open(window_));
  StartShowing();
  FinishShowing();
  ShownFrame frame;
  const std::vector<uint32_t> picture = Picture(4);
  ASSERT_TRUE(early_.Show(frame, frame.Take(picture, kWidth, kHeight)));
  GC white = XCreateGC(display_, xwindow_, 0, nullptr);
  XSetForeground(display_, white, 0xFFFFFF);
  XFillRectangle(display_, xwindow_, white, 0, 0, kScreenWidth, kScreenHeight);
  XFreeGC(display_, white);

  EXPECT_TRUE(early_.Show(frame, frame.Take(picture, kWidth, kHeight)));
  early_.Close();
  EXPECT_FALSE(early_.Opened());
  EXPECT_FALSE(early_.Show(frame, RowBand{0, kHeight - 1}));
  const std::vector<uint32_t> shown = Shown();
  ASSERT_FALSE(shown.empty());
  int drawn = 0;
  for (uint32_t pixel : shown) drawn += pixel != 0xFFFFFFu;
  EXPECT_EQ(drawn, 0);
}

struct MaskCase {
  const char* name;
  uint32_t red, green, blue;
  bool taken;
  int redShift, greenShift, blueShift;
};

class ChannelShiftsTest : public ::testing::TestWithParam<MaskCase> {};

// The X visual's masks as the shifts the layer's scaling writes; anything but three
// separate 8-bit channels is refused (the driver then waits for SDL as before).
TEST_P(ChannelShiftsTest, EightBitChannelsOnly) {
  const MaskCase& c = GetParam();
  SDL_PixelFormat format{};
  ASSERT_EQ(platform::ChannelShifts(c.red, c.green, c.blue, format), c.taken);
  if (!c.taken) return;
  EXPECT_EQ(format.Rshift, c.redShift);
  EXPECT_EQ(format.Gshift, c.greenShift);
  EXPECT_EQ(format.Bshift, c.blueShift);
  EXPECT_EQ(format.BytesPerPixel, 4);
  EXPECT_EQ(format.Amask, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, ChannelShiftsTest,
    ::testing::Values(MaskCase{"RedGreenBlue", 0xFF0000, 0xFF00, 0xFF, true, 16, 8, 0},
                      MaskCase{"BlueGreenRed", 0xFF, 0xFF00, 0xFF0000, true, 0, 8, 16},
                      MaskCase{"HighBytes", 0xFF000000u, 0xFF0000, 0xFF00, true, 24, 16, 8},
                      MaskCase{"SixteenBits", 0xF800, 0x7E0, 0x1F, false, 0, 0, 0},
                      MaskCase{"TenBits", 0x3FF00000, 0xFFC00, 0x3FF, false, 0, 0, 0},
                      MaskCase{"Overlapping", 0xFF0000, 0xFF0000, 0xFF, false, 0, 0, 0},
                      MaskCase{"NoBlue", 0xFF0000, 0xFF00, 0, false, 0, 0, 0}),
    CaseName());

}  // namespace
}  // namespace lockstep::testing
