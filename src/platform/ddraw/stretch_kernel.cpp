#include "platform/ddraw/stretch_kernel.h"

#include <algorithm>
#include <cstring>

#include "platform/ddraw/pixel_buffer.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lockstep::ddraw {
namespace {

constexpr int kRowSlack = 32;  // room for the run writes that overshoot the row's end

// What one blit keeps between its rows. The layer runs on one thread, and a stretched row
// is built once for every destination row that shows it, so this lives outside the call.
struct Scratch {
  int32_t columns[kMaxSurfaceSide];        // shrinking: source column of each written column
  int32_t runStarts[kMaxSurfaceSide + 1];  // enlarging: where each source pixel's run begins
  alignas(16) uint8_t row[kMaxSurfaceSide + kRowSlack];
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// floor((start + k) * num / den) for k = 0, 1, 2, ..., one division up front.
struct Stepper {
  Stepper(int64_t start, int64_t num, int64_t den)
      : quotient(start * num / den), remainder(start * num % den), stepQuotient(num / den),
        stepRemainder(num % den), denominator(den) {}
  void Next() {
    quotient += stepQuotient;
    remainder += stepRemainder;
    if (remainder >= denominator) {
      remainder -= denominator;
      ++quotient;
    }
  }
  int64_t quotient;
  int64_t remainder;
  int64_t stepQuotient;
  int64_t stepRemainder;
  int64_t denominator;
};

// Shrinking a row: out[i] = in[columns[i]], or in[i * step] when the step is whole.
#ifdef __SSE2__
inline __m128i Load4(const uint8_t* at) {
  int32_t word;
  std::memcpy(&word, at, sizeof word);
  return _mm_cvtsi32_si128(word);
}

// Gathers the first byte at each of 16 addresses into one vector by interleaving.
template <typename At>
inline __m128i Gather16(At at) {
  const __m128i a0 = _mm_unpacklo_epi8(Load4(at(0)), Load4(at(1)));
  const __m128i a1 = _mm_unpacklo_epi8(Load4(at(2)), Load4(at(3)));
  const __m128i a2 = _mm_unpacklo_epi8(Load4(at(4)), Load4(at(5)));
  const __m128i a3 = _mm_unpacklo_epi8(Load4(at(6)), Load4(at(7)));
  const __m128i a4 = _mm_unpacklo_epi8(Load4(at(8)), Load4(at(9)));
  const __m128i a5 = _mm_unpacklo_epi8(Load4(at(10)), Load4(at(11)));
  const __m128i a6 = _mm_unpacklo_epi8(Load4(at(12)), Load4(at(13)));
  const __m128i a7 = _mm_unpacklo_epi8(Load4(at(14)), Load4(at(15)));
  const __m128i b0 = _mm_unpacklo_epi16(a0, a1);
  const __m128i b1 = _mm_unpacklo_epi16(a2, a3);
  const __m128i b2 = _mm_unpacklo_epi16(a4, a5);
  const __m128i b3 = _mm_unpacklo_epi16(a6, a7);
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(b0, b1), _mm_unpacklo_epi32(b2, b3));
}
#endif

void GatherStep(uint8_t* out, const uint8_t* in, ptrdiff_t step, int count) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 16 <= count; i += 16) {
    const uint8_t* base = in + i * step;
    const __m128i v = Gather16([&](int k) { return base + k * step; });
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < count; ++i) out[i] = in[i * step];
}

void GatherColumns(uint8_t* out, const uint8_t* in, const int32_t* columns, int count) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 16 <= count; i += 16) {
    const int32_t* at = columns + i;
    const __m128i v = Gather16([&](int k) { return in + at[k]; });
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
    const int length = runStarts[k + 1] - runStarts[k];
    if constexpr (kWord == 8) {
      const uint64_t word = in[k] * 0x0101010101010101ull;
      std::memcpy(at, &word, sizeof word);
    } else {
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

enum class Horizontal { Same, Enlarge, ShrinkStep, ShrinkColumns };

}  // namespace

void StretchPixels(uint8_t* destOrigin, ptrdiff_t destPitch, const uint8_t* sourceOrigin,
                   ptrdiff_t sourcePitch, const StretchRects& rects, const KeyRange* key) {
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

  // The columns, worked out once for all rows.
  Horizontal horizontal = Horizontal::Same;
  int64_t sourceFirst = 0;  // first source column used, from source.left
  int64_t step = 0;
  int runs = 0;
  int longestRun = 0;
  if (sourceWidth < destWidth) {
    horizontal = Horizontal::Enlarge;
    Stepper columns(firstColumn, sourceWidth, destWidth);
    sourceFirst = columns.quotient;
    const int64_t lastUsed = (firstColumn + width - 1) * sourceWidth / destWidth;
    runs = static_cast<int>(lastUsed - sourceFirst + 1);
    // Source column j begins at destination column ceil(j * destWidth / sourceWidth).
    Stepper starts(sourceFirst + 1, destWidth, sourceWidth);
    scratch.runStarts[0] = 0;
    for (int k = 1; k < runs; ++k, starts.Next()) {
      const int64_t begin = starts.quotient + (starts.remainder != 0 ? 1 : 0);
      scratch.runStarts[k] = static_cast<int32_t>(begin - firstColumn);
      longestRun = std::max(longestRun, scratch.runStarts[k] - scratch.runStarts[k - 1]);
    }
    scratch.runStarts[runs] = width;
    longestRun = std::max(longestRun, width - scratch.runStarts[runs - 1]);
  } else if (sourceWidth > destWidth) {
    Stepper columns(firstColumn, sourceWidth, destWidth);
    sourceFirst = columns.quotient;
    if (columns.stepRemainder == 0) {
      horizontal = Horizontal::ShrinkStep;
      step = columns.stepQuotient;
    } else {
      horizontal = Horizontal::ShrinkColumns;
      for (int i = 0; i < width; ++i, columns.Next()) {
        scratch.columns[i] = static_cast<int32_t>(columns.quotient - sourceFirst);
      }
    }
  } else {
    sourceFirst = firstColumn;
  }

  Stepper rows(int64_t{part.top} - dest.top, sourceHeight, destHeight);
  int64_t shownRow = -1;
  const uint8_t* shown = nullptr;  // the current row as it is to be written
  for (int y = part.top; y < part.bottom; ++y, rows.Next()) {
    uint8_t* out = destOrigin + y * destPitch + part.left;
    const int64_t sourceRow = source.top + rows.quotient;
    if (sourceRow != shownRow) {
      shownRow = sourceRow;
      const uint8_t* in = sourceOrigin + sourceRow * sourcePitch + source.left + sourceFirst;
      // An opaque shrink goes straight into the destination row, which later rows copy.
      uint8_t* target = key == nullptr ? out : scratch.row;
      switch (horizontal) {
        case Horizontal::Same:
          shown = in;
          break;
        case Horizontal::Enlarge:
          if (longestRun <= 8) {
            SplatRuns<8>(scratch.row, in, scratch.runStarts, runs);
          } else {
            SplatRuns<16>(scratch.row, in, scratch.runStarts, runs);
          }
          shown = scratch.row;
          break;
        case Horizontal::ShrinkStep:
          GatherStep(target, in, static_cast<ptrdiff_t>(step), width);
          shown = target;
          break;
        case Horizontal::ShrinkColumns:
          GatherColumns(target, in, scratch.columns, width);
          shown = target;
          break;
      }
      if (shown == out) continue;
    }
    if (key != nullptr) {
      CopyRowKeyed(out, shown, width, *key);
    } else {
      std::memcpy(out, shown, static_cast<size_t>(width));
    }
  }
}

}  // namespace lockstep::ddraw
