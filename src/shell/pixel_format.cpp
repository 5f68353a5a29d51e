#include "shell/display_setup.h"

namespace {

// Moves a mask down to bit 0 and counts how far it went.
void Normalise(uint32_t& mask, int32_t& shift) {
  shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
}

}  // namespace

int ReadPixelFormat(DisplayState& display, LPDIRECTDRAWSURFACE surface) {
  if (surface == nullptr) return 0;
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  if (FAILED(surface->GetPixelFormat(&format))) return 0;
  uint32_t red = format.dwRBitMask;
  uint32_t green = format.dwGBitMask;
  uint32_t blue = format.dwBBitMask;
  // Formats that report no masks (a palettised display does) get the usual layout of
  // their depth.
  const bool sixteenBit = format.dwRGBBitCount == 16;
  if (red == 0) red = sixteenBit ? 0xF800u : 0x000000FFu;
  if (green == 0) green = sixteenBit ? 0x07E0u : 0x0000FF00u;
  if (blue == 0) blue = sixteenBit ? 0x001Fu : 0x00FF0000u;
  Normalise(red, display.redShift);
  Normalise(green, display.greenShift);
  Normalise(blue, display.blueShift);
  display.redMask = red;
  display.greenMask = green;
  display.blueMask = blue;
  return 1;
}
