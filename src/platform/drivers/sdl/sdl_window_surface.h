// The display on the window without GL: the frame scaled by the layer itself, by whole
// steps where it fits, straight into the window's own surface, and only the rows that
// changed handed to the window system. Where GL is drawn in software (a machine without
// a GPU, a virtual X server), GL's own scaling of the whole texture every frame costs
// many times this.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/drivers/sdl/sdl_shown_frame.h"

namespace lockstep::platform {

// Where a width x height display lands in an output of outWidth x outHeight: scaled by
// the largest whole step that fits (by a fraction where not even one does), its shape
// kept, centred.
SDL_Rect DisplayTarget(int outWidth, int outHeight, int width, int height);

// Rows band of the frame, scaled by nearest neighbour into target of the 32-bit pixels
// (pitch bytes a row) in format; returns the rows of the output (from target's top)
// that were written.
RowBand ScaleRows(const ShownFrame& frame, RowBand band, const SDL_Rect& target, const SDL_PixelFormat& format,
                  void* pixels, int pitch);

class SdlWindowSurface {
 public:
  // The window's surface, or false with SDL's error to tell when it has none of 32 bits
  // a pixel.
  bool Open(SDL_Window* window);
  void Close() { window_ = nullptr; surface_ = nullptr; }
  // What the window showed is gone: the next frame paints the whole window.
  void Forget() { fresh_ = true; }
  // Where a display of width x height lands in the window.
  SDL_Rect Target(int width, int height) const;
  // The frame's band onto the window, and the rows it covers to the window system; a
  // fresh window is painted whole, black round the display.
  void Show(const ShownFrame& frame, RowBand band);

 private:
  SDL_Surface* Surface();

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's, as SDL last gave it, and its size
  int width_ = 0;
  int height_ = 0;
  bool fresh_ = true;
};

}  // namespace lockstep::platform
