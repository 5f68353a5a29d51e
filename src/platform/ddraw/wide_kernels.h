// Blit kernels for processors with AVX-512's byte operations (BW, VL and VBMI). A masked
// store writes only the pixels that show, so a keyed row needs no read of the destination
// and a row of any width no overlapping tail; a byte permute takes a row of up to 64
// written pixels from up to 64 source pixels in one instruction, which makes a glyph's
// stretch one load, one permute and one store a row. Used only where AvailableShuffles()
// says Avx512.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/enlarge_shuffles.h"
#include "platform/ddraw/stepper.h"

namespace lockstep::platform::ddraw {

// The widest row, in written pixels and in the source pixels it reads, StretchNarrowWide takes.
inline constexpr int kWideNarrowRow = 64;

#if LOCKSTEP_SHUFFLE_ENLARGE
// As CopyPixelsKeyed. A source pitch of 0 writes the one source row to every row.
void CopyKeyedWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
                   int height, KeyRange keyRange);

// `row` (width pixels) written to `count` rows of the destination.
void RepeatRowWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* row, int width, int count);

// A stretch whose written rows are at most kWideNarrowRow wide and read at most that many
// source pixels: destination row y (from 0) takes source row rows.quotient after y steps,
// its pixel i being that row's pixel order[i] (`in` is source row 0 at the first source
// column used). Nothing outside the `width` x `height` rectangle is read or written
// besides the `span` source pixels of each row.
struct NarrowStretch {
  uint8_t* out;
  ptrdiff_t destPitch;
  int width;
  int height;
  const uint8_t* in;
  ptrdiff_t sourcePitch;
  int span;
  Stepper rows;
  const uint8_t* order;  // kWideNarrowRow entries
  const KeyRange* keyRange;
};
void StretchNarrowWide(const NarrowStretch& job);
#endif

}  // namespace lockstep::platform::ddraw
