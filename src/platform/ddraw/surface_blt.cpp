// Blt and BltFast: fills, copies, stretches and source colour keys on 8-bit surfaces.
#include <cstring>

#include "platform/core/rectangles.h"
#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/clipper.h"
#include "platform/ddraw/stretch_kernel.h"
#include "platform/ddraw/surface.h"

namespace lockstep::platform::ddraw {
namespace {

constexpr DWORD kBltFlags = DDBLT_WAIT | DDBLT_COLORFILL | DDBLT_KEYSRC;
constexpr DWORD kBltFastFlags = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;

bool IsProper(const RECT& rect) { return rect.left < rect.right && rect.top < rect.bottom; }

bool IsInside(const RECT& rect, int width, int height) {
  return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height;
}

int64_t WidthOf(const RECT& rect) { return int64_t{rect.right} - rect.left; }
int64_t HeightOf(const RECT& rect) { return int64_t{rect.bottom} - rect.top; }

// At 8 bits per pixel only the low 8 bits of a key count.
bool KeyRangeOf(const DDCOLORKEY& colorKey, KeyRange& range) {
  range.low = static_cast<uint8_t>(colorKey.dwColorSpaceLowValue & 0xFF);
  range.high = static_cast<uint8_t>(colorKey.dwColorSpaceHighValue & 0xFF);
  return range.low <= range.high;
}

}  // namespace

template <typename Piece>
bool Surface::ForEachPiece(const RECT& area, Piece piece) const {
  const RECT* rects = nullptr;
  size_t count = 0;
  if (clipper_ != nullptr && !clipper_->Rectangles(rects, count)) return false;
  RECT within;
  const RECT bounds{0, 0, width_, height_};
  // Nothing is ever written outside the surface, clipper or not.
  if (!platform::Intersect(area, bounds, within)) return true;
  if (clipper_ == nullptr) {
    piece(within);
    return true;
  }
  for (size_t i = 0; i < count; ++i) {
    RECT cut;
    if (platform::Intersect(within, rects[i], cut)) piece(cut);
  }
  return true;
}

inline bool Surface::Uncut(const RECT& area) const {
  if (area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_) return false;
  if (clipper_ == nullptr) return true;
  const RECT* only = clipper_->OnlyListedRectangle();
  return only != nullptr && area.left >= only->left && area.top >= only->top && area.right <= only->right &&
         area.bottom <= only->bottom;
}

HRESULT Surface::DrawFrom(const Surface& source, const RECT& destRect, const RECT& sourceRect,
                          const KeyRange* keyRange) {
  if (&source != this && WidthOf(destRect) == WidthOf(sourceRect) && HeightOf(destRect) == HeightOf(sourceRect) &&
      Uncut(destRect)) {
    // The usual blit (a walker, a tile, the background): one kernel call, nothing to cut,
    // and none of the frame of the general way below.
    uint8_t* out = Pixels() + destRect.top * Pitch() + destRect.left;
    const uint8_t* in = source.Pixels() + sourceRect.top * source.Pitch() + sourceRect.left;
    const int width = destRect.right - destRect.left;
    const int height = destRect.bottom - destRect.top;
    if (keyRange != nullptr) {
      CopyPixelsKeyed(out, Pitch(), in, source.Pitch(), width, height, *keyRange);
    } else {
      CopyPixels(out, Pitch(), in, source.Pitch(), width, height);
    }
    return DD_OK;
  }
  return DrawCut(source, destRect, sourceRect, keyRange);
}

// Out of the way of the usual blit, whose call then saves this one's frame.
__attribute__((noinline)) HRESULT Surface::DrawCut(const Surface& source, const RECT& destRect,
                                                   const RECT& sourceRect, const KeyRange* keyRange) {
  RECT common;
  if (&source == this && platform::Intersect(destRect, sourceRect, common)) {
    return DrawFromOverlapping(destRect, sourceRect, keyRange);
  }
  return DrawRows(source.Pixels(), source.Pitch(), destRect, sourceRect, keyRange);
}

// Out of the way of the common blit, which then has no buffer to make and let go of.
__attribute__((noinline)) HRESULT Surface::DrawFromOverlapping(const RECT& destRect, const RECT& sourceRect,
                                                               const KeyRange* keyRange) {
  // The result is the one of a copy through a separate buffer, as with memmove.
  const int width = static_cast<int>(WidthOf(sourceRect));
  const int height = static_cast<int>(HeightOf(sourceRect));
  const bool sameSize = WidthOf(destRect) == width && HeightOf(destRect) == height;
  const RECT* only = clipper_ != nullptr ? clipper_->OnlyListedRectangle() : nullptr;
  // A move of the same size into one piece needs no buffer: its rows are taken in the
  // order that reads each source row before anything is written over it, and each row is
  // moved as memmove does. Keyed rows that lie on their own source rows (a move sideways)
  // would read pixels they have just written, so those take the buffer.
  if (sameSize && (clipper_ == nullptr || only != nullptr) && (keyRange == nullptr || destRect.top != sourceRect.top)) {
    RECT part;
    if (!platform::Intersect(destRect, RECT{0, 0, width_, height_}, part)) return DD_OK;
    if (only != nullptr && !platform::Intersect(RECT(part), *only, part)) return DD_OK;
    const int partWidth = part.right - part.left;
    const ptrdiff_t pitch = Pitch();
    const ptrdiff_t shift = (sourceRect.top - destRect.top) * pitch + (sourceRect.left - destRect.left);
    if (keyRange == nullptr && partWidth == pitch) {
      // Whole rows that follow one another: one memmove of them all.
      uint8_t* out = Pixels() + part.top * pitch;
      std::memmove(out, out + shift, static_cast<size_t>(partWidth) * static_cast<size_t>(part.bottom - part.top));
      return DD_OK;
    }
    const bool downward = destRect.top > sourceRect.top;  // the destination lies below: last row first
    for (int i = 0; i < part.bottom - part.top; ++i) {
      const int y = downward ? part.bottom - 1 - i : part.top + i;
      uint8_t* out = Pixels() + y * pitch + part.left;
      if (keyRange != nullptr) {
        CopyPixelsKeyed(out, pitch, out + shift, pitch, partWidth, 1, *keyRange);
      } else {
        std::memmove(out, out + shift, static_cast<size_t>(partWidth));
      }
    }
    return DD_OK;
  }
  PixelBuffer copy;
  if (!copy.Allocate(width, height)) return DDERR_OUTOFMEMORY;
  CopyPixels(copy.Pixels(), copy.Pitch(), Pixels() + sourceRect.top * Pitch() + sourceRect.left, Pitch(), width,
             height);
  return DrawRows(copy.Pixels(), copy.Pitch(), destRect, RECT{0, 0, width, height}, keyRange);
}

HRESULT Surface::DrawRows(const uint8_t* sourceOrigin, ptrdiff_t sourcePitch, const RECT& destRect, const RECT& from,
                          const KeyRange* keyRange) {
  const bool sameSize = WidthOf(destRect) == WidthOf(from) && HeightOf(destRect) == HeightOf(from);
  uint8_t* destOrigin = Pixels();
  const ptrdiff_t destPitch = Pitch();
  const bool listed = ForEachPiece(destRect, [&](const RECT& part) {
    if (!sameSize) {
      StretchPixels(destOrigin, destPitch, sourceOrigin, sourcePitch, StretchRects{destRect, from, part}, keyRange);
      return;
    }
    const int width = part.right - part.left;
    const int height = part.bottom - part.top;
    uint8_t* out = destOrigin + part.top * destPitch + part.left;
    const uint8_t* in = sourceOrigin + (from.top + (int64_t{part.top} - destRect.top)) * sourcePitch +
                        from.left + (int64_t{part.left} - destRect.left);
    if (keyRange != nullptr) {
      CopyPixelsKeyed(out, destPitch, in, sourcePitch, width, height, *keyRange);
    } else {
      CopyPixels(out, destPitch, in, sourcePitch, width, height);
    }
  });
  return listed ? DD_OK : DDERR_NOCLIPLIST;
}

HRESULT STDMETHODCALLTYPE Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect,
                                       DWORD flags, LPDDBLTFX fx) {
  if ((flags & ~kBltFlags) != 0) return DDERR_UNSUPPORTED;
  if (fx != nullptr && fx->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
  if (locked_) return DDERR_SURFACEBUSY;
  const RECT dest = destRect != nullptr ? *destRect : RECT{0, 0, width_, height_};
  if (!IsProper(dest)) return DDERR_INVALIDRECT;

  if ((flags & DDBLT_COLORFILL) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    const auto value = static_cast<uint8_t>(fx->dwFillColor & 0xFF);
    uint8_t* origin = Pixels();
    const ptrdiff_t pitch = Pitch();
    const bool listed = ForEachPiece(dest, [&](const RECT& part) {
      FillPixels(origin + part.top * pitch + part.left, pitch, part.right - part.left, part.bottom - part.top,
                 value);
    });
    return listed ? DD_OK : DDERR_NOCLIPLIST;
  }

  if (source == nullptr) return DDERR_INVALIDPARAMS;
  const auto& from = *static_cast<const Surface*>(source);
  if (from.locked_) return DDERR_SURFACEBUSY;
  const RECT src = sourceRect != nullptr ? *sourceRect : RECT{0, 0, from.width_, from.height_};
  if (!IsProper(src) || !IsInside(src, from.width_, from.height_)) return DDERR_INVALIDRECT;
  // A source without a key has nothing to leave out.
  KeyRange keyRange;
  const bool keyed = (flags & DDBLT_KEYSRC) != 0 && from.hasKey_ && KeyRangeOf(from.key_, keyRange);
  return DrawFrom(from, dest, src, keyed ? &keyRange : nullptr);
}

HRESULT STDMETHODCALLTYPE Surface::BltFast(DWORD x, DWORD y, LPDIRECTDRAWSURFACE source, LPRECT sourceRect,
                                           DWORD flags) {
  if ((flags & DDBLTFAST_DESTCOLORKEY) != 0) return DDERR_UNSUPPORTED;
  if ((flags & ~kBltFastFlags) != 0 || source == nullptr) return DDERR_INVALIDPARAMS;
  // BltFast never clips: a surface with a clipper takes Blt.
  if (clipper_ != nullptr) return DDERR_UNSUPPORTED;
  const auto& from = *static_cast<const Surface*>(source);
  if (locked_ || from.locked_) return DDERR_SURFACEBUSY;
  const RECT src = sourceRect != nullptr ? *sourceRect : RECT{0, 0, from.width_, from.height_};
  if (!IsProper(src) || !IsInside(src, from.width_, from.height_)) return DDERR_INVALIDRECT;
  const int64_t right = int64_t{x} + WidthOf(src);
  const int64_t bottom = int64_t{y} + HeightOf(src);
  if (right > width_ || bottom > height_) return DDERR_INVALIDRECT;
  const RECT dest{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
  KeyRange keyRange;
  const bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) != 0 && from.hasKey_ && KeyRangeOf(from.key_, keyRange);
  return DrawFrom(from, dest, src, keyed ? &keyRange : nullptr);
}

}  // namespace lockstep::platform::ddraw
