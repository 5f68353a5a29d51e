#include "platform/ddraw/blit_kernels.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lockstep::ddraw {
namespace {

void CopyRowKeyedScalar(uint8_t* dest, const uint8_t* source, int width, KeyRange key) {
  const uint8_t span = static_cast<uint8_t>(key.high - key.low);
  for (int x = 0; x < width; ++x) {
    const uint8_t value = source[x];
    if (static_cast<uint8_t>(value - key.low) > span) dest[x] = value;
  }
}

#ifdef __SSE2__
// Keeps the destination where the mask is set, takes the source elsewhere.
inline __m128i Select(__m128i keyed, __m128i dest, __m128i source) {
  return _mm_or_si128(_mm_and_si128(keyed, dest), _mm_andnot_si128(keyed, source));
}

// Rows of 16 pixels or more: whole vectors, the last one overlapping the one before. That
// is safe because the overlapped pixels already hold the result and choosing again gives
// the same value.
void CopyRowKeyedSingle(uint8_t* dest, const uint8_t* source, int width, uint8_t keyValue) {
  const __m128i key = _mm_set1_epi8(static_cast<char>(keyValue));
  auto step = [&](int x) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + x), Select(_mm_cmpeq_epi8(s, key), d, s));
  };
  int x = 0;
  for (; x + 16 <= width; x += 16) step(x);
  if (x < width) step(width - 16);
}

void CopyRowKeyedRange(uint8_t* dest, const uint8_t* source, int width, KeyRange range) {
  // value in low..high  <=>  (value - low) mod 256 <= high - low
  const __m128i low = _mm_set1_epi8(static_cast<char>(range.low));
  const __m128i span = _mm_set1_epi8(static_cast<char>(range.high - range.low));
  auto step = [&](int x) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dest + x));
    const __m128i keyed = _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(s, low), span), span);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + x), Select(keyed, d, s));
  };
  int x = 0;
  for (; x + 16 <= width; x += 16) step(x);
  if (x < width) step(width - 16);
}
#endif

}  // namespace

void FillPixels(uint8_t* dest, ptrdiff_t destPitch, int width, int height, uint8_t value) {
  if (width <= 0 || height <= 0) return;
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
  for (int y = 0; y < height; ++y) {
    std::memcpy(dest + y * destPitch, source + y * sourcePitch, static_cast<size_t>(width));
  }
}

void CopyRowKeyed(uint8_t* dest, const uint8_t* source, int width, KeyRange key) {
#ifdef __SSE2__
  if (width >= 16) {
    if (key.low == key.high) {
      CopyRowKeyedSingle(dest, source, width, key.low);
    } else {
      CopyRowKeyedRange(dest, source, width, key);
    }
    return;
  }
#endif
  CopyRowKeyedScalar(dest, source, width, key);
}

void CopyPixelsKeyed(uint8_t* dest, ptrdiff_t destPitch, const uint8_t* source,
                     ptrdiff_t sourcePitch, int width, int height, KeyRange key) {
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y) CopyRowKeyed(dest + y * destPitch, source + y * sourcePitch, width, key);
}

}  // namespace lockstep::ddraw
