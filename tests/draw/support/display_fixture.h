// The draw tests' display: the headless platform brought up as the game brings it up (a
// full-screen 640 x 480 8-bit flipping pair and one clipper cut to the display), copied into
// Graphics as start-up does. Also pixel access for checking what was drawn.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "support/headless_platform.h"

namespace draw_test {

// A surface's pixels as 8-bit values, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Picture Read(LPDIRECTDRAWSURFACE surface);
// Sets every pixel to value(x, y).
void Paint(LPDIRECTDRAWSURFACE surface, const std::function<uint8_t(int, int)>& value);

class DisplayFixture : public lockstep::testing::HeadlessPlatform {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A surface made through Graphics and released after the test.
  LPDIRECTDRAWSURFACE Made(int32_t width, int32_t height);
  // Its slot, released after the test.
  LPDIRECTDRAWSURFACE& Slot();

 private:
  HWND window_ = nullptr;
  std::deque<LPDIRECTDRAWSURFACE> slots_;  // references to slots stay valid
};

}  // namespace draw_test
