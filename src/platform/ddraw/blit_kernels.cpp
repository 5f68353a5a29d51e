#include "platform/ddraw/blit_kernels.h"

#include <cstring>

#include "platform/ddraw/enlarge_shuffles.h"
#include "platform/ddraw/wide_kernels.h"

#if LOCKSTEP_SHUFFLE_ENLARGE
#include <immintrin.h>
#endif

namespace lockstep::platform::ddraw {
namespace {

// Rows this wide at most are copied in registers: for a tile or a glyph, a call of memcpy
// a row costs more than the row.
constexpr int kShortRow = 64;

template <size_t kBytes>
inline void CopyPiece(uint8_t* dest, const uint8_t* source) {
  struct Piece {
    uint8_t bytes[kBytes];
  } piece;
  std::memcpy(&piece, source, kBytes);
  std::memcpy(dest, &piece, kBytes);
}

// A row of 1 to kShortRow pixels in pieces of 16, 8, 4 or 1 bytes, the last piece ending
// at the row's end and overlapping the one before (source and destination never overlap).
inline void CopyShortRow(uint8_t* dest, const uint8_t* source, int width) {
  if (width >= 16) {
    for (int x = 0; x + 16 < width; x += 16) CopyPiece<16>(dest + x, source + x);
    CopyPiece<16>(dest + width - 16, source + width - 16);
  } else if (width >= 8) {
    CopyPiece<8>(dest, source);
    CopyPiece<8>(dest + width - 8, source + width - 8);
  } else if (width >= 4) {
    CopyPiece<4>(dest, source);
    CopyPiece<4>(dest + width - 4, source + width - 4);
  } else {
    for (int x = 0; x < width; ++x) dest[x] = source[x];
  }
}

#if LOCKSTEP_SHUFFLE_ENLARGE
// Keyed rows of 32 pixels or more in 32-pixel vectors, the last one overlapping the one
// before and worked out first, as KeyedRowWriter does with 16: a walker's row is one vector.
template <bool kSingle>
__attribute__((target("avx2"))) inline __m256i BlendKeyed(const uint8_t* dest, const uint8_t* source, __m256i low,
                                                          __m256i span) {
  const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest));
  const __m256i keyed = kSingle ? _mm256_cmpeq_epi8(s, low)
                                : _mm256_cmpeq_epi8(_mm256_max_epu8(_mm256_sub_epi8(s, low), span), span);
  return _mm256_blendv_epi8(s, d, keyed);
}

template <bool kSingle>
__attribute__((target("avx2"))) void CopyKeyedAvx2(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source,
                                                   ptrdiff_t sourcePitch, int width, int height, KeyRange keyRange) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(keyRange.low));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(keyRange.high - keyRange.low));
  const int last = width - 32;
  for (int y = 0; y < height; ++y, dest += destPitch, source += sourcePitch) {
    const __m256i tail = BlendKeyed<kSingle>(dest + last, source + last, low, span);
    for (int x = 0; x < last; x += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x), BlendKeyed<kSingle>(dest + x, source + x, low, span));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + last), tail);
  }
}

// A row of 32 bytes or more in 32-byte stores, four at a time, the last one ending at the
// row's end. Stores from a register beat the C library's memset here (its string
// instruction), for the status strip's 40 KB and a whole page alike.
__attribute__((target("avx2"))) void FillRowAvx2(uint8_t* dest, size_t length, __m256i value) {
  size_t x = 0;
  for (; x + 128 <= length; x += 128) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x), value);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x + 32), value);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x + 64), value);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x + 96), value);
  }
  for (; x + 32 <= length; x += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + x), value);
  if (x < length) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + length - 32), value);
}

__attribute__((target("avx2"))) void FillAvx2(uint8_t* dest, ptrdiff_t destPitch, int width, int height,
                                              uint8_t value) {
  const __m256i pixels = _mm256_set1_epi8(static_cast<char>(value));
  if (destPitch == width) {
    FillRowAvx2(dest, static_cast<size_t>(width) * static_cast<size_t>(height), pixels);
    return;
  }
  for (int y = 0; y < height; ++y) FillRowAvx2(dest + y * destPitch, static_cast<size_t>(width), pixels);
}
#endif

}  // namespace

void FillPixels(uint8_t* dest, ptrdiff_t destPitch, int width, int height, uint8_t value) {
  if (width <= 0 || height <= 0) return;
#if LOCKSTEP_SHUFFLE_ENLARGE
  if (AvailableShuffles() >= ShuffleLevel::Avx2 && (width >= 32 || destPitch == width) &&
      static_cast<int64_t>(width) * height >= 32) {
    FillAvx2(dest, destPitch, width, height, value);
    return;
  }
#endif
  if (destPitch == width) {
    std::memset(dest, value, static_cast<size_t>(width) * static_cast<size_t>(height));
    return;
  }
  for (int y = 0; y < height; ++y) std::memset(dest + y * destPitch, value, static_cast<size_t>(width));
}

void CopyPixels(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source, ptrdiff_t sourcePitch,
                int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (destPitch == width && sourcePitch == width) {
    std::memcpy(dest, source, static_cast<size_t>(width) * static_cast<size_t>(height));
    return;
  }
  if (width <= kShortRow) {
#if LOCKSTEP_SHUFFLE_ENLARGE
    if (AvailableShuffles() == ShuffleLevel::Avx512) {
      CopyNarrowWide(dest, destPitch, source, sourcePitch, width, height);
      return;
    }
#endif
    for (int y = 0; y < height; ++y) CopyShortRow(dest + y * destPitch, source + y * sourcePitch, width);
    return;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(dest + y * destPitch, source + y * sourcePitch, static_cast<size_t>(width));
  }
}

void CopyPixelsKeyed(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source,
                     ptrdiff_t sourcePitch, int width, int height, KeyRange keyRange) {
  if (width <= 0 || height <= 0) return;
#if LOCKSTEP_SHUFFLE_ENLARGE
  const ShuffleLevel level = AvailableShuffles();
  if (level == ShuffleLevel::Avx512) {
    if (keyRange.low == keyRange.high) {
      CopyKeyedWideSingle(dest, destPitch, source, sourcePitch, width, height, keyRange);
    } else {
      CopyKeyedWide(dest, destPitch, source, sourcePitch, width, height, keyRange);
    }
    return;
  }
  if (width >= 32 && level == ShuffleLevel::Avx2) {
    if (keyRange.low == keyRange.high) {
      CopyKeyedAvx2<true>(dest, destPitch, source, sourcePitch, width, height, keyRange);
    } else {
      CopyKeyedAvx2<false>(dest, destPitch, source, sourcePitch, width, height, keyRange);
    }
    return;
  }
#endif
  const KeyedRowWriter writer(keyRange);
  for (int y = 0; y < height; ++y) writer.Write(dest + y * destPitch, source + y * sourcePitch, width);
}

}  // namespace lockstep::platform::ddraw
