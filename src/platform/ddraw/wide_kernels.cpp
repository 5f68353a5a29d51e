#include "platform/ddraw/wide_kernels.h"

#include <algorithm>

namespace lockstep::platform::ddraw {

void PlanPermutes(PermuteTables& tables, const int32_t* columns, int width) {
  tables.chunks = (width + 63) / 64;
  const int32_t span = columns[width - 1] + 1;
  for (int c = 0; c < tables.chunks; ++c) {
    const int at = c + 1 < tables.chunks ? 64 * c : width - 64;
    const int32_t source = columns[at];
    const int32_t reads = std::min(64, span - source);
    tables.sources[c] = source;
    tables.reads[c] = reads >= 64 ? ~uint64_t{0} : (uint64_t{1} << reads) - 1;
    for (int i = 0; i < 64; ++i) tables.orders[64 * c + i] = static_cast<uint8_t>(columns[at + i] - source);
  }
}

}  // namespace lockstep::platform::ddraw

#if LOCKSTEP_SHUFFLE_ENLARGE
#include <immintrin.h>

#define LOCKSTEP_WIDE __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace lockstep::platform::ddraw {
namespace {

// The first `count` (0..64) lanes.
LOCKSTEP_WIDE inline __mmask64 Lanes64(int count) {
  return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
}
LOCKSTEP_WIDE inline __mmask32 Lanes32(int count) {
  return count >= 32 ? ~__mmask32{0} : (__mmask32{1} << count) - 1;
}

// The lanes whose pixel is written: outside low..high, that is (value - low) mod 256 > high - low.
template <bool kSingle>
LOCKSTEP_WIDE inline __mmask64 Shown(__m512i pixels, __m512i low, __m512i span) {
  if constexpr (kSingle) return _mm512_cmpneq_epi8_mask(pixels, low);
  return _mm512_cmpgt_epu8_mask(_mm512_sub_epi8(pixels, low), span);
}
template <bool kSingle>
LOCKSTEP_WIDE inline __mmask32 Shown(__m256i pixels, __m256i low, __m256i span) {
  if constexpr (kSingle) return _mm256_cmpneq_epi8_mask(pixels, low);
  return _mm256_cmpgt_epu8_mask(_mm256_sub_epi8(pixels, low), span);
}

template <bool kSingle>
LOCKSTEP_WIDE void CopyKeyedRows(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch,
                                 int width, int height, KeyRange keyRange) {
  if (width <= 32) {
    // A walker's or a glyph's row: one load, one compare, one store.
    const __m256i low = _mm256_set1_epi8(static_cast<char>(keyRange.low));
    const __m256i span = _mm256_set1_epi8(static_cast<char>(keyRange.high - keyRange.low));
    const __mmask32 lanes = Lanes32(width);
    for (int y = 0; y < height; ++y, dest += destPitch, source += sourcePitch) {
      const __m256i pixels = _mm256_maskz_loadu_epi8(lanes, source);
      _mm256_mask_storeu_epi8(dest, Shown<kSingle>(pixels, low, span) & lanes, pixels);
    }
    return;
  }
  const __m512i low = _mm512_set1_epi8(static_cast<char>(keyRange.low));
  const __m512i span = _mm512_set1_epi8(static_cast<char>(keyRange.high - keyRange.low));
  const int whole = width & ~63;
  const __mmask64 tail = Lanes64(width - whole);
  for (int y = 0; y < height; ++y, dest += destPitch, source += sourcePitch) {
    for (int x = 0; x < whole; x += 64) {
      const __m512i pixels = _mm512_loadu_si512(source + x);
      _mm512_mask_storeu_epi8(dest + x, Shown<kSingle>(pixels, low, span), pixels);
    }
    if (tail != 0) {
      const __m512i pixels = _mm512_maskz_loadu_epi8(tail, source + whole);
      _mm512_mask_storeu_epi8(dest + whole, Shown<kSingle>(pixels, low, span) & tail, pixels);
    }
  }
}

template <bool kKeyed, bool kSingle>
LOCKSTEP_WIDE void StretchNarrowRows(NarrowStretch job) {
  const __m512i order = _mm512_loadu_si512(job.order);
  const __mmask64 lanes = Lanes64(job.width);
  const __mmask64 read = Lanes64(job.span);
  const KeyRange keyRange = kKeyed ? *job.keyRange : KeyRange{0, 0};
  const __m512i low = _mm512_set1_epi8(static_cast<char>(keyRange.low));
  const __m512i span = _mm512_set1_epi8(static_cast<char>(keyRange.high - keyRange.low));
  if (job.rows.stepQuotient >= 1) {
    // Shrinking (the status line's glyphs): every row shows a source row of its own, and
    // with no test of the next row's the rows overlap in the processor.
    for (int y = 0; y < job.height; ++y, job.rows.Next(), job.out += job.destPitch) {
      const __m512i pixels = _mm512_maskz_permutexvar_epi8(
          ~__mmask64{0}, order, _mm512_maskz_loadu_epi8(read, job.in + job.rows.quotient * job.sourcePitch));
      _mm512_mask_storeu_epi8(job.out, kKeyed ? Shown<kSingle>(pixels, low, span) & lanes : lanes, pixels);
    }
    return;
  }
  for (int y = 0; y < job.height;) {
    const int64_t row = job.rows.quotient;
    // The zero-masked form: GCC 12's plain one trips its own uninitialised-value warning.
    const __m512i pixels =
        _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_maskz_loadu_epi8(read, job.in + row * job.sourcePitch));
    const __mmask64 written = kKeyed ? Shown<kSingle>(pixels, low, span) & lanes : lanes;
    // Each source row is permuted once for all the destination rows that show it.
    do {
      _mm512_mask_storeu_epi8(job.out, written, pixels);
      job.out += job.destPitch;
      ++y;
      job.rows.Next();
    } while (y < job.height && job.rows.quotient == row);
  }
}

}  // namespace

LOCKSTEP_WIDE void PermuteRow(uint8_t* out, const uint8_t* in, const PermuteTables& tables, int width) {
  for (int c = 0; c < tables.chunks; ++c) {
    const int at = c + 1 < tables.chunks ? 64 * c : width - 64;
    const __m512i pixels = _mm512_maskz_loadu_epi8(tables.reads[c], in + tables.sources[c]);
    const __m512i order = _mm512_load_si512(tables.orders + 64 * c);
    _mm512_storeu_si512(out + at, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, pixels));
  }
}

LOCKSTEP_WIDE void CopyNarrowWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch,
                                  int width, int height) {
  if (width <= 32) {
    const __mmask32 lanes = Lanes32(width);
    for (int y = 0; y < height; ++y, dest += destPitch, source += sourcePitch) {
      _mm256_mask_storeu_epi8(dest, lanes, _mm256_maskz_loadu_epi8(lanes, source));
    }
    return;
  }
  const __mmask64 lanes = Lanes64(width);
  for (int y = 0; y < height; ++y, dest += destPitch, source += sourcePitch) {
    _mm512_mask_storeu_epi8(dest, lanes, _mm512_maskz_loadu_epi8(lanes, source));
  }
}

void CopyKeyedWideSingle(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
                         int height, KeyRange keyRange) {
  CopyKeyedRows<true>(dest, destPitch, source, sourcePitch, width, height, keyRange);
}

void CopyKeyedWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch, int width,
                   int height, KeyRange keyRange) {
  if (width <= 0 || height <= 0) return;
  if (keyRange.low == keyRange.high) {
    CopyKeyedRows<true>(dest, destPitch, source, sourcePitch, width, height, keyRange);
  } else {
    CopyKeyedRows<false>(dest, destPitch, source, sourcePitch, width, height, keyRange);
  }
}

LOCKSTEP_WIDE void RepeatRowWide(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* row, int width, int count) {
  if (width <= 0) return;
  const int whole = width & ~63;
  const __mmask64 tail = Lanes64(width - whole);
  for (int y = 0; y < count; ++y, dest += destPitch) {
    for (int x = 0; x < whole; x += 64) _mm512_storeu_si512(dest + x, _mm512_loadu_si512(row + x));
    if (tail != 0) _mm512_mask_storeu_epi8(dest + whole, tail, _mm512_maskz_loadu_epi8(tail, row + whole));
  }
}

void StretchNarrowWide(const NarrowStretch& job) {
  if (job.width <= 0 || job.height <= 0) return;
  if (job.keyRange == nullptr) return StretchNarrowRows<false, false>(job);
  if (job.keyRange->low == job.keyRange->high) return StretchNarrowRows<true, true>(job);
  StretchNarrowRows<true, false>(job);
}

}  // namespace lockstep::platform::ddraw
#endif
