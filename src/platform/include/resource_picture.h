// A picture as a program's resource sources draw it and the layer shows it as a pointer
// or a window icon.
#pragma once
#include <cstdint>
#include <vector>

namespace lockstep::platform {

// width x height pixels 0xAARRGGBB, row by row from the top (alpha 0 is transparent), and
// for a cursor the hot spot in pixels.
struct PointerImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> argb;
};

}  // namespace lockstep::platform
