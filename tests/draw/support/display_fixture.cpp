#include "draw/support/display_fixture.h"

#include <cstring>

#include "draw/graphics.h"

namespace draw_test {

namespace {

LPDIRECTDRAWSURFACE MakePrimary(LPDIRECTDRAW ddraw) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  LPDIRECTDRAWSURFACE primary = nullptr;
  if (FAILED(ddraw->CreateSurface(&desc, &primary, nullptr))) return nullptr;
  return primary;
}

LPDIRECTDRAWCLIPPER MakeClipper(LPDIRECTDRAW ddraw) {
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  if (FAILED(ddraw->CreateClipper(0, &clipper, nullptr))) return nullptr;
  const RECT area{0, 0, 640, 480};
  RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, sizeof(RECT), area};
  alignas(RGNDATA) unsigned char region[sizeof header + sizeof area];
  std::memcpy(region, &header, sizeof header);
  std::memcpy(region + sizeof header, &area, sizeof area);
  clipper->SetClipList(reinterpret_cast<LPRGNDATA>(region), 0);
  return clipper;
}

}  // namespace

Picture Read(LPDIRECTDRAWSURFACE surface) {
  Picture picture;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (surface == nullptr || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "cannot read the surface";
    return picture;
  }
  picture.width = static_cast<int>(desc.dwWidth);
  picture.height = static_cast<int>(desc.dwHeight);
  const auto* rows = static_cast<const uint8_t*>(desc.lpSurface);
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t* row = rows + static_cast<ptrdiff_t>(y) * desc.lPitch;
    picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
  }
  surface->Unlock(desc.lpSurface);
  return picture;
}

void Paint(LPDIRECTDRAWSURFACE surface, const std::function<uint8_t(int, int)>& value) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (surface == nullptr || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) {
    ADD_FAILURE() << "cannot paint the surface";
    return;
  }
  auto* rows = static_cast<uint8_t*>(desc.lpSurface);
  for (DWORD y = 0; y < desc.dwHeight; ++y) {
    for (DWORD x = 0; x < desc.dwWidth; ++x) {
      rows[static_cast<ptrdiff_t>(y) * desc.lPitch + x] =
          value(static_cast<int>(x), static_cast<int>(y));
    }
  }
  surface->Unlock(desc.lpSurface);
}

void DisplayFixture::SetUp() {
  HeadlessPlatform::SetUp();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "DrawTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  window_ = CreateWindowExA(0, "DrawTest", nullptr, WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(window_, nullptr);

  DisplayState& display = graphics.display;
  display = DisplayState();
  ASSERT_EQ(DirectDrawCreate(nullptr, &display.ddraw, nullptr), DD_OK);
  ASSERT_EQ(display.ddraw->SetCooperativeLevel(
                window_, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE | DDSCL_ALLOWMODEX),
            DD_OK);
  ASSERT_EQ(display.ddraw->SetDisplayMode(640, 480, 8), DD_OK);
  display.primary = MakePrimary(display.ddraw);
  ASSERT_NE(display.primary, nullptr);
  DDSCAPS caps{DDSCAPS_BACKBUFFER};
  ASSERT_EQ(display.primary->GetAttachedSurface(&caps, &display.backBuffer), DD_OK);
  display.clipper = MakeClipper(display.ddraw);
  ASSERT_NE(display.clipper, nullptr);
  display.primary->SetClipper(display.clipper);
  display.backBuffer->SetClipper(display.clipper);
  display.width = 640;
  display.height = 480;
  display.bytesPerPixel = 1;
}

void DisplayFixture::TearDown() {
  for (LPDIRECTDRAWSURFACE& slot : slots_) {
    if (slot != nullptr) slot->Release();
  }
  slots_.clear();
  if (graphics.display.ddraw != nullptr) graphics.display.ddraw->Release();
  graphics.display = DisplayState();
  if (window_ != nullptr) DestroyWindow(window_);
  HeadlessPlatform::TearDown();
}

LPDIRECTDRAWSURFACE& DisplayFixture::Slot() {
  slots_.push_back(nullptr);
  return slots_.back();
}

LPDIRECTDRAWSURFACE DisplayFixture::Made(int32_t width, int32_t height) {
  LPDIRECTDRAWSURFACE& slot = Slot();
  EXPECT_EQ(graphics.CreateSurface(&slot, width, height), 1);
  return slot;
}

}  // namespace draw_test
