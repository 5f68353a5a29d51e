// The mosaic effect: a rectangle shrunk onto a scratch surface and stretched back, so
// each block of it shows one of its pixels.
#include <algorithm>
#include <cstdint>

#include "draw/graphics.h"

namespace {

// Shrinks the rectangle of `source` to one pixel a block and enlarges that onto the same
// rectangle of `dest`, which the enlargement covers whole.
void ShrinkAndEnlarge(Graphics& graphics, LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE source, int32_t left,
                      int32_t top, int32_t right, int32_t bottom, int32_t block) {
  int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;
  // A block larger than the rectangle makes it a single block.
  auto shrunkWidth = static_cast<int32_t>(std::max<int64_t>(1, width / block));
  auto shrunkHeight = static_cast<int32_t>(std::max<int64_t>(1, height / block));
  // The scratch holds only the kept pixels: it is made every frame of the ending.
  LPDIRECTDRAWSURFACE scratch = nullptr;
  if (!graphics.CreateSurface(&scratch, shrunkWidth, shrunkHeight)) return;
  graphics.Blit(scratch, 0, 0, shrunkWidth, shrunkHeight, source, left, top, right, bottom, DDBLT_WAIT);
  graphics.Blit(dest, left, top, right, bottom, scratch, 0, 0, shrunkWidth, shrunkHeight, DDBLT_WAIT);
  scratch->Release();
}

}  // namespace

void Graphics::Mosaic(LPDIRECTDRAWSURFACE surface, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t block) {
  // Blocks of one pixel are the picture itself.
  if (block <= 1 || surface == nullptr) return;
  ShrinkAndEnlarge(*this, surface, surface, left, top, right, bottom, block);
}

void Graphics::MosaicSurface(LPDIRECTDRAWSURFACE surface, int32_t level) {
  int32_t width = 0, height = 0;
  if (!GetSurfaceSize(surface, &width, &height)) return;
  Mosaic(surface, 0, 0, width, height, level);
}

void Graphics::MosaicFrom(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE source, int32_t level) {
  int32_t width = 0, height = 0;
  if (dest == nullptr || !GetSurfaceSize(source, &width, &height)) return;
  if (level <= 1) {
    Blit(dest, 0, 0, width, height, source, 0, 0, width, height, DDBLT_WAIT);
    return;
  }
  ShrinkAndEnlarge(*this, dest, source, 0, 0, width, height, level);
}
