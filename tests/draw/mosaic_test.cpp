// Mosaic and MosaicSurface: rectangles pixelated into blocks of one value each.
#include <windows.h>
#include <ddraw.h>

#include <set>
#include <vector>

#include "draw/graphics.h"
#include "draw/support/display_fixture.h"

namespace {

// A value for every pixel that differs from its neighbours, so blocks show.
uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13 + (x / 3) * (y / 5)) % 251); }

class MosaicTest : public draw_test::DisplayFixture {
 protected:
  LPDIRECTDRAWSURFACE Patterned(int width, int height) {
    LPDIRECTDRAWSURFACE surface = Made(width, height);
    draw_test::Paint(surface, Pattern);
    return surface;
  }

  // Every block of the rectangle holds one value, taken from inside the block.
  void ExpectBlocks(const draw_test::Picture& picture, int left, int top, int columns, int rows, int blockWidth,
                    int blockHeight) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        int x0 = left + column * blockWidth, y0 = top + row * blockHeight;
        uint8_t value = picture.At(x0, y0);
        std::set<uint8_t> original;
        for (int y = y0; y < y0 + blockHeight; ++y) {
          for (int x = x0; x < x0 + blockWidth; ++x) {
            ASSERT_EQ(picture.At(x, y), value) << "block " << column << "," << row << " at " << x << "," << y;
            original.insert(Pattern(x, y));
          }
        }
        ASSERT_TRUE(original.count(value)) << "block " << column << "," << row << " shows a pixel of another block";
      }
    }
  }
};

TEST_F(MosaicTest, LevelTwentyOnTheScreenGivesBlocksOfTwentyPixels) {
  LPDIRECTDRAWSURFACE surface = Patterned(640, 480);
  graphics.MosaicSurface(surface, 20);
  ExpectBlocks(draw_test::ReadPicture(surface), 0, 0, 32, 24, 20, 20);
}

TEST_F(MosaicTest, EveryLevelOfTheEndingGivesUniformBlocks) {
  // The ending counts down from 20; levels that divide the screen give square blocks.
  for (int level : {16, 10, 8, 5, 4, 2}) {
    LPDIRECTDRAWSURFACE surface = Patterned(640, 480);
    graphics.MosaicSurface(surface, level);
    ExpectBlocks(draw_test::ReadPicture(surface), 0, 0, 640 / level, 480 / level, level, level);
  }
}

TEST_F(MosaicTest, ARectangleIsTheOnlyPartTouched) {
  LPDIRECTDRAWSURFACE surface = Patterned(200, 200);
  graphics.Mosaic(surface, 100, 100, 160, 130, 10);
  draw_test::Picture picture = draw_test::ReadPicture(surface);
  ExpectBlocks(picture, 100, 100, 6, 3, 10, 10);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (x >= 100 && x < 160 && y >= 100 && y < 130) continue;
      ASSERT_EQ(picture.At(x, y), Pattern(x, y)) << x << "," << y;
    }
  }
}

TEST_F(MosaicTest, UnevenBlocksAreSpreadOverTheRectangle) {
  // 25 x 10 with block 10: two columns of 12 or 13 pixels, one row of 10.
  LPDIRECTDRAWSURFACE surface = Patterned(25, 10);
  graphics.Mosaic(surface, 0, 0, 25, 10, 10);
  draw_test::Picture picture = draw_test::ReadPicture(surface);
  for (int y = 0; y < 10; ++y) {
    std::vector<int> runs{1};
    for (int x = 1; x < 25; ++x) {
      if (picture.At(x, y) == picture.At(x - 1, y)) {
        ++runs.back();
      } else {
        runs.push_back(1);
      }
    }
    ASSERT_EQ(runs.size(), 2u) << "row " << y;
    EXPECT_TRUE(runs[0] == 12 || runs[0] == 13) << runs[0];
    ASSERT_EQ(picture.At(0, y), picture.At(0, 0));
  }
}

TEST_F(MosaicTest, BlocksBelowTwoLeaveThePictureAlone) {
  for (int block : {1, 0, -1, -20}) {
    LPDIRECTDRAWSURFACE surface = Patterned(64, 48);
    draw_test::Picture before = draw_test::ReadPicture(surface);
    graphics.Mosaic(surface, 0, 0, 64, 48, block);
    EXPECT_EQ(draw_test::ReadPicture(surface).pixels, before.pixels) << "block " << block;
  }
}

TEST_F(MosaicTest, ABlockLargerThanTheRectangleMakesItOneBlock) {
  LPDIRECTDRAWSURFACE surface = Patterned(30, 20);
  graphics.Mosaic(surface, 0, 0, 30, 20, 50);
  ExpectBlocks(draw_test::ReadPicture(surface), 0, 0, 1, 1, 30, 20);
}

// The ending draws its picture pixelated straight onto the page: at every level it counts
// through, the page must be what a copy and then MosaicSurface make, the picture untouched.
TEST_F(MosaicTest, MosaicFromGivesTheCopyPixelatedAtEveryLevel) {
  LPDIRECTDRAWSURFACE picture = Patterned(640, 480);
  const draw_test::Picture original = draw_test::ReadPicture(picture);
  LPDIRECTDRAWSURFACE expected = Made(640, 480);
  LPDIRECTDRAWSURFACE page = Made(640, 480);
  for (int level = 20; level >= -1; --level) {
    graphics.Blit(expected, 0, 0, 640, 480, picture, 0, 0, 640, 480, DDBLT_WAIT);
    graphics.MosaicSurface(expected, level);
    graphics.FillSurface(page, 77);  // what the page held before must not show through
    graphics.MosaicFrom(page, picture, level);
    ASSERT_EQ(draw_test::ReadPicture(page).pixels, draw_test::ReadPicture(expected).pixels) << "level " << level;
    ASSERT_EQ(draw_test::ReadPicture(picture).pixels, original.pixels) << "level " << level;
  }
  graphics.MosaicFrom(nullptr, picture, 20);
  graphics.MosaicFrom(page, nullptr, 20);
  EXPECT_EQ(draw_test::ReadPicture(picture).pixels, original.pixels);
}

TEST_F(MosaicTest, NothingHappensWithoutASurfaceOrARectangle) {
  graphics.MosaicSurface(nullptr, 20);
  graphics.Mosaic(nullptr, 0, 0, 10, 10, 2);
  LPDIRECTDRAWSURFACE surface = Patterned(16, 16);
  draw_test::Picture before = draw_test::ReadPicture(surface);
  graphics.Mosaic(surface, 10, 10, 5, 5, 2);
  graphics.Mosaic(surface, -2147483647, 0, 2147483647, 16, 2);
  EXPECT_EQ(draw_test::ReadPicture(surface).pixels, before.pixels);
}

}  // namespace
