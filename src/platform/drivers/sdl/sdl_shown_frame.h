// What the window shows: the frame of the last present as 0xAARRGGBB pixels, and what it
// was made from (the page's indices and palette, or a picture of the display with a box
// or dialog over it), so that each present knows which rows are new. A frame that is as
// it was needs no drawing at all.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/page.h"

namespace lockstep::platform {

// Rows first to last of the display; empty when last < first.
struct RowBand {
  int first = 0;
  int last = -1;
  bool Empty() const { return last < first; }
  int Rows() const { return Empty() ? 0 : last - first + 1; }
};

class ShownFrame {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The window lost or moved what it showed (an expose, a resize, a mode switch): the
  // next frame is new in every row.
  void Forget() { whole_ = true; }

  // The next frame, from the page or from a picture (width x height 0xAARRGGBB); the
  // rows from the first to the last that differ from the frame before it, all of them
  // after a palette change, a change of size, a switch between page and picture, or
  // Forget.
  RowBand Take(const VisiblePage& page);
  RowBand Take(const std::vector<uint32_t>& picture, int width, int height);

  // Row y of the frame as 0xAARRGGBB.
  const uint32_t* Row(int y) const { return &argb_[static_cast<size_t>(y) * static_cast<size_t>(width_)]; }

 private:
  bool Resize(int width, int height);

  bool whole_ = true;
  bool picture_ = false;  // the frame came from a picture, not the page
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> indices_;
  Rgb palette_[256] = {};
  std::vector<uint32_t> argb_;
};

}  // namespace lockstep::platform
