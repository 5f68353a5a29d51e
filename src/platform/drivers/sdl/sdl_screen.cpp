#include "platform/drivers/sdl/sdl_screen.h"

#include <algorithm>
#include <cstring>

namespace lockstep::platform {

// The display's texture takes each frame in the order its renderer uploads without
// converting: GL takes its texels in red, green, blue, alpha byte order as they are,
// and Mesa converts any other order pixel by pixel on every upload (a third of the main
// thread's time a frame under the software GL of a machine without a GPU); SDL's own
// software renderer draws the window's blue, green, red, alpha order straight.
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
  pageInTexture_ = false;
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

// A colour 0xAARRGGBB as a texel of the display's texture.
uint32_t SdlScreen::Texel(uint32_t argb) const {
  if (format_ == SDL_PIXELFORMAT_ARGB8888) return argb;
  return (argb & 0xFF00FF00u) | (argb >> 16 & 0xFFu) | (argb & 0xFFu) << 16;
}

// The display, scaled by whole steps where it fits and always with its shape kept.
SDL_Rect SdlScreen::Target() const {
  int outW = 0, outH = 0;
  if (!renderer_ || width_ <= 0 || height_ <= 0) return SDL_Rect{0, 0, 0, 0};
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  double fit = std::min(static_cast<double>(outW) / width_, static_cast<double>(outH) / height_);
  double scale = fit >= 1.0 ? static_cast<int>(fit) : fit;
  int w = static_cast<int>(width_ * scale);
  int h = static_cast<int>(height_ * scale);
  return SDL_Rect{(outW - w) / 2, (outH - h) / 2, w, h};
}

// The page into the texture and onto the window. The texture keeps what the last frame
// put there, so only the band of rows from the first to the last that differ from that
// frame's page is converted and uploaded (nothing, where the page stands still). A
// palette change (the fades) redoes every row, as does a texture that is new or lost,
// or one that held a box or a dialog, and a window resized, moved or taken in or out
// of full screen.
void SdlScreen::ShowPage(const VisiblePage& page) {
  const size_t width = static_cast<size_t>(page.width);
  const int height = page.height;
  int first = 0, last = height - 1;
  if (!pageInTexture_ || std::memcmp(shownPalette_, page.palette, sizeof shownPalette_) != 0 ||
      shownPixels_.size() != width * static_cast<size_t>(height)) {
    std::memcpy(shownPalette_, page.palette, sizeof shownPalette_);
    for (int i = 0; i < 256; ++i) {
      colours_[i] = Texel(0xFF000000u | uint32_t{page.palette[i].r} << 16 | uint32_t{page.palette[i].g} << 8 |
                          page.palette[i].b);
    }
    shownPixels_.resize(width * static_cast<size_t>(height));
  } else {
    auto same = [&](int y) {
      const uint8_t* row = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
      return std::memcmp(row, &shownPixels_[static_cast<size_t>(y) * width], width) == 0;
    };
    while (first < height && same(first)) ++first;
    while (last > first && same(last)) --last;
  }
  if (first <= last) {
    SDL_Rect band{0, first, page.width, last - first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    pageInTexture_ = SDL_LockTexture(texture_, &band, &pixels, &pitch) == 0;
    if (pageInTexture_) {
      for (int y = first; y <= last; ++y) {
        const uint8_t* in = page.pixels + static_cast<ptrdiff_t>(y) * page.pitch;
        std::memcpy(&shownPixels_[static_cast<size_t>(y) * width], in, width);
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y - first) * pitch);
        for (size_t x = 0; x < width; ++x) out[x] = colours_[in[x]];
      }
      SDL_UnlockTexture(texture_);
    }
  }
  SDL_Rect target = Target();
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

// A picture of the whole display (a box or a dialog over the page).
void SdlScreen::ShowPicture(const std::vector<uint32_t>& picture) {
  if (picture.size() != static_cast<size_t>(width_) * height_) return;
  pageInTexture_ = false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* in = &picture[static_cast<size_t>(y) * width_];
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < width_; ++x) out[x] = Texel(in[x]);
  }
  SDL_UnlockTexture(texture_);
  SDL_Rect target = Target();
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

}  // namespace lockstep::platform
