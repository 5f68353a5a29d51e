#include "platform/ddraw/enlarge_shuffles.h"

#include <algorithm>

#if LOCKSTEP_SHUFFLE_ENLARGE
#include <immintrin.h>
#endif

namespace lockstep::platform::ddraw {
namespace {

ShuffleLevel ProcessorShuffles() {
#if LOCKSTEP_SHUFFLE_ENLARGE
  __builtin_cpu_init();  // this may run before the runtime's own constructors
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi")) {
    return ShuffleLevel::Avx512;
  }
  return __builtin_cpu_supports("avx2")    ? ShuffleLevel::Avx2
         : __builtin_cpu_supports("ssse3") ? ShuffleLevel::Ssse3
                                           : ShuffleLevel::None;
#else
  return ShuffleLevel::None;
#endif
}

// The 16 written columns from `at` on: where their load starts and the shuffle order.
void PlanChunk(const int32_t* columns, int at, int32_t& source, uint8_t* order) {
  source = columns[at];
  for (int i = 0; i < 16; ++i) order[i] = static_cast<uint8_t>(columns[at + i] - source);
}

}  // namespace

ShuffleLevel activeShuffles = ProcessorShuffles();

void LimitShuffles(ShuffleLevel most) { activeShuffles = std::min(ProcessorShuffles(), most); }

void PlanShuffles(ShuffleTables& tables, const int32_t* columns, int width, ShuffleLevel level) {
  tables.chunks = (width + 15) / 16;
  for (int c = 0; c < tables.chunks; ++c) {
    PlanChunk(columns, c + 1 < tables.chunks ? 16 * c : width - 16, tables.sources[c], tables.orders + 16 * c);
  }
  tables.halves = level >= ShuffleLevel::Avx2 && width >= 32 && width <= kNarrowRow;
  if (!tables.halves) return;
  const int starts[4] = {0, 16, width - 32, width - 16};
  for (int h = 0; h < 4; ++h) PlanChunk(columns, starts[h], tables.halfSources[h], tables.halfOrders + 16 * h);
}

#if LOCKSTEP_SHUFFLE_ENLARGE
namespace {

__attribute__((target("ssse3"))) inline __m128i ShuffleChunk(const uint8_t* in, const ShuffleTables& tables,
                                                                int chunk) {
  const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + tables.sources[chunk]));
  return _mm_shuffle_epi8(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(tables.orders + 16 * chunk)));
}

// All ones where a pixel is keyed: value in low..high <=> (value - low) mod 256 <= high - low.
template <bool kSingle>
__attribute__((target("ssse3"))) inline __m128i KeyedMask(__m128i pixels, __m128i low, __m128i span) {
  if constexpr (kSingle) return _mm_cmpeq_epi8(pixels, low);
  return _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(pixels, low), span), span);
}

template <bool kSingle>
__attribute__((target("avx2"))) inline __m256i KeyedMask(__m256i pixels, __m256i low, __m256i span) {
  if constexpr (kSingle) return _mm256_cmpeq_epi8(pixels, low);
  return _mm256_cmpeq_epi8(_mm256_max_epu8(_mm256_sub_epi8(pixels, low), span), span);
}

// A wide keyed row, chunk by chunk. The overlapping last chunk is blended first, from the
// destination as it was: read after the chunk before it is stored, it would stall.
template <bool kSingle>
__attribute__((target("ssse3"))) void ShuffleRowKeyed(uint8_t* out, const uint8_t* in, const ShuffleTables& tables,
                                                       int width, __m128i low, __m128i span) {
  auto blend = [&](int chunk, int at) {
    const __m128i pixels = ShuffleChunk(in, tables, chunk);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + at));
    const __m128i keyed = KeyedMask<kSingle>(pixels, low, span);
    return _mm_or_si128(_mm_and_si128(keyed, d), _mm_andnot_si128(keyed, pixels));
  };
  const int last = tables.chunks - 1;
  const __m128i tail = blend(last, width - 16);
  for (int c = 0; c < last; ++c) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * c), blend(c, 16 * c));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + width - 16), tail);
}

template <bool kSingle>
__attribute__((target("ssse3"))) void EnlargeWideKeyed(KeyedEnlargement job, const ShuffleTables& tables) {
  const __m128i low = _mm_set1_epi8(static_cast<char>(job.keyRange.low));
  const __m128i span = _mm_set1_epi8(static_cast<char>(job.keyRange.high - job.keyRange.low));
  for (int y = 0; y < job.height; ++y, job.rows.Next(), job.out += job.destPitch) {
    ShuffleRowKeyed<kSingle>(job.out, job.in + job.rows.quotient * job.sourcePitch, tables, job.width, low, span);
  }
}

// Narrow rows (a glyph drawn large): each source row that shows is shuffled and tested
// against the key once, in registers, and then only blended into each destination row
// that shows it (a glyph enlarged about two times shows each of its rows two or three
// times). All of a destination row is read before any of it is written, so the
// overlapping last chunk never reads back a fresh store. The chunk loops are unrolled so
// that the chunks stay in registers.
template <int kChunks, bool kSingle>
__attribute__((target("ssse3"))) void EnlargeNarrowKeyed(KeyedEnlargement job, const ShuffleTables& tables) {
  const __m128i low = _mm_set1_epi8(static_cast<char>(job.keyRange.low));
  const __m128i span = _mm_set1_epi8(static_cast<char>(job.keyRange.high - job.keyRange.low));
  int at[kChunks];
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c) at[c] = c + 1 < kChunks ? 16 * c : job.width - 16;
  for (int y = 0; y < job.height;) {
    const int64_t row = job.rows.quotient;
    const uint8_t* in = job.in + row * job.sourcePitch;
    __m128i keyed[kChunks];
    __m128i shown[kChunks];  // the pixels that are written, 0 where keyed
#pragma GCC unroll 4
    for (int c = 0; c < kChunks; ++c) {
      const __m128i pixels = ShuffleChunk(in, tables, c);
      keyed[c] = KeyedMask<kSingle>(pixels, low, span);
      shown[c] = _mm_andnot_si128(keyed[c], pixels);
    }
    do {
      __m128i blended[kChunks];
#pragma GCC unroll 4
      for (int c = 0; c < kChunks; ++c) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.out + at[c]));
        blended[c] = _mm_or_si128(_mm_and_si128(keyed[c], d), shown[c]);
      }
#pragma GCC unroll 4
      for (int c = 0; c < kChunks; ++c) _mm_storeu_si128(reinterpret_cast<__m128i*>(job.out + at[c]), blended[c]);
      job.out += job.destPitch;
      ++y;
      job.rows.Next();
    } while (y < job.height && job.rows.quotient == row);
  }
}

__attribute__((target("avx2"))) inline __m256i ShuffleHalves(const uint8_t* in, int32_t lowHalf, int32_t highHalf,
                                                                __m256i order) {
  return _mm256_shuffle_epi8(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(in + highHalf),
                                                 reinterpret_cast<const __m128i*>(in + lowHalf)),
                             order);
}

// The same with AVX2 for rows of 32 to 64 pixels: two 32-pixel vectors, at 0 and at
// width - 32, each made of two shuffled 16-pixel halves.
template <bool kSingle>
__attribute__((target("avx2"))) void EnlargeNarrowKeyedAvx2(KeyedEnlargement job, const ShuffleTables& tables) {
  const __m256i low = _mm256_set1_epi8(static_cast<char>(job.keyRange.low));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(job.keyRange.high - job.keyRange.low));
  const __m256i orderA = _mm256_load_si256(reinterpret_cast<const __m256i*>(tables.halfOrders));
  const __m256i orderB = _mm256_load_si256(reinterpret_cast<const __m256i*>(tables.halfOrders + 32));
  // Held in registers: the compiler cannot tell that the stores below leave them alone.
  const int32_t sources[4] = {tables.halfSources[0], tables.halfSources[1], tables.halfSources[2],
                              tables.halfSources[3]};
  uint8_t* const end = job.out + job.width - 32;
  ptrdiff_t offset = 0;
  for (int y = 0; y < job.height;) {
    const int64_t row = job.rows.quotient;
    const uint8_t* in = job.in + row * job.sourcePitch;
    const __m256i a = ShuffleHalves(in, sources[0], sources[1], orderA);
    const __m256i b = ShuffleHalves(in, sources[2], sources[3], orderB);
    const __m256i keyedA = KeyedMask<kSingle>(a, low, span);
    const __m256i keyedB = KeyedMask<kSingle>(b, low, span);
    const __m256i shownA = _mm256_andnot_si256(keyedA, a);
    const __m256i shownB = _mm256_andnot_si256(keyedB, b);
    do {
      const __m256i dA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(job.out + offset));
      const __m256i dB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(end + offset));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(job.out + offset), _mm256_or_si256(_mm256_and_si256(keyedA, dA), shownA));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(end + offset), _mm256_or_si256(_mm256_and_si256(keyedB, dB), shownB));
      offset += job.destPitch;
      ++y;
      job.rows.Next();
    } while (y < job.height && job.rows.quotient == row);
  }
}

template <bool kSingle>
void EnlargeKeyedWith(const KeyedEnlargement& job, const ShuffleTables& tables) {
  if (tables.halves) return EnlargeNarrowKeyedAvx2<kSingle>(job, tables);
  switch (tables.chunks) {
    case 1:
      return EnlargeNarrowKeyed<1, kSingle>(job, tables);
    case 2:
      return EnlargeNarrowKeyed<2, kSingle>(job, tables);
    case 3:
      return EnlargeNarrowKeyed<3, kSingle>(job, tables);
    case 4:
      return EnlargeNarrowKeyed<4, kSingle>(job, tables);
    default:
      return EnlargeWideKeyed<kSingle>(job, tables);
  }
}

}  // namespace

__attribute__((target("ssse3"))) void ShuffleRow(uint8_t* out, const uint8_t* in, const ShuffleTables& tables,
                                                  int width) {
  for (int c = 0; c < tables.chunks; ++c) {
    const int at = c + 1 < tables.chunks ? 16 * c : width - 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), ShuffleChunk(in, tables, c));
  }
}

void EnlargeKeyed(const KeyedEnlargement& job, const ShuffleTables& tables) {
  if (job.keyRange.low == job.keyRange.high) {
    EnlargeKeyedWith<true>(job, tables);
  } else {
    EnlargeKeyedWith<false>(job, tables);
  }
}
#endif

}  // namespace lockstep::platform::ddraw
