#include "platform/ddraw/stretch_kernel.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/enlarge_shuffles.h"
#include "platform/ddraw/pixel_buffer.h"
#include "platform/ddraw/stepper.h"
#include "platform/ddraw/wide_kernels.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lockstep::platform::ddraw {
namespace {

constexpr int kRowSlack = 32;          // room for the run writes that overshoot a row's end
constexpr size_t kBlockBytes = 256 * 1024;

// How a row's columns are made: SSSE3 shuffles, AVX-512 permutes, runs of stores, or a gather.
enum class Builder { Shuffle, Permute, SplatShort, SplatLong, Gather };

// How the columns of a row are made: kept from one blit to the next, as the game draws
// its glyphs and tiles with the same sizes again and again.
struct ColumnPlan {
  bool valid = false;
  int64_t destWidth = 0;
  int64_t sourceWidth = 0;
  int64_t firstColumn = 0;
  int width = 0;
  ShuffleLevel level = ShuffleLevel::None;  // what the processor was allowed when it was made
  int64_t sourceFirst = 0;  // the first source column used; the tables count from it
  Builder builder = Builder::Gather;
  int runs = 0;
  int span = 0;         // source columns read, from sourceFirst on
  bool narrow = false;  // for StretchNarrowWide: order holds the columns
};

// What a blit keeps besides: the column tables, worked out once per blit (or kept from the
// one before), and a block of built rows. The layer runs on one thread, so this lives
// outside the call.
struct Scratch {
  ColumnPlan plan;
  int32_t columns[kMaxSurfaceSide];        // source column of each written column
  int32_t runStarts[kMaxSurfaceSide + 1];  // enlarging: where each source pixel's run begins
  ShuffleTables shuffles;
  PermuteTables permutes;
  alignas(64) uint8_t order[kWideNarrowRow];
  alignas(64) uint8_t block[kBlockBytes];
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

#ifdef __SSE2__
inline __m128i Load4(const uint8_t* at) {
  int32_t word;
  std::memcpy(&word, at, sizeof word);
  return _mm_cvtsi32_si128(word);
}
#endif

// Shrinking a row: out[i] = in[columns[i]]. With SSE2, 16 at a time by interleaving the
// first bytes of 16 loads.
void GatherColumns(uint8_t* out, const uint8_t* in, const int32_t* columns, int count) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 16 <= count; i += 16) {
    const int32_t* at = columns + i;
    const __m128i a0 = _mm_unpacklo_epi8(Load4(in + at[0]), Load4(in + at[1]));
    const __m128i a1 = _mm_unpacklo_epi8(Load4(in + at[2]), Load4(in + at[3]));
    const __m128i a2 = _mm_unpacklo_epi8(Load4(in + at[4]), Load4(in + at[5]));
    const __m128i a3 = _mm_unpacklo_epi8(Load4(in + at[6]), Load4(in + at[7]));
    const __m128i a4 = _mm_unpacklo_epi8(Load4(in + at[8]), Load4(in + at[9]));
    const __m128i a5 = _mm_unpacklo_epi8(Load4(in + at[10]), Load4(in + at[11]));
    const __m128i a6 = _mm_unpacklo_epi8(Load4(in + at[12]), Load4(in + at[13]));
    const __m128i a7 = _mm_unpacklo_epi8(Load4(in + at[14]), Load4(in + at[15]));
    const __m128i b0 = _mm_unpacklo_epi16(a0, a1);
    const __m128i b1 = _mm_unpacklo_epi16(a2, a3);
    const __m128i b2 = _mm_unpacklo_epi16(a4, a5);
    const __m128i b3 = _mm_unpacklo_epi16(a6, a7);
    const __m128i v = _mm_unpacklo_epi64(_mm_unpacklo_epi32(b0, b1), _mm_unpacklo_epi32(b2, b3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < count; ++i) out[i] = in[columns[i]];
}

// Enlarging a row: source pixel k fills out[runStarts[k] .. runStarts[k + 1]). Each run is
// written in whole words that may run on into the next run, which the next run then
// overwrites; the last one runs on into the row's slack.
template <int kWord>
void SplatRuns(uint8_t* out, const uint8_t* in, const int32_t* runStarts, int runs) {
  for (int k = 0; k < runs; ++k) {
    uint8_t* at = out + runStarts[k];
    if constexpr (kWord == 8) {
      const uint64_t word = in[k] * 0x0101010101010101ull;
      std::memcpy(at, &word, sizeof word);
    } else {
      const int length = runStarts[k + 1] - runStarts[k];
#ifdef __SSE2__
      const __m128i word = _mm_set1_epi8(static_cast<char>(in[k]));
      int done = 0;
      do {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + done), word);
        done += 16;
      } while (done < length);
#else
      std::memset(at, in[k], static_cast<size_t>(length));
#endif
    }
  }
}

enum class Horizontal { Same, Enlarge, Shrink };

// The column tables for a row of `width` written columns from `firstColumn` on.
const ColumnPlan& PlanColumns(Scratch& scratch, int64_t destWidth, int64_t sourceWidth, int64_t firstColumn,
                              int width) {
  ColumnPlan& plan = scratch.plan;
  const ShuffleLevel level = AvailableShuffles();
  if (plan.valid && plan.destWidth == destWidth && plan.sourceWidth == sourceWidth &&
      plan.firstColumn == firstColumn && plan.width == width && plan.level == level) {
    return plan;
  }
  plan = ColumnPlan{true, destWidth, sourceWidth, firstColumn, width, level, 0, Builder::Gather, 0, 0, false};
  Stepper columns(firstColumn, sourceWidth, destWidth);
  plan.sourceFirst = columns.quotient;
  for (int i = 0; i < width; ++i, columns.Next()) {
    scratch.columns[i] = static_cast<int32_t>(columns.quotient - plan.sourceFirst);
  }
  plan.span = scratch.columns[width - 1] + 1;
  plan.narrow = level == ShuffleLevel::Avx512 && width <= kWideNarrowRow && plan.span <= kWideNarrowRow;
  if (plan.narrow) {
    for (int i = 0; i < kWideNarrowRow; ++i) scratch.order[i] = static_cast<uint8_t>(i < width ? scratch.columns[i] : 0);
  }
  if (sourceWidth > destWidth) return plan;  // shrinking gathers by the column table

  if (width > kWideNarrowRow && level == ShuffleLevel::Avx512) {
    plan.builder = Builder::Permute;
    PlanPermutes(scratch.permutes, scratch.columns, width);
    return plan;
  }
  if (width >= 16 && level != ShuffleLevel::None) {
    plan.builder = Builder::Shuffle;
    PlanShuffles(scratch.shuffles, scratch.columns, width, level);
    return plan;
  }
  int longest = 0;
  int runs = 0;
  scratch.runStarts[0] = 0;
  for (int i = 1; i < width; ++i) {
    if (scratch.columns[i] != scratch.columns[i - 1]) {
      scratch.runStarts[++runs] = i;
      longest = std::max(longest, i - scratch.runStarts[runs - 1]);
    }
  }
  ++runs;
  scratch.runStarts[runs] = width;
  longest = std::max(longest, width - scratch.runStarts[runs - 1]);
  plan.runs = runs;
  plan.builder = longest <= 8 ? Builder::SplatShort : Builder::SplatLong;
  return plan;
}

}  // namespace

void StretchPixels(uint8_t* destOrigin, ptrdiff_t destPitch, const uint8_t* sourceOrigin,
                   ptrdiff_t sourcePitch, const StretchRects& rects, const KeyRange* keyRange) {
  const RECT& dest = rects.dest;
  const RECT& source = rects.source;
  const RECT& part = rects.part;
  const int64_t destWidth = int64_t{dest.right} - dest.left;
  const int64_t destHeight = int64_t{dest.bottom} - dest.top;
  const int64_t sourceWidth = int64_t{source.right} - source.left;
  const int64_t sourceHeight = int64_t{source.bottom} - source.top;
  const int width = part.right - part.left;
  if (width <= 0 || part.bottom <= part.top || destWidth <= 0 || destHeight <= 0 ||
      sourceWidth <= 0 || sourceHeight <= 0) {
    return;
  }
  Scratch& scratch = TheScratch();
  const int64_t firstColumn = int64_t{part.left} - dest.left;
  const Horizontal horizontal = sourceWidth == destWidth ? Horizontal::Same
                                : sourceWidth < destWidth ? Horizontal::Enlarge
                                                          : Horizontal::Shrink;
  Stepper rows(int64_t{part.top} - dest.top, sourceHeight, destHeight);
  auto sourceRow = [&](int64_t row) { return sourceOrigin + (source.top + row) * sourcePitch + source.left; };
  auto destRow = [&](int y) { return destOrigin + y * destPitch + part.left; };
  const KeyedRowWriter keyed(keyRange != nullptr ? *keyRange : KeyRange{0, 0});
  auto write = [&](uint8_t* out, const uint8_t* in) {
    if (keyRange != nullptr) {
      keyed.Write(out, in, width);
    } else {
      std::memcpy(out, in, static_cast<size_t>(width));
    }
  };

  // One built row to `count` destination rows from `out` on.
  auto writeRepeated = [&](uint8_t* out, const uint8_t* in, int count) {
#if LOCKSTEP_SHUFFLE_ENLARGE
    if (AvailableShuffles() == ShuffleLevel::Avx512) {
      if (keyRange != nullptr) {
        CopyKeyedWide(out, destPitch, in, 0, width, count, *keyRange);
      } else {
        RepeatRowWide(out, destPitch, in, width, count);
      }
      return;
    }
#endif
    for (int i = 0; i < count; ++i, out += destPitch) write(out, in);
  };

  if (horizontal == Horizontal::Same) {
    for (int y = part.top; y < part.bottom; ++y, rows.Next()) write(destRow(y), sourceRow(rows.quotient) + firstColumn);
    return;
  }

  const ColumnPlan& plan = PlanColumns(scratch, destWidth, sourceWidth, firstColumn, width);
  const int64_t sourceFirst = plan.sourceFirst;

#if LOCKSTEP_SHUFFLE_ENLARGE
  if (plan.narrow) {
    // A glyph: each row permuted straight into the destination.
    StretchNarrowWide(NarrowStretch{destRow(part.top), destPitch, width, part.bottom - part.top,
                                    sourceRow(0) + sourceFirst, sourcePitch, plan.span, rows, scratch.order, keyRange});
    return;
  }
#endif

  if (horizontal == Horizontal::Shrink && keyRange == nullptr) {
    // Straight into the destination; a row that shows the same source row copies the one
    // above.
    int64_t shown = -1;
    for (int y = part.top; y < part.bottom; ++y, rows.Next()) {
      if (rows.quotient != shown) {
        GatherColumns(destRow(y), sourceRow(rows.quotient) + sourceFirst, scratch.columns, width);
        shown = rows.quotient;
      } else {
        std::memcpy(destRow(y), destRow(y - 1), static_cast<size_t>(width));
      }
    }
    return;
  }

#if LOCKSTEP_SHUFFLE_ENLARGE
  if (plan.builder == Builder::Shuffle && keyRange != nullptr) {
    EnlargeKeyed(KeyedEnlargement{destRow(part.top), destPitch, width, part.bottom - part.top,
                                  sourceRow(0) + sourceFirst, sourcePitch, rows, *keyRange},
                 scratch.shuffles);
    return;
  }
#endif

  auto build = [&](uint8_t* out, const uint8_t* in) {
    switch (plan.builder) {
      case Builder::Shuffle:
#if LOCKSTEP_SHUFFLE_ENLARGE
        ShuffleRow(out, in, scratch.shuffles, width);
#endif
        break;
      case Builder::Permute:
#if LOCKSTEP_SHUFFLE_ENLARGE
        PermuteRow(out, in, scratch.permutes, width);
#endif
        break;
      case Builder::SplatShort:
        SplatRuns<8>(out, in, scratch.runStarts, plan.runs);
        break;
      case Builder::SplatLong:
        SplatRuns<16>(out, in, scratch.runStarts, plan.runs);
        break;
      case Builder::Gather:
        GatherColumns(out, in, scratch.columns, width);
        break;
    }
  };

  // Each source row that shows is built once. A batch of them is built before any is
  // written out: reading a row straight after its many small writes would stall.
  const size_t rowBytes = (static_cast<size_t>(width) + kRowSlack + 15) & ~size_t{15};
  const int capacity = static_cast<int>(kBlockBytes / rowBytes);
  auto slot = [&](int index) { return scratch.block + static_cast<size_t>(index) * rowBytes; };
  int y = part.top;
  if (sourceHeight <= destHeight) {
    // Every source row from the first shown to the last shows, in order, on the rows from
    // the first whose map reaches it: ceil(row * destHeight / sourceHeight) from dest.top.
    const int64_t lastRow = (int64_t{part.bottom} - 1 - dest.top) * sourceHeight / destHeight;
    auto firstShowing = [&](int64_t row) { return dest.top + (row * destHeight + sourceHeight - 1) / sourceHeight; };
    // Whole rows of permutes are built straight into their first destination row, which
    // the rest then copy: no row of the block to write and read back.
    const bool direct = plan.builder == Builder::Permute && keyRange == nullptr;
    for (int64_t first = rows.quotient; first <= lastRow; first += capacity) {
      const int64_t end = std::min<int64_t>(first + capacity, lastRow + 1);
      if (!direct) {
        for (int64_t row = first; row < end; ++row) build(slot(static_cast<int>(row - first)), sourceRow(row) + sourceFirst);
      }
      // Each built row goes to all the destination rows that show it at once.
      for (int64_t row = first; row < end; ++row) {
        const int stop = static_cast<int>(std::min<int64_t>(part.bottom, firstShowing(row + 1)));
        uint8_t* out = destRow(y);
#if LOCKSTEP_SHUFFLE_ENLARGE
        if (direct) {
          build(out, sourceRow(row) + sourceFirst);
          RepeatRowWide(out + destPitch, destPitch, out, width, stop - y - 1);
          y = stop;
          continue;
        }
#endif
        writeRepeated(out, slot(static_cast<int>(row - first)), stop - y);
        y = stop;
      }
    }
    return;
  }
  // Every destination row shows a source row of its own.
  while (y < part.bottom) {
    const int count = std::min(capacity, part.bottom - y);
    Stepper probe = rows;
    for (int i = 0; i < count; ++i, probe.Next()) build(slot(i), sourceRow(probe.quotient) + sourceFirst);
    for (int i = 0; i < count; ++i, ++y, rows.Next()) write(destRow(y), slot(i));
  }
}

}  // namespace lockstep::platform::ddraw
