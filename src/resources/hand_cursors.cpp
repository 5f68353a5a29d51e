// The four hand cursors that show which way a click turns the walkers: 103 down, 104 left,
// 105 right, 106 up. Each is 32 x 32 in two colours, a white hand with a black outline,
// with its hot spot on the outline at the very tip of the index finger, so that the place
// the player points at is the place the game reads.
//
// One hand is drawn, pointing up with the finger along the left edge; the others are its
// mirror images and its reflection across the diagonal, and the hot spot goes with the
// fingertip.
#include <windows.h>

#include "resources/pixel_grid.h"

namespace lockstep::resources {
namespace {

constexpr int kSize = 32;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// 21 x 28: the index finger up along the left edge, the knuckles of the other three, the
// thumb folded along the side, the cuff. The fingertip's outline is the top row's four
// pixels, which have no one middle pixel: the hot spot is the left of the middle two.
PointerImage HandPointingUp() {
  PointerImage hand = BlankPicture(kSize, kSize);
  hand.hotX = 2;
  hand.hotY = 0;
  Stamp(hand, 0, 0,
        {
            ".####................",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#...............",
            "#oooo#####...........",
            "#oooo#oooo#####......",
            "#oooo#oooo#oooo#.....",
            "#oooo#oooo#oooo####..",
            "#oooo#oooo#oooo#ooo#.",
            "#oooo#oooo#oooo#ooo#.",
            "#oooooooooooooo#ooo#.",
            "#ooooooooooooooooooo#",
            "#ooo##oooooooooooooo#",
            "#ooooo#ooooooooooooo#",
            "#oooooo#oooooooooooo#",
            "#oooooo#oooooooooooo#",
            "#ooooooooooooooooooo#",
            ".#ooooooooooooooooo#.",
            ".#ooooooooooooooooo#.",
            "..#################..",
            "..#ooooooooooooooo#..",
            "..#ooooooooooooooo#..",
            "..#ooooooooooooooo#..",
            "..#################..",
        },
        {{'#', kBlack}, {'o', kWhite}});
  return hand;
}

constexpr int kHandHeight = 28;  // the drawn hand is 21 x 28

// Pixel (x, y) of the result is pixel from(x, y) of the source; the hot spot is the
// result's pixel that comes from the source's hot spot.
template <class From>
PointerImage Remapped(const PointerImage& source, From from) {
  PointerImage result = BlankPicture(kSize, kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      auto [sx, sy] = from(x, y);
      if (sx == source.hotX && sy == source.hotY) {
        result.hotX = x;
        result.hotY = y;
      }
      if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize) continue;
      result.argb[static_cast<size_t>(y) * kSize + x] = source.argb[static_cast<size_t>(sy) * kSize + sx];
    }
  }
  return result;
}

void FillCursors(HMODULE program) {
  PointerImage up = HandPointingUp();
  // Across the diagonal: the finger along the top edge, its tip at the left.
  PointerImage left = Remapped(up, [](int x, int y) { return std::pair{y, x}; });
  // Upside down within the hand's own height: the cuff at the top, the finger hanging.
  PointerImage down = Remapped(up, [](int x, int y) { return std::pair{x, kHandHeight - 1 - y}; });
  // Left for right within the hand's own length: the cuff at the left.
  PointerImage right = Remapped(left, [](int x, int y) { return std::pair{kHandHeight - 1 - x, y}; });
  platform::RegisterCursorResource(program, 103, down);
  platform::RegisterCursorResource(program, 104, left);
  platform::RegisterCursorResource(program, 105, right);
  platform::RegisterCursorResource(program, 106, up);
}

const platform::ResourceScript cursors(FillCursors);

}  // namespace
}  // namespace lockstep::resources
