// The real driver's pointer and window icon, on SDL's off-screen video.
#include <gtest/gtest.h>

#include <SDL.h>
#include <windows.h>

#include <cstdlib>

#include "platform/core/driver.h"
#include "platform/core/resources.h"
#include "platform/core/runtime.h"
#include "platform/drivers/sdl/sdl_pointer.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using platform::PointerImage;

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

PointerImage Corner() {
  PointerImage picture;
  picture.width = 3;
  picture.height = 2;
  picture.argb = {kBlack, kWhite, 0, kWhite, 0, kBlack};
  return picture;
}

uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
}

// Each pixel becomes a square of the display's scale, so the pointer keeps its size
// against the page; the hot spot's pixel stays at the top-left of its square.
TEST(SdlPointer, APictureGrowsByWholeStepsNearestNeighbour) {
  for (int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    SDL_Surface* surface = platform::MakePictureSurface(Corner(), scale);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, 3 * scale);
    EXPECT_EQ(surface->h, 2 * scale);
    EXPECT_EQ(surface->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    PointerImage corner = Corner();
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        ASSERT_EQ(PixelAt(surface, x, y), corner.argb[static_cast<size_t>(y / scale) * 3 + x / scale]) << x << "," << y;
      }
    }
    SDL_FreeSurface(surface);
  }
  PointerImage broken = Corner();
  broken.argb.pop_back();
  EXPECT_EQ(platform::MakePictureSurface(broken, 2), nullptr);
  EXPECT_EQ(platform::MakePictureSurface(Corner(), 0), nullptr);
}

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A window whose class carries a resource icon opens with it, and a resource cursor set
// by SetCursor is handed to SDL as the pointer.
void HandTheCursorToSdl() {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string folder = testing::MakeTempFolder();
  platform::Settings settings;
  settings.driver = "sdl";
  settings.windowed = true;
  settings.windowsDir = folder + "/Windows";
  std::string error;
  ASSERT_TRUE(platform::Startup(settings, error)) << error;

  HINSTANCE program = GetModuleHandleA(nullptr);
  PointerImage hand = Corner();
  ASSERT_TRUE(platform::RegisterCursorResource(program, 500, hand));
  ASSERT_TRUE(platform::RegisterIconResource(program, 501, hand));
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Quiet;
  windowClass.hInstance = program;
  windowClass.hIcon = LoadIconA(program, MAKEINTRESOURCEA(501));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = "PointerTest";
  ASSERT_NE(windowClass.hIcon, nullptr);
  ASSERT_TRUE(RegisterClassA(&windowClass));
  HWND window = CreateWindowExA(0, "PointerTest", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, program, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);

  // The off-screen video keeps no cursors, but it says so when asked for one: so the
  // driver did ask SDL for the resource cursor's picture.
  HCURSOR cursor = LoadCursorA(program, MAKEINTRESOURCEA(500));
  ASSERT_NE(cursor, nullptr);
  ShowCursor(TRUE);
  SDL_ClearError();
  SetCursor(cursor);
  EXPECT_STREQ(SDL_GetError(), "Cursors are not currently supported");
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SDL_ClearError();
  SetCursor(nullptr);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

  DestroyWindow(window);
  platform::Shutdown();
  ::unsetenv("SDL_VIDEODRIVER");
  testing::RemoveFolder(folder);
}

// In a process of its own, left without the exit scans: the off-screen video loads and
// unloads libraries whose allocations LeakSanitizer cannot name.
TEST(SdlPointer, TheResourceCursorIsHandedToSdlAndTheWindowOpensWithTheClassIcon) {
  EXPECT_EXIT(
      {
        HandTheCursorToSdl();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lockstep
