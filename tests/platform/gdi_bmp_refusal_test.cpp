// Bitmap files that lie about themselves or end too soon are refused (NULL), never read
// past their end, and never make the loader allocate what the header claims.
#include <windows.h>

#include <functional>
#include <string>

#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using testing::CaseName;

using testing::BmpKind;

struct Damage {
  const char* name;
  friend void PrintTo(const Damage& tested, std::ostream* out) { *out << tested.name; }
  BmpKind kind;
  std::function<void(std::string&)> apply;
};

class GdiBmpRefusal : public testing::HeadlessPlatform, public ::testing::WithParamInterface<Damage> {
 protected:
  HANDLE LoadBytes(const std::string& bytes) {
    testing::WriteBytes(PathIn("damaged.bmp"), bytes);
    return LoadImageA(nullptr, "damaged.bmp", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_LOADFROMFILE);
  }
};

TEST_P(GdiBmpRefusal, FailsCleanly) {
  const Damage& damage = GetParam();
  ASSERT_TRUE(testing::WriteBmp(PathIn("good.bmp"), testing::BlockPicture(30, 20, 40), damage.kind));
  std::string bytes = testing::ReadBytes(PathIn("good.bmp"));
  HANDLE good = LoadBytes(bytes);
  ASSERT_NE(good, nullptr) << "the undamaged file must load";
  DeleteObject(good);

  damage.apply(bytes);
  EXPECT_EQ(LoadBytes(bytes), nullptr);
}

void Cut(std::string& bytes, size_t length) { bytes.resize(std::min(bytes.size(), length)); }

INSTANTIATE_TEST_SUITE_P(
    Files, GdiBmpRefusal,
    ::testing::Values(
        Damage{"Empty", BmpKind::Indexed, [](std::string& b) { b.clear(); }},
        Damage{"FileHeaderOnly", BmpKind::Indexed, [](std::string& b) { Cut(b, 14); }},
        Damage{"HalfInfoHeader", BmpKind::Indexed, [](std::string& b) { Cut(b, 34); }},
        Damage{"HalfColourTable", BmpKind::Indexed, [](std::string& b) { Cut(b, 54 + 512); }},
        Damage{"NoPixels", BmpKind::Indexed, [](std::string& b) { Cut(b, testing::FieldU32(b, 10)); }},
        Damage{"LastRowShort", BmpKind::Indexed, [](std::string& b) { b.pop_back(); }},
        Damage{"TruncatedTrueColour", BmpKind::Rgb24, [](std::string& b) { Cut(b, b.size() - 100); }},
        Damage{"RleWithoutData", BmpKind::Rle8, [](std::string& b) { Cut(b, testing::FieldU32(b, 10)); }},
        Damage{"NotBm", BmpKind::Indexed, [](std::string& b) { b[0] = 'X'; }},
        Damage{"HugeWidth", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 18, 0x7FFFFFFF); }},
        Damage{"HugeHeight", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 22, 0x7FFFFFFF); }},
        Damage{"LargestNegativeHeight", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 22, 0x80000000); }},
        Damage{"BigButWithinLimitsWidth", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 18, 16000); }},
        Damage{"BigRle", BmpKind::Rle8,
               [](std::string& b) {
                 testing::SetU32(b, 18, 16000);
                 testing::SetU32(b, 22, 4000);
               }},
        Damage{"ZeroWidth", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 18, 0); }},
        Damage{"NegativeWidth", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 18, 0xFFFFFFF0); }},
        Damage{"ZeroHeight", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 22, 0); }},
        Damage{"TwoPlanes", BmpKind::Indexed, [](std::string& b) { testing::SetU16(b, 26, 2); }},
        Damage{"SixteenBits", BmpKind::Rgb24, [](std::string& b) { testing::SetU16(b, 28, 16); }},
        Damage{"SevenBits", BmpKind::Indexed, [](std::string& b) { testing::SetU16(b, 28, 7); }},
        Damage{"BitFields", BmpKind::Rgb32, [](std::string& b) { testing::SetU32(b, 30, BI_BITFIELDS); }},
        Damage{"UnknownCompression", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 30, 9); }},
        Damage{"RleOnTrueColour", BmpKind::Rgb24, [](std::string& b) { testing::SetU32(b, 30, BI_RLE8); }},
        Damage{"RleTopDown", BmpKind::Rle8,
               [](std::string& b) { testing::SetU32(b, 22, static_cast<uint32_t>(-static_cast<int32_t>(testing::FieldU32(b, 22)))); }},
        Damage{"CoreHeader", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 14, 12); }},
        Damage{"HeaderPastTheEnd", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 14, 0x7FFFFFF0); }},
        Damage{"PixelsPastTheEnd", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 10, 0xFFFFFF00); }},
        Damage{"PixelsInsideTheHeader", BmpKind::Indexed, [](std::string& b) { testing::SetU32(b, 10, 20); }},
        Damage{"ColourTableTooLong", BmpKind::Indexed,
               [](std::string& b) {
                 // Claims a full table in a file cut right after a short one.
                 testing::SetU32(b, 46, 0);
                 testing::SetU16(b, 28, 8);
                 Cut(b, 54 + 64 * 4);
                 testing::SetU32(b, 10, static_cast<uint32_t>(b.size()));
               }}),
    CaseName());

using GdiImages = testing::HeadlessPlatform;

TEST_F(GdiImages, MissingFilesAndOtherImageTypesGiveNothing) {
  EXPECT_EQ(LoadImageA(nullptr, "missing.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(32754), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  ASSERT_TRUE(testing::WriteBmp(PathIn("ok.bmp"), testing::BlockPicture(4, 4, 3), BmpKind::Indexed));
  EXPECT_EQ(LoadImageA(nullptr, "ok.bmp", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageA(nullptr, "ok.bmp", IMAGE_BITMAP, -1, 0, LR_LOADFROMFILE), nullptr);
}

}  // namespace
}  // namespace lockstep
