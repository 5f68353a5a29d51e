// ReadBitmapPalette and SetPaletteFromBitmap: an 8-bit bitmap's colour table as the
// display palette.
#include <windows.h>
#include <ddraw.h>

#include <string>
#include <vector>

#include "draw/graphics.h"
#include "draw/support/display_fixture.h"
#include "support/bmp_files.h"

namespace {

using lockstep::testing::SetU16;
using lockstep::testing::SetU32;

// A bitmap file of the given header size whose colour table holds `entries` colours,
// entry i stored as blue i, green 2i, red 3i; `coloursUsed` goes into the header.
std::string PaletteFile(uint16_t bits, uint32_t coloursUsed, uint32_t entries, uint32_t headerSize = 40) {
  std::string bytes(14 + headerSize + 4 * entries + 4, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  SetU32(bytes, 10, 14 + headerSize + 4 * entries);
  SetU32(bytes, 14, headerSize);
  SetU32(bytes, 18, 2);
  SetU32(bytes, 22, 2);
  SetU16(bytes, 26, 1);
  SetU16(bytes, 28, bits);
  SetU32(bytes, 46, coloursUsed);
  for (uint32_t i = 0; i < entries; ++i) {
    size_t at = 14 + headerSize + 4 * i;
    bytes[at] = static_cast<char>(i);
    bytes[at + 1] = static_cast<char>(2 * i);
    bytes[at + 2] = static_cast<char>(3 * i);
    bytes[at + 3] = static_cast<char>(0x55);  // reserved: never copied
  }
  return bytes;
}

bool IsEntry(const PALETTEENTRY& entry, uint32_t i) {
  return entry.peRed == static_cast<BYTE>(3 * i) && entry.peGreen == static_cast<BYTE>(2 * i) &&
         entry.peBlue == static_cast<BYTE>(i) && entry.peFlags == 0;
}

struct TableCase {
  const char* name;
  std::string bytes;
  int result;
  uint32_t written;  // entries filled in from the table
  friend void PrintTo(const TableCase& tested, std::ostream* out) { *out << tested.name; }
};

class ReadBitmapPalette : public draw_test::DisplayFixture, public ::testing::WithParamInterface<TableCase> {};

TEST_P(ReadBitmapPalette, ReadsTheTableOrRefuses) {
  const TableCase& c = GetParam();
  lockstep::testing::WriteBytes(PathIn("Table.bmp"), c.bytes);
  PALETTEENTRY entries[256];
  for (PALETTEENTRY& entry : entries) entry = PALETTEENTRY{9, 9, 9, 9};
  EXPECT_EQ(Graphics::ReadBitmapPalette(".\\Table.bmp", entries), c.result);
  for (uint32_t i = 0; i < 256; ++i) {
    if (i < c.written) {
      ASSERT_TRUE(IsEntry(entries[i], i)) << "entry " << i;
    } else {
      ASSERT_EQ(entries[i].peRed, 9) << "entry " << i << " must stay untouched";
      ASSERT_EQ(entries[i].peFlags, 9);
    }
  }
}

std::string Cut(std::string bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ReadBitmapPalette,
    ::testing::Values(TableCase{"ZeroColoursUsedMeans256", PaletteFile(8, 0, 256), 1, 256},
                      TableCase{"SixteenColours", PaletteFile(8, 16, 16), 1, 16},
                      TableCase{"OneColour", PaletteFile(8, 1, 1), 1, 1},
                      // A table that claims more than 256 entries is read up to 256.
                      TableCase{"MoreThan256", PaletteFile(8, 300, 300), 1, 256},
                      // A later header (V5, 124 bytes) has its table after it.
                      TableCase{"V5Header", PaletteFile(8, 0, 256, 124), 1, 256},
                      TableCase{"TwentyFourBits", PaletteFile(24, 0, 0), 0, 0},
                      TableCase{"FourBits", PaletteFile(4, 16, 16), 0, 0},
                      TableCase{"TableCutShort", Cut(PaletteFile(8, 0, 256), 14 + 40 + 4 * 200), 0, 0},
                      TableCase{"HeaderCutShort", Cut(PaletteFile(8, 0, 256), 14 + 30), 0, 0},
                      TableCase{"FileHeaderOnly", Cut(PaletteFile(8, 0, 256), 14), 0, 0},
                      TableCase{"Empty", "", 0, 0},
                      TableCase{"HugeColourCount", PaletteFile(8, 0xFFFFFFFF, 16), 0, 0}),
    [](const ::testing::TestParamInfo<TableCase>& tested) { return std::string(tested.param.name); });

using ReadBitmapPaletteFile = draw_test::DisplayFixture;

TEST_F(ReadBitmapPaletteFile, WithoutAFileReadsNothing) {
  PALETTEENTRY entries[256] = {};
  EXPECT_EQ(Graphics::ReadBitmapPalette("Missing.bmp", entries), 0);
  EXPECT_EQ(Graphics::ReadBitmapPalette(nullptr, entries), 0);
  EXPECT_EQ(ErrorLog(), "") << "nothing is logged";
}

class SetPaletteFromBitmap : public draw_test::DisplayFixture {};

TEST_F(SetPaletteFromBitmap, MakesTheDisplayPaletteOnceAndRefillsIt) {
  lockstep::testing::WriteBytes(PathIn("Image.bmp"), PaletteFile(8, 0, 256));
  ASSERT_EQ(graphics.display.palette, nullptr);
  ASSERT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, ".\\Image.bmp", nullptr), 1);
  LPDIRECTDRAWPALETTE made = graphics.display.palette;
  ASSERT_NE(made, nullptr);
  LPDIRECTDRAWPALETTE attached = nullptr;
  ASSERT_EQ(graphics.display.primary->GetPalette(&attached), DD_OK);
  EXPECT_EQ(attached, made);
  attached->Release();
  PALETTEENTRY entries[256];
  ASSERT_EQ(made->GetEntries(0, 0, 256, entries), DD_OK);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_TRUE(IsEntry(entries[i], i)) << i;

  // Again from a short table: the same palette, its first entries refilled, the rest black.
  std::string shortTable = PaletteFile(8, 4, 4);
  for (size_t i = 0; i < 16; ++i) shortTable[54 + i] = static_cast<char>(0xFF);
  lockstep::testing::WriteBytes(PathIn("Short.bmp"), shortTable);
  ASSERT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, "Short.bmp", nullptr), 1);
  EXPECT_EQ(graphics.display.palette, made);
  ASSERT_EQ(made->GetEntries(0, 0, 256, entries), DD_OK);
  EXPECT_EQ(entries[3].peRed, 0xFF);
  EXPECT_EQ(entries[3].peFlags, 0);
  EXPECT_EQ(entries[4].peRed, 0);
  EXPECT_EQ(entries[255].peBlue, 0);
}

TEST_F(SetPaletteFromBitmap, AFailureLeavesThePaletteAsItWas) {
  lockstep::testing::WriteBytes(PathIn("Image.bmp"), PaletteFile(8, 0, 256));
  ASSERT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, "Image.bmp", nullptr), 1);
  lockstep::testing::WriteBytes(PathIn("True.bmp"), PaletteFile(24, 0, 0));
  EXPECT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, "Missing.bmp", nullptr), 0);
  EXPECT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, "True.bmp", nullptr), 0);
  EXPECT_EQ(graphics.SetPaletteFromBitmap(graphics.display.primary, nullptr, nullptr), 0);
  EXPECT_EQ(graphics.SetPaletteFromBitmap(nullptr, "Image.bmp", nullptr), 0);
  PALETTEENTRY entries[256];
  ASSERT_EQ(graphics.display.palette->GetEntries(0, 0, 256, entries), DD_OK);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_TRUE(IsEntry(entries[i], i)) << i;
  EXPECT_EQ(ErrorLog(), "");
}

TEST_F(SetPaletteFromBitmap, AGivenSlotIsUsedInsteadOfTheDisplays) {
  lockstep::testing::WriteBytes(PathIn("Image.bmp"), PaletteFile(8, 0, 256));
  LPDIRECTDRAWSURFACE surface = Made(8, 8);
  LPDIRECTDRAWPALETTE own = nullptr;
  ASSERT_EQ(graphics.SetPaletteFromBitmap(surface, "Image.bmp", &own), 1);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(graphics.display.palette, nullptr);
  own->Release();
}

}  // namespace
