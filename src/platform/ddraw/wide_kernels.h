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
#include "platform/ddraw/pixel_buffer.h"
#include "platform/ddraw/stepper.h"

namespace lockstep::platform::ddraw {

// The widest row, in written pixels and in the source pixels it reads, StretchNarrowWide takes.
inline constexpr int kWideNarrowRow = 64;

// How an enlarged row wider than kWideNarrowRow is made: chunks of 64 written pixels from
// the left, the last one ending at the row's end; 64 written pixels of an enlargement never
// come from more than 64 source pixels.
struct PermuteTables {
  int chunks = 0;
  int32_t sources[kMaxSurfaceSide / 64 + 1];  // where each chunk's load starts in the source row
  uint64_t reads[kMaxSurfaceSide / 64 + 1];   // the lanes it loads: none past the last pixel used
  alignas(64) uint8_t orders[kMaxSurfaceSide + 64];
};

// `columns[i]`: the source column (counted from the first one used) of written column i,
// each at most one more than the one before; `width` is over kWideNarrowRow.
void PlanPermutes(PermuteTables& tables, const int32_t* columns, int width);

#if LOCKSTEP_SHUFFLE_ENLARGE
// One enlarged row into `out`, nothing written past `width`.
void PermuteRow(uint8_t* out, const uint8_t* in, const PermuteTables& tables, int width);

// As CopyPixels for rows of at most kWideNarrowRow pixels: one masked load and store a row.
void CopyNarrowWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
                    int height);

// As CopyPixelsKeyed. A source pitch of 0 writes the one source row to every row.
void CopyKeyedWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
                   int height, KeyRange keyRange);
// The same for a key of one value (low == high), one call less on the way to a walker.
void CopyKeyedWideSingle(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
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
