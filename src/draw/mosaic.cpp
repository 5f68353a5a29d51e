// The mosaic effect: a rectangle shrunk onto a scratch surface and stretched back, so
// each block of it shows one of its pixels.
#include <algorithm>
#include <cstdint>

#include "draw/graphics.h"

void Graphics::Mosaic(LPDIRECTDRAWSURFACE surface, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t block) {
  // Blocks of one pixel are the picture itself.
  if (block <= 1 || surface == nullptr) return;
  int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return;
  // A block larger than the rectangle makes it a single block.
  auto shrunkWidth = static_cast<int32_t>(std::max<int64_t>(1, width / block));
  auto shrunkHeight = static_cast<int32_t>(std::max<int64_t>(1, height / block));
  // The scratch holds only the kept pixels: it is made every frame of the ending.
  LPDIRECTDRAWSURFACE scratch = nullptr;
  if (!CreateSurface(&scratch, shrunkWidth, shrunkHeight)) return;
  Blit(scratch, 0, 0, shrunkWidth, shrunkHeight, surface, left, top, right, bottom, DDBLT_WAIT);
  Blit(surface, left, top, right, bottom, scratch, 0, 0, shrunkWidth, shrunkHeight, DDBLT_WAIT);
  scratch->Release();
}

void Graphics::MosaicSurface(LPDIRECTDRAWSURFACE surface, int32_t level) {
  int32_t width = 0, height = 0;
  if (!GetSurfaceSize(surface, &width, &height)) return;
  Mosaic(surface, 0, 0, width, height, level);
}
