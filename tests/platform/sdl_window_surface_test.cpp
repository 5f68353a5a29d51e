// The real driver's own scaling of the display into the window's surface, against the
// plain rule of nearest neighbour: output pixel (x, y) of the target shows frame pixel
// (x * width / w, y * height / h); only the rows of the band are written.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/drivers/sdl/sdl_shown_frame.h"
#include "platform/drivers/sdl/sdl_window_surface.h"
#include "support/case_name.h"

namespace lockstep::platform {
namespace {

constexpr uint32_t kUntouched = 0x12345678u;

struct ScaleCase {
  const char* name;
  int outWidth, outHeight;  // the window
  int first, last;          // the band of the frame's rows
  Uint32 format;
};

class ScaleRowsCase : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleRowsCase, WritesTheBandsRowsByNearestNeighbourAndNothingElse) {
  const ScaleCase& c = GetParam();
  constexpr int kWidth = 64, kHeight = 48;
  std::mt19937 random(7);
  std::vector<uint32_t> picture(kWidth * kHeight);
  for (uint32_t& pixel : picture) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
  ShownFrame frame;
  ASSERT_EQ(frame.Take(picture, kWidth, kHeight).Rows(), kHeight);

  SDL_PixelFormat* format = SDL_AllocFormat(c.format);
  ASSERT_NE(format, nullptr);
  const int pitch = c.outWidth * 4 + 12;  // rows wider than the window, as a surface's may be
  std::vector<uint32_t> out(static_cast<size_t>(pitch / 4) * c.outHeight, kUntouched);
  const SDL_Rect target = DisplayTarget(c.outWidth, c.outHeight, kWidth, kHeight);
  RowBand rows = ScaleRows(frame, RowBand{c.first, c.last}, target, *format, out.data(), pitch);

  int written = 0, wrong = 0;
  for (int y = 0; y < c.outHeight; ++y) {
    for (int x = 0; x < c.outWidth; ++x) {
      const uint32_t got = out[static_cast<size_t>(y) * (pitch / 4) + x];
      const int dy = y - target.y, dx = x - target.x;
      const bool inside = dx >= 0 && dy >= 0 && dx < target.w && dy < target.h;
      const int sy = inside ? static_cast<int>(int64_t{dy} * kHeight / target.h) : -1;
      if (!inside || sy < c.first || sy > c.last) {
        wrong += got != kUntouched ? 1 : 0;
        continue;
      }
      const uint32_t argb = picture[static_cast<size_t>(sy) * kWidth + dx * kWidth / target.w];
      const uint32_t want = SDL_MapRGB(format, argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF);
      wrong += got != want ? 1 : 0;
      if (dx == 0) {
        EXPECT_TRUE(dy >= rows.first && dy <= rows.last) << "row " << dy << " is written but not told";
        ++written;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(rows.Rows(), written);
  SDL_FreeFormat(format);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleRowsCase,
    ::testing::Values(ScaleCase{"SameSizeAllRows", 64, 48, 0, 47, SDL_PIXELFORMAT_RGB888},
                      ScaleCase{"TwiceOneRow", 128, 96, 20, 20, SDL_PIXELFORMAT_RGB888},
                      ScaleCase{"TwiceWithABorder", 150, 110, 0, 47, SDL_PIXELFORMAT_ARGB8888},
                      ScaleCase{"ThreeTimesABandAtTheEnd", 200, 150, 40, 47, SDL_PIXELFORMAT_RGB888},
                      ScaleCase{"ShrunkBelowOneStep", 48, 36, 5, 30, SDL_PIXELFORMAT_RGB888},
                      ScaleCase{"WideWindowKeepsTheShape", 300, 96, 0, 47, SDL_PIXELFORMAT_RGB888},
                      ScaleCase{"BlueFirstChannels", 128, 96, 10, 17, SDL_PIXELFORMAT_BGR888},
                      ScaleCase{"ReversedWithAlpha", 128, 96, 0, 47, SDL_PIXELFORMAT_ABGR8888}),
    testing::CaseName());

// What the frame reports as new: the rows from the first to the last that differ, all
// of them after a palette change, a switch between the page and a picture, or Forget.
TEST(ShownFrame, TellsTheRowsThatChangedSinceTheLastFrame) {
  std::vector<uint8_t> pixels(16 * 8, 1);
  VisiblePage page;
  page.pixels = pixels.data();
  page.pitch = 16;
  page.width = 16;
  page.height = 8;
  page.palette[1] = Rgb{10, 20, 30};
  ShownFrame frame;
  auto take = [&] {
    RowBand band = frame.Take(page);
    return std::make_pair(band.first, band.last);
  };
  using Band = std::pair<int, int>;
  EXPECT_EQ(take(), Band(0, 7)) << "the first frame";
  EXPECT_EQ(frame.Row(3)[0], 0xFF0A141Eu);
  EXPECT_TRUE(frame.Take(page).Empty()) << "nothing changed";
  pixels[2 * 16 + 5] = 2;
  pixels[5 * 16 + 0] = 2;
  EXPECT_EQ(take(), Band(2, 5)) << "two rows";
  EXPECT_EQ(frame.Row(2)[5], 0xFF000000u) << "colour 2 is black";
  page.palette[2] = Rgb{1, 2, 3};
  EXPECT_EQ(take(), Band(0, 7)) << "a palette change";
  frame.Forget();
  EXPECT_EQ(take(), Band(0, 7)) << "forgotten";
  std::vector<uint32_t> picture(16 * 8, 0xFF00FF00u);
  EXPECT_EQ(frame.Take(picture, 16, 8).Rows(), 8) << "a picture after the page";
  picture[7 * 16 + 15] = 0xFFFF0000u;
  RowBand last = frame.Take(picture, 16, 8);
  EXPECT_EQ(last.first, 7);
  EXPECT_EQ(last.last, 7);
  EXPECT_TRUE(frame.Take(picture, 16, 8).Empty());
  EXPECT_TRUE(frame.Take(picture, 16, 9).Empty()) << "a picture not of its size is refused";
  EXPECT_EQ(take(), Band(0, 7)) << "the page after a picture";
}

}  // namespace
}  // namespace lockstep::platform
