// The display record shared by the application object, which owns the DirectDraw objects,
// and by Graphics, which draws through a plain copy of it. It sits here so that drawing
// never depends on the shell.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

struct DisplayState {
  LPDIRECTDRAW ddraw = nullptr;
  LPDIRECTDRAWSURFACE primary = nullptr;
  LPDIRECTDRAWSURFACE backBuffer = nullptr;
  LPDIRECTDRAWPALETTE palette = nullptr;
  LPDIRECTDRAWCLIPPER clipper = nullptr;
  // The rest describes the display as it was set up. The game draws at 8 bits with
  // palette indices and never consults the gamma control, the mode, the masks or the
  // window metrics; they are recorded all the same, for a display of another kind.
  LPDIRECTDRAWGAMMACONTROL gammaControl = nullptr;
  int32_t windowed = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
  // Each colour component's mask moved down to bit 0, and its bit position.
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  int32_t redShift = 0;
  int32_t greenShift = 0;
  int32_t blueShift = 0;
  int32_t frameWidth;
  int32_t frameHeight;
  int32_t menuHeight;

  // Everything empty except the window metrics, which are read from the system.
  DisplayState()
      : frameWidth(GetSystemMetrics(SM_CXFRAME)),
        frameHeight(GetSystemMetrics(SM_CYFRAME)),
        menuHeight(GetSystemMetrics(SM_CYMENU)) {}
};

// A surface description with only its size filled in: what every description DirectDraw
// is handed or fills in starts from.
inline DDSURFACEDESC EmptyDescription() {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  return desc;
}
