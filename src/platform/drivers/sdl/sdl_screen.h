// The display through the window's renderer (GL where there is a GPU): the frame's new
// rows uploaded into a texture, which the renderer draws where the display lands in the
// window, scaled by whole steps where it fits and always with its shape kept.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/drivers/sdl/sdl_shown_frame.h"

namespace lockstep::platform {

class SdlScreen {
 public:
  SdlScreen() = default;
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;
  ~SdlScreen() { Destroy(); }

  // A texture of width x height on the renderer, which outlives it; false with SDL's
  // error to tell.
  bool Make(SDL_Renderer* renderer, int width, int height);
  void Destroy();
  bool Ready() const { return texture_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Where the display lands in the renderer's output.
  SDL_Rect Target() const;
  // The frame's band into the texture, and the whole display drawn and presented.
  void Show(const ShownFrame& frame, RowBand band);

 private:
  uint32_t Texel(uint32_t argb) const;

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace lockstep::platform
