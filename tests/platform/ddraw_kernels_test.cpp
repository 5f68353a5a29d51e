// The blit kernels on plain memory, against a direct reading of the pixel rules.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/ddraw/blit_kernels.h"
#include "platform/ddraw/enlarge_shuffles.h"
#include "platform/ddraw/stretch_kernel.h"

namespace lockstep::platform::ddraw {
namespace {

// A plane of pixels with guard bytes around it, so that writes outside show.
struct Plane {
  Plane(int w, int h, ptrdiff_t p, uint8_t fill) : width(w), height(h), pitch(p),
      bytes(kGuard + static_cast<size_t>(p) * h + kGuard, fill) {}
  uint8_t* Origin() { return bytes.data() + kGuard; }
  uint8_t& At(int x, int y) { return Origin()[y * pitch + x]; }
  static constexpr size_t kGuard = 64;
  int width;
  int height;
  ptrdiff_t pitch;
  std::vector<uint8_t> bytes;
};

void Randomise(Plane& plane, std::mt19937& random) {
  for (uint8_t& byte : plane.bytes) byte = static_cast<uint8_t>(random());
}

bool Keyed(uint8_t value, const KeyRange* keyRange) {
  return keyRange != nullptr && value >= keyRange->low && value <= keyRange->high;
}

// The rule written out: each written pixel takes the source pixel its position maps to.
void ReferenceStretch(Plane& dest, Plane& source, const StretchRects& r, const KeyRange* keyRange) {
  const int64_t dw = r.dest.right - r.dest.left, dh = r.dest.bottom - r.dest.top;
  const int64_t sw = r.source.right - r.source.left, sh = r.source.bottom - r.source.top;
  for (int y = r.part.top; y < r.part.bottom; ++y) {
    for (int x = r.part.left; x < r.part.right; ++x) {
      const int64_t sx = r.source.left + (x - r.dest.left) * sw / dw;
      const int64_t sy = r.source.top + (y - r.dest.top) * sh / dh;
      const uint8_t value = source.At(static_cast<int>(sx), static_cast<int>(sy));
      if (!Keyed(value, keyRange)) dest.At(x, y) = value;
    }
  }
}

TEST(BlitKernels, FillWritesTheRectangleOnly) {
  for (ptrdiff_t pitch : {ptrdiff_t{13}, ptrdiff_t{16}}) {
    Plane plane(13, 5, pitch, 0x11);
    FillPixels(&plane.At(2, 1), pitch, 9, 3, 0xEE);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) {
        const bool inside = x >= 2 && x < 11 && y >= 1 && y < 4;
        EXPECT_EQ(plane.At(x, y), inside ? 0xEE : 0x11) << x << "," << y << " pitch " << pitch;
      }
    }
    EXPECT_EQ(plane.bytes.front(), 0x11);
    EXPECT_EQ(plane.bytes.back(), 0x11);
  }
}

TEST(BlitKernels, CopyMovesEveryRowWithEitherPitch) {
  std::mt19937 random(1);
  // Equal pitches the width's size take one block copy; others go row by row.
  for (ptrdiff_t pitch : {ptrdiff_t{20}, ptrdiff_t{32}}) {
    Plane source(20, 6, pitch, 0);
    Plane dest(20, 6, pitch, 0x55);
    Randomise(source, random);
    CopyPixels(dest.Origin(), pitch, source.Origin(), pitch, 20, 6);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 20; ++x) EXPECT_EQ(dest.At(x, y), source.At(x, y));
      for (int x = 20; x < pitch; ++x) EXPECT_EQ(dest.At(x, y), 0x55) << "padding written";
    }
  }
}

TEST(BlitKernels, KeyedRowsMatchTheRuleAtEveryWidth) {
  std::mt19937 random(2);
  const KeyRange keys[] = {{0, 0}, {255, 255}, {7, 7}, {10, 200}, {0, 255}, {100, 101}};
  for (const KeyRange& keyRange : keys) {
    for (int width = 0; width <= 70; ++width) {
      std::vector<uint8_t> source(width + 32), dest(width + 32), expected;
      for (auto& byte : source) byte = static_cast<uint8_t>(random() % 4 == 0 ? keyRange.low : random());
      for (auto& byte : dest) byte = static_cast<uint8_t>(random());
      expected = dest;
      for (int x = 0; x < width; ++x) {
        if (!Keyed(source[x], &keyRange)) expected[x] = source[x];
      }
      KeyedRowWriter(keyRange).Write(dest.data(), source.data(), width);
      ASSERT_EQ(dest, expected) << "width " << width << " key " << int{keyRange.low} << ".." << int{keyRange.high};
    }
  }
}

TEST(BlitKernels, StretchTwiceMakesTwoByTwoBlocks) {
  Plane source(24, 24, 32, 0);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) source.At(x, y) = static_cast<uint8_t>(1 + x + 24 * y % 200);
  }
  Plane dest(48, 48, 48, 0);
  StretchPixels(dest.Origin(), dest.pitch, source.Origin(), source.pitch,
                StretchRects{{0, 0, 48, 48}, {0, 0, 24, 24}, {0, 0, 48, 48}}, nullptr);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) ASSERT_EQ(dest.At(x, y), source.At(x / 2, y / 2)) << x << "," << y;
  }
}

TEST(BlitKernels, ShrinkKeepsTheFirstPixelOfEachBlockAndEnlargingMakesUniformBlocks) {
  std::mt19937 random(3);
  Plane screen(640, 480, 640, 0);
  Randomise(screen, random);
  Plane small(32, 24, 32, 0);
  StretchPixels(small.Origin(), small.pitch, screen.Origin(), screen.pitch,
                StretchRects{{0, 0, 32, 24}, {0, 0, 640, 480}, {0, 0, 32, 24}}, nullptr);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(small.At(x, y), screen.At(20 * x, 20 * y));
  }
  Plane back(640, 480, 640, 0);
  StretchPixels(back.Origin(), back.pitch, small.Origin(), small.pitch,
                StretchRects{{0, 0, 640, 480}, {0, 0, 32, 24}, {0, 0, 640, 480}}, nullptr);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(back.At(x, y), screen.At(x / 20 * 20, y / 20 * 20));
  }
}

TEST(BlitKernels, SizesThatAreNoMultipleSpreadTheBlocks) {
  // 10 columns kept as 3 and spread back: blocks of 4, 3 and 3 (10 * k / 3 rounded down).
  Plane row(10, 1, 16, 0);
  for (int x = 0; x < 10; ++x) row.At(x, 0) = static_cast<uint8_t>(x + 1);
  Plane kept(3, 1, 16, 0);
  StretchPixels(kept.Origin(), kept.pitch, row.Origin(), row.pitch, StretchRects{{0, 0, 3, 1}, {0, 0, 10, 1}, {0, 0, 3, 1}},
                nullptr);
  EXPECT_EQ((std::vector<int>{kept.At(0, 0), kept.At(1, 0), kept.At(2, 0)}), (std::vector<int>{1, 4, 7}));
  Plane spread(10, 1, 16, 0);
  StretchPixels(spread.Origin(), spread.pitch, kept.Origin(), kept.pitch,
                StretchRects{{0, 0, 10, 1}, {0, 0, 3, 1}, {0, 0, 10, 1}}, nullptr);
  std::vector<int> got;
  for (int x = 0; x < 10; ++x) got.push_back(spread.At(x, 0));
  EXPECT_EQ(got, (std::vector<int>{1, 1, 1, 1, 4, 4, 4, 7, 7, 7}));
}

// Random stretches, shrinks and mixed ones, keyed or not, of whole blits and of parts of
// them, against the rule; nothing outside the part may change. Every way of enlarging is
// checked: plain, with SSSE3 shuffles, with AVX2 ones and with AVX-512's byte masks and
// permutes, where the processor has them.
class StretchAnyPart : public ::testing::TestWithParam<ShuffleLevel> {
 protected:
  void SetUp() override {
    LimitShuffles(GetParam());
    if (AvailableShuffles() != GetParam()) GTEST_SKIP() << "the processor lacks these shuffles";
  }
  void TearDown() override { LimitShuffles(ShuffleLevel::Avx512); }
};

INSTANTIATE_TEST_SUITE_P(BlitKernels, StretchAnyPart,
                         ::testing::Values(ShuffleLevel::None, ShuffleLevel::Ssse3, ShuffleLevel::Avx2,
                                           ShuffleLevel::Avx512),
                         [](const ::testing::TestParamInfo<ShuffleLevel>& param) {
                           switch (param.param) {
                             case ShuffleLevel::None:
                               return "Plain";
                             case ShuffleLevel::Ssse3:
                               return "Ssse3";
                             case ShuffleLevel::Avx2:
                               return "Avx2";
                             case ShuffleLevel::Avx512:
                               return "Avx512";
                           }
                           return "Unknown";
                         });

// Opaque and keyed copies of every width a tile, a glyph or a strip has, short rows (copied
// in registers) and long ones, with the processor's vectors and without: each row as the
// rule says, nothing beside the rectangle written.
TEST_P(StretchAnyPart, CopiesOfEveryWidthMatchTheRule) {
  std::mt19937 random(5);
  const KeyRange keys[] = {{0, 0}, {255, 255}, {10, 200}};
  for (int width = 1; width <= 100; ++width) {
    for (int keyed = -1; keyed < 3; ++keyed) {
      const KeyRange* keyRange = keyed < 0 ? nullptr : &keys[keyed];
      const int height = 1 + width % 5;
      Plane source(width, height, width + 3, 0);
      Plane dest(width + 2, height, width + 7, 0);
      Randomise(source, random);
      if (keyRange != nullptr) {
        for (uint8_t& byte : source.bytes) byte = random() % 3 == 0 ? keyRange->low : byte;
      }
      Randomise(dest, random);
      Plane expected = dest;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (!Keyed(source.At(x, y), keyRange)) expected.At(x + 1, y) = source.At(x, y);
        }
      }
      if (keyRange != nullptr) {
        CopyPixelsKeyed(&dest.At(1, 0), dest.pitch, source.Origin(), source.pitch, width, height, *keyRange);
      } else {
        CopyPixels(&dest.At(1, 0), dest.pitch, source.Origin(), source.pitch, width, height);
      }
      ASSERT_EQ(dest.bytes, expected.bytes) << "width " << width << (keyRange ? " keyed" : " opaque") << " key "
                                            << keyed;
    }
  }
}

// Fills of every width up to a few vectors, in rows apart and in rows that follow one
// another (one run of the whole rectangle), each exactly the rectangle.
TEST_P(StretchAnyPart, FillsOfEveryWidthWriteTheRectangleOnly) {
  for (int width = 1; width <= 140; ++width) {
    for (int gap : {0, 5}) {
      const int height = 1 + width % 7;
      const ptrdiff_t pitch = width + gap;
      Plane plane(width, height, pitch, 0x11);
      FillPixels(plane.Origin(), pitch, width, height, 0xEE);
      Plane expected(width, height, pitch, 0x11);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) expected.At(x, y) = 0xEE;
      }
      ASSERT_EQ(plane.bytes, expected.bytes) << "width " << width << " height " << height << " pitch " << pitch;
    }
  }
}

TEST_P(StretchAnyPart, MatchesTheRule) {
  std::mt19937 random(4);
  auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  for (int round = 0; round < 3000; ++round) {
    const int sourceW = between(1, 80), sourceH = between(1, 40);
    Plane source(sourceW, sourceH, sourceW + between(0, 9), 0);
    Randomise(source, random);
    RECT from;
    from.left = between(0, sourceW - 1);
    from.right = between(from.left + 1, sourceW);
    from.top = between(0, sourceH - 1);
    from.bottom = between(from.top + 1, sourceH);

    const int destW = between(1, 90), destH = between(1, 40);
    Plane dest(destW, destH, destW + between(0, 9), 0);
    Randomise(dest, random);
    RECT to;
    to.left = between(-100, destW - 1);
    to.right = between(to.left + 1, to.left + 200);
    to.top = between(-50, destH - 1);
    to.bottom = between(to.top + 1, to.top + 100);
    // The part: some piece of the destination rectangle inside the plane.
    RECT part{std::max<LONG>(to.left, 0), std::max<LONG>(to.top, 0), std::min<LONG>(to.right, destW),
              std::min<LONG>(to.bottom, destH)};
    if (part.left >= part.right || part.top >= part.bottom) continue;
    if (random() % 2 == 0) {
      part.left = between(part.left, part.right - 1);
      part.right = between(part.left + 1, part.right);
      part.top = between(part.top, part.bottom - 1);
      part.bottom = between(part.top + 1, part.bottom);
    }
    const uint8_t low = static_cast<uint8_t>(random());
    KeyRange keyRange{low, static_cast<uint8_t>(random() % 2 == 0 ? low : between(low, 255))};
    const KeyRange* useKey = random() % 2 == 0 ? &keyRange : nullptr;
    if (useKey != nullptr) {
      // Make keyed pixels common enough to matter.
      for (uint8_t& byte : source.bytes) {
        if (random() % 3 == 0) byte = keyRange.low;
      }
    }
    const StretchRects rects{to, from, part};
    Plane expected = dest;
    ReferenceStretch(expected, source, rects, useKey);
    StretchPixels(dest.Origin(), dest.pitch, source.Origin(), source.pitch, rects, useKey);
    ASSERT_EQ(dest.bytes, expected.bytes) << "round " << round << ": " << sourceW << "x" << sourceH << " ("
                                          << from.left << "," << from.top << "," << from.right << ","
                                          << from.bottom << ") to (" << to.left << "," << to.top << ","
                                          << to.right << "," << to.bottom << ") part (" << part.left << ","
                                          << part.top << "," << part.right << "," << part.bottom << ")";
  }
}

// A glyph cell drawn keyed at every size from 1 to 70 pixels, whole and cut at each edge
// and at all of them: rows narrow enough to be held in registers, of every width whether
// a multiple of 16 or not, and wider ones.
TEST_P(StretchAnyPart, KeyedGlyphsOfEverySizeAndCutMatchTheRule) {
  struct Cut {
    const char* name;
    int left, top, right, bottom;  // pixels cut off each side of the drawn square
  };
  const Cut cuts[] = {{"whole", 0, 0, 0, 0},  {"left", 5, 0, 0, 0},   {"top", 0, 3, 0, 0},
                      {"right", 0, 0, 7, 0},  {"bottom", 0, 0, 0, 2}, {"every edge", 1, 4, 3, 1}};
  const KeyRange keys[] = {{255, 255}, {0, 0}, {40, 90}};
  std::mt19937 random(5);
  Plane font(640, 48, 640, 0);
  for (const KeyRange& keyRange : keys) {
    for (uint8_t& byte : font.bytes) byte = random() % 2 == 0 ? keyRange.high : static_cast<uint8_t>(random());
    for (int size = 1; size <= 70; ++size) {
      for (const Cut& cut : cuts) {
        // The square stands on the destination's edges, so the cut pixels lie outside it.
        const RECT to{-cut.left, -cut.top, size - cut.left, size - cut.top};
        const RECT part{0, 0, size - cut.left - cut.right, size - cut.top - cut.bottom};
        if (part.right <= 0 || part.bottom <= 0) continue;
        Plane dest(part.right, part.bottom, part.right + 3, 0);
        Randomise(dest, random);
        const StretchRects rects{to, RECT{48, 24, 72, 48}, part};
        Plane expected = dest;
        ReferenceStretch(expected, font, rects, &keyRange);
        StretchPixels(dest.Origin(), dest.pitch, font.Origin(), font.pitch, rects, &keyRange);
        ASSERT_EQ(dest.bytes, expected.bytes) << "size " << size << ", cut " << cut.name << ", key "
                                              << int{keyRange.low} << ".." << int{keyRange.high};
      }
    }
  }
}

}  // namespace
}  // namespace lockstep::platform::ddraw
