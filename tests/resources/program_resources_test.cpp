// The program's own resources, linked in as the game links them: the four hand cursors
// and the icon, read through LoadCursorA, LoadIconA, GetIconInfo and FindResourceA.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/fingertip.h"
#include "support/headless_platform.h"
#include "support/icon_pictures.h"

namespace lockstep {
namespace {

using testing::IconPicture;
using testing::ReadIconPicture;

class ProgramResources : public testing::HeadlessPlatform {
 protected:
  HINSTANCE program_ = GetModuleHandleA(nullptr);
};

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

enum class Pointing { Up, Down, Left, Right };
struct HandCase {
  int id;
  Pointing finger;
  const char* name;
  int dx, dy;  // the way the finger points, y down the screen
};
const HandCase kHands[] = {
    {103, Pointing::Down, "down", 0, 1},
    {104, Pointing::Left, "left", -1, 0},
    {105, Pointing::Right, "right", 1, 0},
    {106, Pointing::Up, "up", 0, -1},
};

// The place the player points at is the place the game reads: the hot spot is the
// outline pixel at the very tip of the index finger, wherever the finger points.
TEST_F(ProgramResources, EachHandIs32By32WithItsHotSpotAtItsFingertip) {
  for (const HandCase& hand : kHands) {
    SCOPED_TRACE(hand.name);
    HCURSOR cursor = LoadCursorA(program_, MAKEINTRESOURCEA(hand.id));
    ASSERT_NE(cursor, nullptr);
    IconPicture picture = ReadIconPicture(cursor);
    ASSERT_TRUE(picture.read);
    EXPECT_FALSE(picture.isIcon);
    EXPECT_TRUE(picture.monochrome);
    EXPECT_EQ(picture.width, 32);
    EXPECT_EQ(picture.height, 32);
    EXPECT_TRUE(testing::HotSpotOnFingertip(picture.width, picture.height, picture.hotX, picture.hotY,
                                            [&](int x, int y) { return picture.At(x, y); }, hand.dx, hand.dy));
  }
}

// Two colours: white inside a black outline, so the hand shows on a light stage and a
// dark one alike; no white pixel touches the transparent surround.
TEST_F(ProgramResources, EachHandIsWhiteInsideABlackOutline) {
  for (const HandCase& hand : kHands) {
    SCOPED_TRACE(hand.name);
    IconPicture picture = ReadIconPicture(LoadCursorA(program_, MAKEINTRESOURCEA(hand.id)));
    ASSERT_TRUE(picture.read);
    int white = 0, black = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (!picture.Opaque(x, y)) continue;
        uint32_t colour = picture.At(x, y);
        ASSERT_TRUE(colour == kBlack || colour == kWhite) << x << "," << y;
        if (colour == kBlack) {
          ++black;
          continue;
        }
        ++white;
        for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
          EXPECT_TRUE(picture.Opaque(x + dx, y + dy)) << "white at " << x << "," << y << " is not outlined";
        }
      }
    }
    EXPECT_GT(white, 200);  // a hand, not a few dots
    EXPECT_GT(black, 60);
  }
}

// The finger is the narrow end of the hand: the far quarter of the hand in the pointed
// direction is narrower than the near quarter, and the hand is long that way.
TEST_F(ProgramResources, EachFingerPointsItsOwnWay) {
  for (const HandCase& hand : kHands) {
    SCOPED_TRACE(hand.name);
    IconPicture picture = ReadIconPicture(LoadCursorA(program_, MAKEINTRESOURCEA(hand.id)));
    ASSERT_TRUE(picture.read);
    int left = 32, top = 32, right = -1, bottom = -1;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        if (!picture.Opaque(x, y)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, 0);
    EXPECT_EQ(left, 0);  // every hand is drawn from the top-left corner
    EXPECT_EQ(top, 0);
    bool vertical = hand.finger == Pointing::Up || hand.finger == Pointing::Down;
    int length = vertical ? bottom - top + 1 : right - left + 1;
    int breadth = vertical ? right - left + 1 : bottom - top + 1;
    EXPECT_GT(length, breadth);
    // Opaque pixels across the hand in one slice along its length.
    auto across = [&](int along) {
      int count = 0;
      for (int i = 0; i < 32; ++i) count += vertical ? picture.Opaque(i, along) : picture.Opaque(along, i);
      return count;
    };
    int first = vertical ? top : left, last = vertical ? bottom : right, quarter = length / 4;
    int nearStart = 0, nearEnd = 0;
    for (int i = 0; i < quarter; ++i) {
      nearStart = std::max(nearStart, across(first + i));
      nearEnd = std::max(nearEnd, across(last - i));
    }
    bool towardStart = hand.finger == Pointing::Up || hand.finger == Pointing::Left;
    if (towardStart) {
      EXPECT_LT(nearStart * 2, nearEnd) << "the narrow finger should lead at the top or left";
    } else {
      EXPECT_LT(nearEnd * 2, nearStart) << "the narrow finger should lead at the bottom or right";
    }
  }
}

TEST_F(ProgramResources, TheIconIs32By32InAtMost16Colours) {
  HICON icon = LoadIconA(program_, MAKEINTRESOURCEA(107));
  ASSERT_NE(icon, nullptr);
  IconPicture picture = ReadIconPicture(icon);
  ASSERT_TRUE(picture.read);
  EXPECT_TRUE(picture.isIcon);
  EXPECT_FALSE(picture.monochrome);
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 32);
  std::set<uint32_t> colours;
  int opaque = 0;
  for (uint32_t argb : picture.argb) {
    if (!(argb >> 24)) continue;
    ++opaque;
    colours.insert(argb);
  }
  EXPECT_LE(colours.size(), 16u);
  EXPECT_GE(colours.size(), 4u);  // a picture, not a blot
  EXPECT_GT(opaque, 32 * 32 * 3 / 4);

  // The resource itself, as Windows holds it: one 32 x 32 image of 16 colours, 4 bits a pixel.
  HRSRC group = FindResourceA(program_, MAKEINTRESOURCEA(107), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  ASSERT_GE(SizeofResource(program_, group), 20u);
  const auto* directory = static_cast<const uint8_t*>(LockResource(LoadResource(program_, group)));
  EXPECT_EQ(directory[2] | directory[3] << 8, 1);  // icons
  EXPECT_EQ(directory[4] | directory[5] << 8, 1);  // one image
  EXPECT_EQ(directory[6], 32);
  EXPECT_EQ(directory[7], 32);
  EXPECT_EQ(directory[8], 16);
  EXPECT_EQ(directory[12] | directory[13] << 8, 4);
  HRSRC image = FindResourceA(program_, MAKEINTRESOURCEA(directory[18] | directory[19] << 8), RT_ICON);
  ASSERT_NE(image, nullptr);
  const auto* header = static_cast<const uint8_t*>(LockResource(LoadResource(program_, image)));
  EXPECT_EQ(header[14], 4);  // biBitCount
}

TEST_F(ProgramResources, CursorsAreSharedAndDestroyingOneIsHarmless) {
  HCURSOR first = LoadCursorA(program_, MAKEINTRESOURCEA(106));
  EXPECT_EQ(LoadCursorA(program_, MAKEINTRESOURCEA(106)), first);
  EXPECT_NE(LoadCursorA(program_, MAKEINTRESOURCEA(103)), first);
  EXPECT_TRUE(DestroyCursor(first));
  EXPECT_EQ(LoadCursorA(program_, MAKEINTRESOURCEA(106)), first);
  EXPECT_TRUE(ReadIconPicture(first).read);
  SetCursor(first);
  EXPECT_EQ(SetCursor(nullptr), first);
}

TEST_F(ProgramResources, OtherIdsAndKindsGiveNothing) {
  EXPECT_EQ(LoadCursorA(program_, MAKEINTRESOURCEA(102)), nullptr);
  EXPECT_EQ(LoadCursorA(program_, MAKEINTRESOURCEA(107)), nullptr);  // the icon is no cursor
  EXPECT_EQ(LoadIconA(program_, MAKEINTRESOURCEA(103)), nullptr);    // nor a cursor an icon
  EXPECT_EQ(LoadIconA(program_, MAKEINTRESOURCEA(108)), nullptr);
  EXPECT_EQ(LoadCursorA(program_, "HAND"), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(103)), nullptr);  // not the system's
  EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(105), RT_GROUP_CURSOR), nullptr);
  EXPECT_NE(FindResourceA(nullptr, "#104", RT_CURSOR), nullptr);
}

}  // namespace
}  // namespace lockstep
