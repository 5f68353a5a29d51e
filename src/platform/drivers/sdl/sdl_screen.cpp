#include "platform/drivers/sdl/sdl_screen.h"

#include <cstddef>
#include <cstring>

#include "platform/drivers/sdl/sdl_window_surface.h"

namespace lockstep::platform {

// The display's texture takes each frame in the order its renderer uploads without
// converting: GL takes its texels in red, green, blue, alpha byte order as they are,
// and Mesa converts any other order pixel by pixel on every upload; SDL's own software
// renderer draws the window's blue, green, red, alpha order straight.
bool SdlScreen::Make(SDL_Renderer* renderer, int width, int height) {
  Destroy();
  renderer_ = renderer;
  width_ = width;
  height_ = height;
  SDL_RendererInfo info{};
  const bool gl = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name != nullptr &&
                  std::strncmp(info.name, "opengl", 6) == 0;
  format_ = gl ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
  texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, width, height);
  return texture_ != nullptr;
}

void SdlScreen::Destroy() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

// A colour 0xAARRGGBB as a texel of the display's texture.
uint32_t SdlScreen::Texel(uint32_t argb) const {
  if (format_ == SDL_PIXELFORMAT_ARGB8888) return argb;
  return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

SDL_Rect SdlScreen::Target() const {
  int outW = 0, outH = 0;
  if (!renderer_) return SDL_Rect{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  return DisplayTarget(outW, outH, width_, height_);
}

void SdlScreen::Show(const ShownFrame& frame, RowBand band) {
  if (!texture_ || frame.Width() != width_ || frame.Height() != height_) return;
  if (!band.Empty()) {
    SDL_Rect rows{0, band.first, width_, band.Rows()};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rows, &pixels, &pitch) == 0) {
      for (int y = band.first; y <= band.last; ++y) {
        const uint32_t* in = frame.Row(y);
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - band.first) * pitch);
        for (int x = 0; x < width_; ++x) out[x] = Texel(in[x]);
      }
      SDL_UnlockTexture(texture_);
    }
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect target = Target();
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace lockstep::platform
