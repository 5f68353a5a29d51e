// The pointer's picture as the X server shows it. A screenshot never holds the pointer
// (the server draws it apart from the windows' pixels), so the picture is asked of the
// server itself through the XFIXES extension, which reports the cursor on screen now:
// the one of the window under the pointer, as that program set it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::testing {

struct ScreenPointer {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  int x = 0;  // the hot spot's place on the screen
  int y = 0;
  std::vector<uint32_t> argb;  // row by row from the top, premultiplied; alpha 0 is transparent

  uint32_t At(int px, int py) const { return argb[static_cast<size_t>(py) * width + px]; }
  int OpaquePixels() const;
};

// Reads the pointer of the given display (":N"); false when the display cannot be
// opened or has no XFIXES.
bool ReadScreenPointer(const std::string& display, ScreenPointer& pointer);

}  // namespace lockstep::testing
