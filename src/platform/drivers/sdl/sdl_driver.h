// The real driver: an SDL2 window showing the emulated display, the mouse and keyboard,
// and the default audio device.
#pragma once
#include <memory>

#include "platform/core/driver.h"

struct SDL_Surface;

namespace lockstep::platform {

std::unique_ptr<Driver> CreateSdlDriver();

// A pointer or icon picture as an SDL surface (ARGB), each pixel made a square of
// scale x scale: the pointer grows with the display, nearest neighbour. The caller frees
// it; null when SDL has no memory for it.
SDL_Surface* MakePictureSurface(const PointerImage& image, int scale);

}  // namespace lockstep::platform
