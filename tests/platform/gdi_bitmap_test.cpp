// LoadImageA, GetObjectA and BitBlt with bitmap files that ImageMagick wrote.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/gdi_target.h"
#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using testing::CaseName;

using testing::BmpKind;
using testing::GdiTarget;
using testing::RgbPicture;

// Checks how bitmaps are loaded, described and copied by taking real BMP files the whole way to
// the screen format. A test writes a file into its own folder, loads it through Load, reads its
// record with Describe, and uses Draw to blit it onto a GdiTarget whose palette the test chose. It
// then compares the target's indices or colours with values it works out itself. The test owns the
// handle Load returns and deletes it after the last use. The parameterised fixtures below add only
// their case tables to these three helpers.
class GdiBitmap : public testing::HeadlessPlatform {
 protected:
  // Zero width and height, without LR_DEFAULTSIZE, ask for the picture's own size. The name is
  // relative, while tests write through PathIn, so both must lead to the same folder. The result
  // is null on failure, and callers assert on it before drawing.
  HBITMAP Load(const std::string& name, UINT flags = LR_CREATEDIBSECTION | LR_LOADFROMFILE) {
    return static_cast<HBITMAP>(LoadImageA(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, flags));
  }

  // Copies the whole bitmap onto the target at (x, y) through a memory context.
  void Draw(HBITMAP bitmap, GdiTarget& target, int x, int y, int width, int height, int sourceX = 0,
            int sourceY = 0) {
    // A failed ASSERT here leaves only Draw, not the test that called it; that test runs on and
    // compares a target nothing was copied to.
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    ASSERT_NE(previous, nullptr);
    EXPECT_TRUE(BitBlt(target.Dc(), x, y, width, height, memory, sourceX, sourceY, SRCCOPY));
    // The earlier bitmap goes back before the context is deleted, so the caller's bitmap is
    // selected nowhere when the caller passes it to DeleteObject.
    SelectObject(memory, previous);
    EXPECT_TRUE(DeleteDC(memory));
  }

  // The record starts zeroed and the check does not stop the test, so after a failed GetObjectA
  // the caller sees zero fields rather than stray memory.
  BITMAP Describe(HBITMAP bitmap) {
    BITMAP record{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof(record), &record), static_cast<int>(sizeof(record)));
    return record;
  }
};

// The number of colours steers the depth the file is written with: 2 fit in 1 bit, 12 in the 16
// entries of 4 bits, and 40 need 8. The bits field is what the header must then say.
struct IndexedCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
  // struct's raw bytes.
  friend void PrintTo(const IndexedCase& tested, std::ostream* out) { *out << tested.name; }
  int colours;
  BmpKind kind;
  bool topDown;
  int bits;
};

class GdiIndexedBitmap : public GdiBitmap, public ::testing::WithParamInterface<IndexedCase> {};

// With the target's palette equal to the file's colour table, every pixel arrives as its
// own index: the picture is exact.
TEST_P(GdiIndexedBitmap, LoadsToTheRightPixelsAndKeepsItsColourTable) {
  const IndexedCase& param = GetParam();
  RgbPicture picture = testing::BlockPicture(53, 29, param.colours);
  ASSERT_TRUE(testing::WriteBmp(PathIn("picture.bmp"), picture, param.kind));
  std::string bytes = testing::ReadBytes(PathIn("picture.bmp"));
  // Offset 28 is biBitCount: 14 bytes of file header, then 14 into the info header. The test stops
  // on another depth, as it would no longer cover the format its case names.
  ASSERT_EQ(testing::FieldU16(bytes, 28), param.bits) << "convert wrote another depth";
  if (param.topDown) testing::WriteBytes(PathIn("picture.bmp"), testing::TopDown(bytes));

  HBITMAP bitmap = Load("picture.bmp");
  ASSERT_NE(bitmap, nullptr);
  BITMAP record = Describe(bitmap);
  EXPECT_EQ(record.bmWidth, 53);
  // The height is positive for the top-down cases too, although such a file stores it negated.
  EXPECT_EQ(record.bmHeight, 29);
  EXPECT_EQ(record.bmBitsPixel, param.bits);
  EXPECT_EQ(record.bmPlanes, 1);
  // Rows are padded to whole 32-bit units. For 53 pixels that gives 56 bytes at 8 bits, 28 at 4
  // bits and 8 at 1 bit.
  EXPECT_EQ(record.bmWidthBytes, ((53 * param.bits + 31) / 32) * 4);
  EXPECT_NE(record.bmBits, nullptr);

  std::vector<uint32_t> table = testing::ColourTable(bytes);
  GdiTarget target(53, 29, table);
  Draw(bitmap, target, 0, 0, 53, 29);
  for (int y = 0; y < 29; ++y) {
    for (int x = 0; x < 53; ++x) {
      // The comparison is by colour because the order of the colour table is the file writer's
      // choice; the next check adds that the index is one the file's table really has.
      ASSERT_EQ(target.RgbAt(x, y), picture.At(x, y)) << "at " << x << "," << y;
      ASSERT_LT(target.At(x, y), table.size());
    }
  }
  EXPECT_TRUE(target.PaddingUntouched());
  EXPECT_TRUE(DeleteObject(bitmap));
}

// Only uncompressed kinds have a top-down twin, since the BMP format does not allow run-length
// data in top-down files.
INSTANTIATE_TEST_SUITE_P(Kinds, GdiIndexedBitmap,
                         ::testing::Values(IndexedCase{"Bits8BottomUp", 40, BmpKind::Indexed, false, 8},
                                           IndexedCase{"Bits8TopDown", 40, BmpKind::Indexed, true, 8},
                                           IndexedCase{"Bits4", 12, BmpKind::Indexed, false, 4},
                                           IndexedCase{"Bits4TopDown", 12, BmpKind::Indexed, true, 4},
                                           IndexedCase{"Bits1", 2, BmpKind::Indexed, false, 1},
                                           IndexedCase{"Rle8", 40, BmpKind::Rle8, false, 8}),
                         CaseName());

struct TrueColourCase {
  const char* name;
  friend void PrintTo(const TrueColourCase& tested, std::ostream* out) { *out << tested.name; }
  BmpKind kind;
  bool topDown;
  int bits;
};

class GdiTrueColourBitmap : public GdiBitmap, public ::testing::WithParamInterface<TrueColourCase> {};

// A picture of colours a little off the palette's entries: each arrives as the entry it
// lies nearest to.
TEST_P(GdiTrueColourBitmap, IsMatchedToTheNearestPaletteEntry) {
  const TrueColourCase& param = GetParam();
  std::vector<uint32_t> palette;
  // The factors are odd, so each component takes all 256 values once over the palette. Any two
  // entries lie more than 6 apart in a straight line, and the nudges below move a colour by 3 at
  // most, so the entry it came from stays the single nearest one.
  for (uint32_t i = 0; i < 256; ++i) palette.push_back(((i * 41) % 256) << 16 | ((i * 97) % 256) << 8 | ((i * 13) % 256));
  // Entries 10 to 19 are what the picture shows, nudged by up to 3 per component.
  RgbPicture picture;
  picture.width = 37;
  picture.height = 21;
  std::vector<uint8_t> expected;
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) {
      // Runs of three equal indices shift along by one with each row. At x = 4, y = 2 the index is
      // 10 + (1 + 2) % 10 = 13, and the nudge is 6 % 4 = 2, which turns entry 13 from (21, 237,
      // 169) into (23, 235, 169).
      uint8_t index = static_cast<uint8_t>(10 + (x / 3 + y) % 10);
      uint32_t rgb = palette[index];
      int nudge = (x + y) % 4;
      uint32_t red = std::min<uint32_t>(255, ((rgb >> 16) & 0xFF) + nudge);
      // Green is lowered only from 3 upwards, because the subtraction is unsigned and would wrap
      // below zero. Red is capped at 255 for the same reason at the other end, and blue is left as
      // it is.
      uint32_t green = ((rgb >> 8) & 0xFF) >= 3 ? ((rgb >> 8) & 0xFF) - (nudge % 3) : (rgb >> 8) & 0xFF;
      picture.pixels.push_back((red << 16) | (green << 8) | (rgb & 0xFF));
      expected.push_back(index);
    }
  }
  ASSERT_TRUE(testing::WriteBmp(PathIn("colours.bmp"), picture, param.kind));
  std::string bytes = testing::ReadBytes(PathIn("colours.bmp"));
  ASSERT_EQ(testing::FieldU16(bytes, 28), param.bits);
  if (param.topDown) testing::WriteBytes(PathIn("colours.bmp"), testing::TopDown(bytes));

  HBITMAP bitmap = Load("colours.bmp");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Describe(bitmap).bmBitsPixel, param.bits);
  GdiTarget target(37, 21, palette);
  Draw(bitmap, target, 0, 0, 37, 21);
  for (int y = 0; y < 21; ++y) {
    for (int x = 0; x < 37; ++x) ASSERT_EQ(target.At(x, y), expected[static_cast<size_t>(y) * 37 + x]) << x << "," << y;
  }
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(Kinds, GdiTrueColourBitmap,
                         ::testing::Values(TrueColourCase{"Bits24", BmpKind::Rgb24, false, 24},
                                           TrueColourCase{"Bits24TopDown", BmpKind::Rgb24, true, 24},
                                           TrueColourCase{"Bits32", BmpKind::Rgb32, false, 32}),
                         CaseName());

// A DIB section's bits are the file's own rows: same depth, same order, same padding.
TEST_F(GdiBitmap, BitsAreTheFilesOwnRows) {
  // Width 13 forces padding at both depths: 16 bytes a row at 8 bits (30 colours do not fit in 4)
  // and 40 at 24 bits, where the pixels alone take 39.
  for (bool topDown : {false, true}) {
    for (BmpKind kind : {BmpKind::Indexed, BmpKind::Rgb24}) {
      ASSERT_TRUE(testing::WriteBmp(PathIn("rows.bmp"), testing::BlockPicture(13, 7, 30), kind));
      std::string bytes = testing::ReadBytes(PathIn("rows.bmp"));
      if (topDown) bytes = testing::TopDown(bytes);
      testing::WriteBytes(PathIn("rows.bmp"), bytes);
      HBITMAP bitmap = Load("rows.bmp");
      ASSERT_NE(bitmap, nullptr);
      BITMAP record = Describe(bitmap);
      size_t length = static_cast<size_t>(record.bmWidthBytes) * record.bmHeight;
      // Offset 10 holds where the pixels start in the file. substr gives fewer bytes without
      // complaint when the file is too short, hence the size check that follows.
      std::string pixels = bytes.substr(testing::FieldU32(bytes, 10), length);
      ASSERT_EQ(pixels.size(), length);
      // The rows are compared in stored order, not by picture position, and before DeleteObject,
      // which frees the memory bmBits points to.
      EXPECT_EQ(std::string(static_cast<const char*>(record.bmBits), length), pixels)
          << (topDown ? "top-down" : "bottom-up") << " " << record.bmBitsPixel << " bits";
      DeleteObject(bitmap);
    }
  }
}

TEST_F(GdiBitmap, NearestMatchPrefersTheLowestIndexOfEqualColours) {
  // Entries 3 and 7 hold the same colour: an exact picture colour goes to the first.
  std::vector<uint32_t> palette(256, 0x000000);
  palette[3] = 0x336699;
  palette[7] = 0x336699;
  palette[9] = 0xFFFFFF;
  // The second colour is in no entry: it is 15 off white in each component and much further from
  // the others, so it goes to 9.
  RgbPicture picture{2, 1, {0x336699, 0xF0F0F0}};
  ASSERT_TRUE(testing::WriteBmp(PathIn("two.bmp"), picture, BmpKind::Rgb24));
  HBITMAP bitmap = Load("two.bmp");
  ASSERT_NE(bitmap, nullptr);
  GdiTarget target(2, 1, palette);
  Draw(bitmap, target, 0, 0, 2, 1);
  EXPECT_EQ(target.At(0, 0), 3);
  EXPECT_EQ(target.At(1, 0), 9);
  DeleteObject(bitmap);
}

struct CutCase {
  const char* name;
  friend void PrintTo(const CutCase& tested, std::ostream* out) { *out << tested.name; }
  int x, y, width, height, sourceX, sourceY;
};

class GdiBitBltCut : public GdiBitmap, public ::testing::WithParamInterface<CutCase> {};

// Whatever the rectangles, the copy lands only inside the target, takes only pixels that
// exist in the bitmap, and puts each where it belongs.
TEST_P(GdiBitBltCut, CopiesOnlyWhatBothSidesHold) {
  const CutCase& c = GetParam();
  RgbPicture picture = testing::BlockPicture(20, 10, 30);
  ASSERT_TRUE(testing::WriteBmp(PathIn("cut.bmp"), picture, BmpKind::Indexed));
  std::vector<uint32_t> table = testing::ColourTable(testing::ReadBytes(PathIn("cut.bmp")));
  HBITMAP bitmap = Load("cut.bmp");
  ASSERT_NE(bitmap, nullptr);
  GdiTarget target(16, 12, table);
  Draw(bitmap, target, c.x, c.y, c.width, c.height, c.sourceX, c.sourceY);
  for (int ty = 0; ty < 12; ++ty) {
    for (int tx = 0; tx < 16; ++tx) {
      // Works backwards from the target pixel to the bitmap pixel it should show. For
      // LeftOfTarget, tx = 0 gives sx = 0 + (0 + 5) = 5, so the first five columns of the source
      // are lost and not shifted into view.
      int sx = c.sourceX + (tx - c.x), sy = c.sourceY + (ty - c.y);
      // A pixel counts only when it lies in the requested rectangle and its source exists. For
      // SourceBeforeBitmap the first one is (7, 6), where sx and sy reach 0. An empty or negative
      // size makes the range empty, so nothing may be drawn.
      bool inside = tx >= c.x && tx < c.x + c.width && ty >= c.y && ty < c.y + c.height && sx >= 0 &&
                    sx < 20 && sy >= 0 && sy < 10;
      if (inside) {
        ASSERT_EQ(target.RgbAt(tx, ty), picture.At(sx, sy)) << tx << "," << ty;
      } else {
        ASSERT_EQ(target.At(tx, ty), GdiTarget::kUntouched) << tx << "," << ty;
      }
    }
  }
  EXPECT_TRUE(target.PaddingUntouched());
  DeleteObject(bitmap);
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, GdiBitBltCut,
    ::testing::Values(CutCase{"Inside", 2, 1, 8, 5, 3, 2}, CutCase{"LeftOfTarget", -5, 0, 10, 4, 0, 0},
                      CutCase{"AboveTarget", 0, -3, 6, 8, 2, 0}, CutCase{"PastTargetEdges", 10, 8, 20, 20, 0, 0},
                      CutCase{"PastBitmapEdges", 0, 0, 16, 12, 12, 5},
                      CutCase{"SourceBeforeBitmap", 4, 4, 8, 6, -3, -2},
                      CutCase{"AllOutside", 20, 0, 5, 5, 0, 0}, CutCase{"Empty", 0, 0, 0, 5, 0, 0},
                      CutCase{"NegativeSize", 5, 5, -4, -4, 0, 0},
                      CutCase{"FarCoordinates", -2147483647, 0, 10, 10, 0, 0}),
    CaseName());

TEST_F(GdiBitmap, RleFourIsDecoded) {
  // 4 x 2, BI_RLE4, bottom-up: bottom row "1 2 1 2" as one run, top row "3 3 3 3".
  std::string file(14 + 40 + 16 * 4, '\0');
  file[0] = 'B';
  file[1] = 'M';
  // The info header starts at 14. biClrUsed stays 0, which at 4 bits means a full table of 16
  // entries; that is why 64 bytes are reserved although four colours are set.
  testing::SetU32(file, 14, 40);
  testing::SetU32(file, 18, 4);
  testing::SetU32(file, 22, 2);
  testing::SetU16(file, 26, 1);
  testing::SetU16(file, 28, 4);
  testing::SetU32(file, 30, BI_RLE4);
  std::vector<uint32_t> colours = {0x000000, 0x112233, 0x445566, 0x778899};
  for (size_t i = 0; i < colours.size(); ++i) {
    // Table entries are stored blue, green, red and a zero byte, so 0x112233 becomes 33 22 11 00.
    file[54 + 4 * i] = static_cast<char>(colours[i]);
    file[55 + 4 * i] = static_cast<char>(colours[i] >> 8);
    file[56 + 4 * i] = static_cast<char>(colours[i] >> 16);
  }
  // Taken before the pixel data is appended, when the size is exactly the offset where that data
  // will begin: 14 + 40 + 64 = 118.
  testing::SetU32(file, 10, static_cast<uint32_t>(file.size()));
  // 04 12 is four pixels alternating 1 and 2, 00 00 ends the row, 04 33 is four pixels of 3, and
  // 00 01 ends the bitmap. The length is passed because the text holds zero bytes, which would
  // otherwise cut it short.
  file += std::string("\x04\x12\x00\x00\x04\x33\x00\x01", 8);
  testing::SetU32(file, 34, 8);
  testing::WriteBytes(PathIn("rle4.bmp"), file);

  HBITMAP bitmap = Load("rle4.bmp");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(Describe(bitmap).bmBitsPixel, 4);
  GdiTarget target(4, 2, {0x000000, 0x112233, 0x445566, 0x778899});
  Draw(bitmap, target, 0, 0, 4, 2);
  EXPECT_EQ(target.At(0, 0), 3);
  EXPECT_EQ(target.At(3, 0), 3);
  // The first run in the file appears in the lower row, as rows are stored from the bottom up.
  EXPECT_EQ(target.At(0, 1), 1);
  EXPECT_EQ(target.At(1, 1), 2);
  EXPECT_EQ(target.At(2, 1), 1);
  EXPECT_EQ(target.At(3, 1), 2);
  DeleteObject(bitmap);
}

TEST_F(GdiBitmap, BitmapResourceIsFoundOnlyWhereOneIsCarried) {
  RgbPicture picture = testing::BlockPicture(8, 8, 20);
  ASSERT_TRUE(testing::WriteBmp(PathIn("Image.bmp"), picture, BmpKind::Indexed));
  // A lookup without LR_LOADFROMFILE and no module asks for a system bitmap: none.
  EXPECT_EQ(Load("Image.bmp", LR_CREATEDIBSECTION), nullptr);
  EXPECT_EQ(Load(".\\Image.bmp", LR_CREATEDIBSECTION), nullptr);
  // The program's own module carries no bitmaps either.
  EXPECT_EQ(LoadImageA(GetModuleHandleA(nullptr), "Image.bmp", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION), nullptr);
  // The file itself loads, by a Windows path in any letter case.
  HBITMAP bitmap = Load(".\\IMAGE.BMP");
  EXPECT_NE(bitmap, nullptr);
  DeleteObject(bitmap);
}

TEST_F(GdiBitmap, RequestedSizeStretchesThePicture) {
  RgbPicture picture{2, 1, {0x102030, 0x405060}};
  ASSERT_TRUE(testing::WriteBmp(PathIn("small.bmp"), picture, BmpKind::Rgb24));
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, "small.bmp", IMAGE_BITMAP, 4, 2, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(bitmap, nullptr);
  BITMAP record = Describe(bitmap);
  EXPECT_EQ(record.bmWidth, 4);
  EXPECT_EQ(record.bmHeight, 2);
  GdiTarget target(4, 2, {0x102030, 0x405060});
  // Each source pixel covers a 2 x 2 square: columns 0 and 1 show the first, columns 2 and 3 the
  // second. Both colours are palette entries, so the indices must be exact.
  Draw(bitmap, target, 0, 0, 4, 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(target.At(0, y), 0);
    EXPECT_EQ(target.At(1, y), 0);
    EXPECT_EQ(target.At(2, y), 1);
    EXPECT_EQ(target.At(3, y), 1);
  }
  DeleteObject(bitmap);
}

TEST_F(GdiBitmap, GetObjectReportsItsSizeAndRefusesShortBuffers) {
  RgbPicture picture = testing::BlockPicture(8, 4, 20);
  ASSERT_TRUE(testing::WriteBmp(PathIn("a.bmp"), picture, BmpKind::Indexed));
  HBITMAP bitmap = Load("a.bmp");
  ASSERT_NE(bitmap, nullptr);
  // With a null buffer the call returns the size needed.
  EXPECT_EQ(GetObjectA(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  BITMAP record{};
  EXPECT_EQ(GetObjectA(bitmap, sizeof(BITMAP) - 1, &record), 0);
  // The width is still the zero from the initialiser, not the bitmap's 8, so the refused call
  // wrote nothing there.
  EXPECT_EQ(record.bmWidth, 0);
  EXPECT_TRUE(DeleteObject(bitmap));
  // A deleted bitmap is no bitmap any more.
  EXPECT_EQ(GetObjectA(bitmap, sizeof(record), &record), 0);
  EXPECT_FALSE(DeleteObject(bitmap));
}

}  // namespace
}  // namespace lockstep
