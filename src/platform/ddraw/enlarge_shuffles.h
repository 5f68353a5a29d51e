// Enlarging rows of 8-bit pixels with the processor's byte shuffles: 16 written pixels
// never come from more than 16 neighbouring source pixels when enlarging, so one
// unaligned load and one shuffle make them. SSSE3 for any row of 16 pixels or more, AVX2
// besides for keyed rows of 32 to 64 pixels (the glyphs of the bitmap font drawn large).
// Each is used only where the processor has it; with AVX-512's byte operations the
// kernels of wide_kernels.h take over most of this.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/pixel_buffer.h"
#include "platform/ddraw/stepper.h"

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define LOCKSTEP_SHUFFLE_ENLARGE 1
#else
#define LOCKSTEP_SHUFFLE_ENLARGE 0
#endif

namespace lockstep::platform::ddraw {

// Avx512: AVX2 and AVX-512 BW, VL and VBMI (byte masks and byte permutes).
enum class ShuffleLevel { None, Ssse3, Avx2, Avx512 };

// What the processor has, no more than the limit. Asked for on every blit, so it is a
// plain load: the limit and the processor are settled in LimitShuffles and at start-up.
extern ShuffleLevel activeShuffles;
inline ShuffleLevel AvailableShuffles() { return activeShuffles; }
void LimitShuffles(ShuffleLevel most);

// Rows of this width at most are enlarged with their chunks held in registers.
inline constexpr int kNarrowRow = 64;

// How the written columns of an enlarged row are made from the source row.
struct ShuffleTables {
  // Chunks of 16 written pixels from the left, the last one ending at the row's end
  // (overlapping the one before when the width is no multiple of 16).
  int chunks = 0;
  int32_t sources[kMaxSurfaceSide / 16 + 1];  // where each chunk's load starts in the source row
  alignas(16) uint8_t orders[kMaxSurfaceSide + 16];
  // For AVX2, rows of 32 to 64 pixels as two 32-pixel vectors, at 0 and at width - 32: the
  // 16-pixel halves at 0, 16, width - 32 and width - 16.
  bool halves = false;
  int32_t halfSources[4];
  alignas(32) uint8_t halfOrders[64];
};

// `columns[i]`: the source column (counted from the first one used) of written column i;
// each at most one more than the one before. `width` is 16 or more.
void PlanShuffles(ShuffleTables& tables, const int32_t* columns, int width, ShuffleLevel level);

#if LOCKSTEP_SHUFFLE_ENLARGE
// One enlarged row into `out`, nothing written past `width`.
void ShuffleRow(uint8_t* out, const uint8_t* in, const ShuffleTables& tables, int width);

// A keyed enlargement of `height` rows straight into the destination: destination row y
// (from 0) shows source row rows.quotient after y steps, `in` being source row 0 at the
// first source column used.
struct KeyedEnlargement {
  uint8_t* out;
  ptrdiff_t destPitch;
  int width;
  int height;
  const uint8_t* in;
  ptrdiff_t sourcePitch;
  Stepper rows;
  KeyRange keyRange;
};
void EnlargeKeyed(const KeyedEnlargement& job, const ShuffleTables& tables);
#endif

}  // namespace lockstep::platform::ddraw
