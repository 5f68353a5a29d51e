#include <gtest/gtest.h>

#include "shell/display_setup.h"

namespace {

// A surface that only reports a pixel format, and checks the record it is handed as
// DirectDraw does.
class FormatSurface final : public IDirectDrawSurface {
 public:
  FormatSurface(DWORD bitCount, DWORD red, DWORD green, DWORD blue, bool readable = true)
      : readable_(readable) {
    format_.dwSize = sizeof format_;
    format_.dwFlags = DDPF_RGB;
    format_.dwRGBBitCount = bitCount;
    format_.dwRBitMask = red;
    format_.dwGBitMask = green;
    format_.dwBBitMask = blue;
  }
  virtual ~FormatSurface() = default;

  HRESULT STDMETHODCALLTYPE GetPixelFormat(LPDDPIXELFORMAT format) override {
    if (!readable_) return DDERR_SURFACELOST;
    if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
    *format = format_;
    return DD_OK;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Blt(LPRECT, LPDIRECTDRAWSURFACE, LPRECT, DWORD, LPDDBLTFX) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE BltFast(DWORD, DWORD, LPDIRECTDRAWSURFACE, LPRECT, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Flip(LPDIRECTDRAWSURFACE, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAttachedSurface(LPDDSCAPS, LPDIRECTDRAWSURFACE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDDSCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipper(LPDIRECTDRAWCLIPPER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDC(HDC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPalette(LPDIRECTDRAWPALETTE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSurfaceDesc(LPDDSURFACEDESC) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsLost() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Lock(LPRECT, LPDDSURFACEDESC, DWORD, HANDLE) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Restore() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClipper(LPDIRECTDRAWCLIPPER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetColorKey(DWORD, LPDDCOLORKEY) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPalette(LPDIRECTDRAWPALETTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID) override { return E_NOTIMPL; }

 private:
  DDPIXELFORMAT format_{};
  bool readable_;
};

struct Component {
  uint32_t mask;
  int32_t shift;
};

struct FormatCase {
  const char* name;
  DWORD bitCount, red, green, blue;
  Component wantRed, wantGreen, wantBlue;
};

TEST(ReadPixelFormat, MasksMoveDownToBitZeroWithTheirPositions) {
  const FormatCase cases[] = {
      {"16-bit 5-6-5", 16, 0xF800, 0x07E0, 0x001F, {0x1F, 11}, {0x3F, 5}, {0x1F, 0}},
      {"16-bit reporting no masks", 16, 0, 0, 0, {0x1F, 11}, {0x3F, 5}, {0x1F, 0}},
      {"15-bit 5-5-5", 16, 0x7C00, 0x03E0, 0x001F, {0x1F, 10}, {0x1F, 5}, {0x1F, 0}},
      {"32-bit", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, {0xFF, 16}, {0xFF, 8}, {0xFF, 0}},
      {"32-bit reporting no masks", 32, 0, 0, 0, {0xFF, 0}, {0xFF, 8}, {0xFF, 16}},
      {"palettised 8-bit", 8, 0, 0, 0, {0xFF, 0}, {0xFF, 8}, {0xFF, 16}},
      {"16-bit missing only green", 16, 0x7C00, 0, 0x001F, {0x1F, 10}, {0x3F, 5}, {0x1F, 0}},
  };
  for (const FormatCase& c : cases) {
    DisplayState display;
    display.redShift = display.greenShift = display.blueShift = 99;  // replaced, not added to
    FormatSurface surface(c.bitCount, c.red, c.green, c.blue);
    ASSERT_EQ(ReadPixelFormat(display, &surface), 1) << c.name;
    EXPECT_EQ(display.redMask, c.wantRed.mask) << c.name;
    EXPECT_EQ(display.redShift, c.wantRed.shift) << c.name;
    EXPECT_EQ(display.greenMask, c.wantGreen.mask) << c.name;
    EXPECT_EQ(display.greenShift, c.wantGreen.shift) << c.name;
    EXPECT_EQ(display.blueMask, c.wantBlue.mask) << c.name;
    EXPECT_EQ(display.blueShift, c.wantBlue.shift) << c.name;
  }
}

TEST(ReadPixelFormat, UnreadableFormatChangesNothing) {
  DisplayState display;
  display.redMask = 1;
  display.greenShift = 2;
  FormatSurface surface(16, 0xF800, 0x07E0, 0x001F, false);
  EXPECT_EQ(ReadPixelFormat(display, &surface), 0);
  EXPECT_EQ(ReadPixelFormat(display, nullptr), 0);
  EXPECT_EQ(display.redMask, 1u);
  EXPECT_EQ(display.greenShift, 2);
  EXPECT_EQ(display.blueMask, 0u);
}

}  // namespace
