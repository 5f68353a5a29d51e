#include "platform/drivers/sdl/sdl_pointer.h"

#include <cstdint>

namespace lockstep::platform {

void SdlPointer::Show(const PointerImage* image, int scale) {
  if (!image) {
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(arrow_);
    return;
  }
  auto imageAndScale = std::make_pair(image, scale);
  auto found = cursors_.find(imageAndScale);
  if (found == cursors_.end()) {
    SDL_Surface* surface = MakePictureSurface(*image, scale);
    if (!surface) return;
    // The hot spot grows with the picture, so it lands on the pixel the game is told of.
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, image->hotX * scale, image->hotY * scale);
    SDL_FreeSurface(surface);
    if (!cursor) return;
    found = cursors_.emplace(imageAndScale, cursor).first;
  }
  SDL_SetCursor(found->second);
}

void SdlPointer::Free() {
  for (auto& [imageAndScale, cursor] : cursors_) SDL_FreeCursor(cursor);
  cursors_.clear();
  if (arrow_) SDL_FreeCursor(arrow_);
  arrow_ = nullptr;
}

SDL_Surface* MakePictureSurface(const PointerImage& image, int scale) {
  if (image.width <= 0 || image.height <= 0 || scale < 1 ||
      image.argb.size() != static_cast<size_t>(image.width) * image.height) {
    return nullptr;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, image.width * scale, image.height * scale, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x) row[x] = image.argb[static_cast<size_t>(y / scale) * image.width + x / scale];
  }
  return surface;
}

}  // namespace lockstep::platform
