// The display as the game sets it up and shows it: cooperative levels, the mode, the
// flipping chain, the visible page with its palette, the gamma control and the faults.
#include "ddraw_fixture.h"

#include <string>

#include "platform/core/driver.h"
#include "platform/core/page.h"
#include "platform/core/runtime.h"

namespace lockstep::testing {
namespace {

using platform::Fault;

constexpr DWORD kFullScreen = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX;

using DisplayTest = DirectDrawTest;

TEST_F(DisplayTest, CooperativeLevelsWantAWindowForExclusiveModeAndOneKindOnly) {
  HWND window = MakeWindow();
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT expected;
  };
  const Case cases[] = {
      {nullptr, kFullScreen, DDERR_INVALIDPARAMS},            // exclusive needs a window
      {reinterpret_cast<HWND>(0x1234), kFullScreen, DDERR_INVALIDPARAMS},  // and a live one
      {window, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},         // exclusive only full screen
      {window, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},        // and full screen only exclusive
      {window, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
      {window, 0, DDERR_INVALIDPARAMS},
      {window, DDSCL_NORMAL, DD_OK},
      {nullptr, DDSCL_NORMAL, DD_OK},
      {window, kFullScreen, DD_OK},
  };
  for (const Case& c : cases) EXPECT_EQ(ddraw_->SetCooperativeLevel(c.window, c.flags), c.expected) << c.flags;

  // One DirectDraw object holds the display at a time.
  LPDIRECTDRAW other = nullptr;
  ASSERT_EQ(DirectDrawCreate(nullptr, &other, nullptr), DD_OK);
  EXPECT_EQ(other->SetCooperativeLevel(window, kFullScreen), DDERR_EXCLUSIVEMODEALREADYSET);
  EXPECT_EQ(other->SetDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(ddraw_->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(other->SetCooperativeLevel(window, kFullScreen), DD_OK);
  other->Release();
}

TEST_F(DisplayTest, OnlyEightBitModesAreSetAndTheDisplayFollows) {
  HWND window = MakeWindow();
  EXPECT_EQ(ddraw_->SetDisplayMode(640, 480, 8), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(ddraw_->SetCooperativeLevel(window, kFullScreen), DD_OK);
  for (DWORD depth : {1u, 4u, 15u, 16u, 24u, 32u}) {
    EXPECT_EQ(ddraw_->SetDisplayMode(640, 480, depth), DDERR_INVALIDMODE) << depth << " bits";
  }
  EXPECT_EQ(ddraw_->SetDisplayMode(0, 480, 8), DDERR_INVALIDMODE);
  ASSERT_EQ(ddraw_->SetDisplayMode(800, 600, 8), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  DDSURFACEDESC mode = EmptyDesc();
  ASSERT_EQ(ddraw_->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 800u);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 8u);
  EXPECT_EQ(mode.dwRefreshRate, 60u);
  DWORD frequency = 0;
  ASSERT_EQ(ddraw_->GetMonitorFrequency(&frequency), DD_OK);
  EXPECT_EQ(frequency, 60u);
  ASSERT_EQ(ddraw_->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
}

TEST_F(DisplayTest, FlipShowsTheBackBuffersMemoryAndGivesItTheOldFront) {
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE back = nullptr;
  GoFullScreen(&primary, &back);
  ASSERT_NE(back, nullptr);
  DDSURFACEDESC desc = EmptyDesc();
  ASSERT_EQ(primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  void* frontMemory = desc.lpSurface;
  primary->Unlock(nullptr);
  ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  void* backMemory = desc.lpSurface;
  back->Unlock(nullptr);
  ASSERT_EQ(FillRect(primary, nullptr, 3), DD_OK);
  ASSERT_EQ(FillRect(back, nullptr, 7), DD_OK);

  platform::VisiblePage page;
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.pixels, frontMemory);
  const uint64_t refreshes = platform::CurrentDriver().RefreshCount();
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(platform::CurrentDriver().RefreshCount(), refreshes + 1) << "Flip waits for the refresh";
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.pixels, backMemory);
  EXPECT_EQ(page.pixels[640 * 240 + 320], 7);
  EXPECT_EQ(ReadPicture(back).At(10, 10), 3) << "the back buffer now holds the old front";
  EXPECT_EQ(ReadPicture(primary).At(10, 10), 7);

  // Flipping needs a flipping primary, and no lock on either page.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  back->Unlock(nullptr);
  LPDIRECTDRAWSURFACE plain = MakeSurface(8, 8);
  EXPECT_EQ(plain->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  EXPECT_EQ(primary->Flip(plain, DDFLIP_WAIT), DDERR_INVALIDPARAMS);
  plain->Release();
}

TEST_F(DisplayTest, FlipToGdiSurfaceShowsTheOriginalPageAgain) {
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE back = nullptr;
  GoFullScreen(&primary, &back);
  platform::VisiblePage page;
  ASSERT_TRUE(platform::GetVisiblePage(page));
  const uint8_t* gdiPage = page.pixels;
  for (int flips = 0; flips < 3; ++flips) {
    for (int i = 0; i < flips; ++i) ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(ddraw_->FlipToGDISurface(), DD_OK);
    ASSERT_TRUE(platform::GetVisiblePage(page));
    EXPECT_EQ(page.pixels, gdiPage) << "after " << flips << " flips";
    LPDIRECTDRAWSURFACE gdi = nullptr;
    ASSERT_EQ(ddraw_->GetGDISurface(&gdi), DD_OK);
    EXPECT_EQ(gdi, primary);
    gdi->Release();
  }
}

TEST_F(DisplayTest, TheVisiblePageHasTheDisplayPaletteOrAGreyRamp) {
  platform::VisiblePage page;
  EXPECT_FALSE(platform::GetVisiblePage(page)) << "no primary, no page";
  DDSURFACEDESC desc = EmptyDesc();
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  LPDIRECTDRAWSURFACE primary = nullptr;
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.width, 640);
  EXPECT_EQ(page.height, 480);
  EXPECT_EQ(page.palette[77].r, 77);
  EXPECT_EQ(page.palette[77].b, 77);

  PALETTEENTRY entries[256] = {};
  entries[255] = PALETTEENTRY{250, 128, 3, 0};
  LPDIRECTDRAWPALETTE palette = nullptr;
  ASSERT_EQ(ddraw_->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(primary->SetPalette(palette), DD_OK);
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.palette[255].r, 250);
  EXPECT_EQ(page.palette[255].g, 128);
  // Changing the entries changes what the player sees.
  PALETTEENTRY changed{1, 2, 3, 0};
  ASSERT_EQ(palette->SetEntries(0, 255, 1, &changed), DD_OK);
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.palette[255].r, 1);
  ASSERT_EQ(primary->SetPalette(nullptr), DD_OK);
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.palette[255].r, 255);
  palette->Release();
  primary->Release();
  EXPECT_FALSE(platform::GetVisiblePage(page));
}

TEST_F(DisplayTest, ThePrimaryOffersAGammaRampThatTheScreenFollows) {
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE back = nullptr;
  GoFullScreen(&primary, &back);
  void* object = nullptr;
  ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, &object), S_OK);
  auto* gamma = static_cast<LPDIRECTDRAWGAMMACONTROL>(object);
  DDGAMMARAMP ramp{};
  ASSERT_EQ(gamma->GetGammaRamp(0, &ramp), DD_OK);
  EXPECT_EQ(ramp.red[255], 65535);
  EXPECT_EQ(ramp.green[128], 128 * 257);
  for (int i = 0; i < 256; ++i) ramp.red[i] = static_cast<WORD>((255 - i) * 257);  // red upside down
  ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);
  platform::VisiblePage page;
  ASSERT_TRUE(platform::GetVisiblePage(page));
  EXPECT_EQ(page.palette[10].r, 245);
  EXPECT_EQ(page.palette[10].g, 10);
  EXPECT_EQ(gamma->SetGammaRamp(0, nullptr), DDERR_INVALIDPARAMS);
  gamma->Release();

  // Only the display has one.
  LPDIRECTDRAWSURFACE plain = MakeSurface(8, 8);
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain->QueryInterface(IID_IDirectDrawGammaControl, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  plain->Release();
}

class NoGammaTest : public DirectDrawTest {
 protected:
  NoGammaTest() { options_ = WithFaults(static_cast<uint32_t>(Fault::NoGamma)); }
};

TEST_F(NoGammaTest, ThePrimaryOffersNoGammaControl) {
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE back = nullptr;
  GoFullScreen(&primary, &back);
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(primary->QueryInterface(IID_IDirectDrawGammaControl, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(primary->QueryInterface(IID_IDirectDrawSurface, &object), S_OK);
  EXPECT_EQ(object, primary);
  primary->Release();
}

class DisplayModeFaultTest : public DirectDrawTest {
 protected:
  DisplayModeFaultTest() { options_ = WithFaults(static_cast<uint32_t>(Fault::DisplayMode)); }
};

TEST_F(DisplayModeFaultTest, TheModeIsRefusedWithAReason) {
  HWND window = MakeWindow();
  ASSERT_EQ(ddraw_->SetCooperativeLevel(window, kFullScreen), DD_OK);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ddraw_->SetDisplayMode(640, 480, 8), DDERR_INVALIDMODE);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("SetDisplayMode"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

class DDrawCreateFaultTest : public HeadlessPlatform {
 protected:
  DDrawCreateFaultTest() { options_ = WithFaults(static_cast<uint32_t>(Fault::DDrawCreate)); }
};

TEST_F(DDrawCreateFaultTest, ThereIsNoDirectDrawAndTheReasonIsTold) {
  LPDIRECTDRAW ddraw = reinterpret_cast<LPDIRECTDRAW>(1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(DirectDrawCreate(nullptr, &ddraw, nullptr), DDERR_NODIRECTDRAWHW);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ddraw, nullptr);
  EXPECT_NE(said.find("DirectDrawCreate"), std::string::npos) << said;
}

TEST(DirectDrawWithoutPlatform, IsRefusedBeforeStartup) {
  LPDIRECTDRAW ddraw = reinterpret_cast<LPDIRECTDRAW>(1);
  EXPECT_EQ(DirectDrawCreate(nullptr, &ddraw, nullptr), DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(ddraw, nullptr);
  EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DisplayTest, WaitingForTheVerticalBlankWaitsOneRefresh) {
  const uint64_t refreshes = platform::CurrentDriver().RefreshCount();
  ASSERT_EQ(ddraw_->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
  EXPECT_EQ(platform::CurrentDriver().RefreshCount(), refreshes + 1);
  EXPECT_EQ(ddraw_->WaitForVerticalBlank(2, nullptr), DDERR_UNSUPPORTED);
}

}  // namespace
}  // namespace lockstep::testing
