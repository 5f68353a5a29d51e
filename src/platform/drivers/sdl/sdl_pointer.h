// The real driver's pointer: the program's picture as an SDL cursor at the display's
// whole-step scale, or the system's arrow.
#pragma once
#include <SDL.h>

#include <map>
#include <utility>

#include "platform/core/page.h"

namespace lockstep::platform {

class SdlPointer {
 public:
  SdlPointer() = default;
  SdlPointer(const SdlPointer&) = delete;
  SdlPointer& operator=(const SdlPointer&) = delete;
  ~SdlPointer() { Free(); }

  // The picture (null: the arrow) at the scale; each is made once and kept.
  void Show(const PointerImage* image, int scale);
  // The cursors made, freed while SDL still runs.
  void Free();

 private:
  SDL_Cursor* arrow_ = nullptr;
  std::map<std::pair<const PointerImage*, int>, SDL_Cursor*> cursors_;
};

// A pointer or icon picture as an SDL surface (ARGB), each pixel made a square of
// scale x scale: the pointer grows with the display, nearest neighbour. The caller frees
// it; null when SDL has no memory for it.
SDL_Surface* MakePictureSurface(const PointerImage& image, int scale);

}  // namespace lockstep::platform
