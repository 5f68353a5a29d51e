// The display's texture in the window's renderer: the visible page, or a picture of the
// whole display (a box or dialog over the page), uploaded and drawn where the display
// lands in the window, scaled by whole steps where it fits and always with its shape kept.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/page.h"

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
  // What the texture holds may be gone (the renderer reset it) or be drawn elsewhere (the
  // window resized or moved): the next page is uploaded whole.
  void Forget() { pageInTexture_ = false; }

  // Where the display lands in the renderer's output.
  SDL_Rect Target() const;
  void ShowPage(const VisiblePage& page);
  void ShowPicture(const std::vector<uint32_t>& picture);

 private:
  uint32_t Texel(uint32_t argb) const;

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
  int width_ = 0;
  int height_ = 0;
  // What the texture holds of the page: its indices and palette as last uploaded, and
  // that palette as texels. Only while pageInTexture_ are they the texture's contents.
  bool pageInTexture_ = false;
  std::vector<uint8_t> shownPixels_;
  Rgb shownPalette_[256] = {};
  uint32_t colours_[256] = {};
};

}  // namespace lockstep::platform
