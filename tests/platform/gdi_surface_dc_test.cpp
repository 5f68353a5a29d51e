// GetDC and ReleaseDC of DirectDraw surfaces: GDI draws into the surface's pixels with
// the palette in force, one context per surface at a time.
#include <windows.h>
#include <ddraw.h>

#include <vector>

#include "support/headless_platform.h"

namespace lockstep {
namespace {

class GdiSurfaceDc : public testing::HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "GdiSurfaceDc";
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    window_ = CreateWindowExA(0, "GdiSurfaceDc", nullptr, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &ddraw_, nullptr), DD_OK);
    ASSERT_EQ(ddraw_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(ddraw_->SetDisplayMode(640, 480, 8), DD_OK);
  }
  void TearDown() override {
    ReleaseAll();
    if (ddraw_) ddraw_->Release();
    if (window_) DestroyWindow(window_);
    HeadlessPlatform::TearDown();
  }

  // Surfaces first: they hold references to the palettes.
  void ReleaseAll() {
    for (LPDIRECTDRAWSURFACE surface : surfaces_) surface->Release();
    for (LPDIRECTDRAWPALETTE palette : palettes_) palette->Release();
    surfaces_.clear();
    palettes_.clear();
  }

  LPDIRECTDRAWSURFACE Surface(int width, int height) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    LPDIRECTDRAWSURFACE surface = nullptr;
    EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    if (surface) surfaces_.push_back(surface);
    return surface;
  }

  // A palette that is black but for one colour at one index.
  LPDIRECTDRAWPALETTE PaletteWith(int index, BYTE red, BYTE green, BYTE blue) {
    PALETTEENTRY entries[256] = {};
    entries[index] = PALETTEENTRY{red, green, blue, 0};
    LPDIRECTDRAWPALETTE palette = nullptr;
    EXPECT_EQ(ddraw_->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    if (palette) palettes_.push_back(palette);
    return palette;
  }

  static uint8_t PixelAt(LPDIRECTDRAWSURFACE surface, int x, int y) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0xEE;
    uint8_t value = static_cast<const uint8_t*>(desc.lpSurface)[static_cast<ptrdiff_t>(y) * desc.lPitch + x];
    surface->Unlock(desc.lpSurface);
    return value;
  }

  static int Count(LPDIRECTDRAWSURFACE surface, int width, int height, uint8_t value) {
    int count = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) count += PixelAt(surface, x, y) == value;
    }
    return count;
  }

  HWND window_ = nullptr;
  LPDIRECTDRAW ddraw_ = nullptr;
  std::vector<LPDIRECTDRAWSURFACE> surfaces_;
  std::vector<LPDIRECTDRAWPALETTE> palettes_;
};

TEST_F(GdiSurfaceDc, OneContextAtATime) {
  LPDIRECTDRAWSURFACE surface = Surface(16, 16), other = Surface(16, 16);
  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  ASSERT_NE(dc, nullptr);
  HDC second = nullptr;
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
  HDC otherDc = nullptr;
  ASSERT_EQ(other->GetDC(&otherDc), DD_OK) << "another surface has a context of its own";
  EXPECT_NE(otherDc, dc);
  EXPECT_EQ(surface->ReleaseDC(otherDc), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(surface->ReleaseDC(dc), DDERR_NODC);
  EXPECT_EQ(other->ReleaseDC(otherDc), DD_OK);
  ASSERT_EQ(surface->GetDC(&dc), DD_OK) << "released, it can be had again";
  EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
}

TEST_F(GdiSurfaceDc, TextIsMatchedToTheSurfacesOwnPaletteElseTheDisplays) {
  LPDIRECTDRAWSURFACE primary = nullptr;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  ASSERT_EQ(ddraw_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  surfaces_.push_back(primary);
  ASSERT_EQ(primary->SetPalette(PaletteWith(9, 255, 0, 0)), DD_OK);

  LPDIRECTDRAWSURFACE plain = Surface(60, 30), own = Surface(60, 30);
  ASSERT_EQ(own->SetPalette(PaletteWith(5, 255, 0, 0)), DD_OK);
  HFONT font = CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, FF_ROMAN, "MS Gothic");
  ASSERT_NE(font, nullptr);
  for (auto [surface, index] : {std::pair{plain, 9}, {own, 5}}) {
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(250, 10, 10));
    EXPECT_TRUE(TextOutA(dc, 2, 2, "AB", 2));
    EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
    int inked = Count(surface, 60, 30, static_cast<uint8_t>(index));
    EXPECT_GT(inked, 20) << "palette index " << index;
    EXPECT_EQ(inked + Count(surface, 60, 30, 0), 60 * 30);
  }
  EXPECT_TRUE(DeleteObject(font)) << "released contexts let go of their font";
}

TEST_F(GdiSurfaceDc, AContextLeftOutEndsWithThePlatform) {
  LPDIRECTDRAWSURFACE surface = Surface(8, 8);
  HDC dc = nullptr;
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  ReleaseAll();
  ddraw_->Release();
  ddraw_ = nullptr;
  DestroyWindow(window_);
  window_ = nullptr;
  Restart(options_);
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), 0) << "the context is gone";
}

}  // namespace
}  // namespace lockstep
