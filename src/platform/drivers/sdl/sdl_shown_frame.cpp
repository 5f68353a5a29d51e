#include "platform/drivers/sdl/sdl_shown_frame.h"

#include <cstddef>
#include <cstring>

namespace lockstep::platform {

bool ShownFrame::Resize(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  indices_.assign(pixels, 0);
  argb_.assign(pixels, 0);
  return true;
}

RowBand ShownFrame::Take(const VisiblePage& page) {
  const bool resized = Resize(page.width, page.height);
  const size_t width = static_cast<size_t>(width_);
  RowBand band{0, height_ - 1};
  if (!resized && !whole_ && !picture_ && std::memcmp(palette_, page.palette, sizeof palette_) == 0) {
    auto same = [&](int y) {
      return std::memcmp(page.pixels + static_cast<ptrdiff_t>(y) * page.pitch, &indices_[static_cast<size_t>(y) * width],
                         width) == 0;
    };
    while (band.first < height_ && same(band.first)) ++band.first;
    while (band.last > band.first && same(band.last)) --band.last;
    if (band.first == height_) band = RowBand{};
  }
  whole_ = picture_ = false;
  std::memcpy(palette_, page.palette, sizeof palette_);
  uint32_t colours[256];
  PaletteArgb(page, colours);
  for (int y = band.first; y <= band.last; ++y) {
    std::memcpy(&indices_[static_cast<size_t>(y) * width], page.pixels + static_cast<ptrdiff_t>(y) * page.pitch, width);
  }
  if (!band.Empty()) PageRowsArgb(page, colours, band.first, band.last, argb_.data());
  return band;
}

RowBand ShownFrame::Take(const std::vector<uint32_t>& picture, int width, int height) {
  if (width <= 0 || height <= 0 || picture.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return RowBand{};
  }
  const bool resized = Resize(width, height);
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
  RowBand band{0, height_ - 1};
  if (!resized && !whole_ && picture_) {
    auto same = [&](int y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
      return std::memcmp(&picture[at], &argb_[at], rowBytes) == 0;
    };
    while (band.first < height_ && same(band.first)) ++band.first;
    while (band.last > band.first && same(band.last)) --band.last;
    if (band.first == height_) band = RowBand{};
  }
  whole_ = false;
  picture_ = true;
  if (!band.Empty()) {
    const size_t at = static_cast<size_t>(band.first) * static_cast<size_t>(width);
    std::memcpy(&argb_[at], &picture[at], rowBytes * static_cast<size_t>(band.Rows()));
  }
  return band;
}

}  // namespace lockstep::platform
