// CreateFontA and TextOutA: the game's Japanese faces on the IPA fonts, monochrome glyphs
// in the nearest palette colour, transparent and opaque backgrounds, Shift-JIS text.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "platform/core/settings.h"
#include "platform/fonts/scaled_font.h"
#include "platform/gdi32/font_object.h"
#include "platform/gdi_target.h"
#include "support/case_name.h"
#include "support/headless_platform.h"
#include "support/shipped_ending.h"

namespace lockstep {
namespace {

using testing::GdiTarget;

// The game's faces, in code page 932.
const char kPGothic[] = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";  // "ＭＳ Ｐゴシック"
const char kGothic[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";            // "ＭＳ ゴシック"
const char kPMincho[] = "\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9";                   // "ＭＳ Ｐ明朝"
const char kMincho[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";                            // "ＭＳ 明朝"

const char kKuni[] = "\x8d\x91";      // "国"
const char kGo[] = "\x8c\xea";        // "語"
const char kNoGlyph[] = "\xf0\x40";   // U+E000, a private-use character no IPA font has

constexpr uint8_t kRed = 37, kGrey150 = 60, kGrey200 = 61, kWhite = 255, kBlue = 100;

std::vector<uint32_t> TextPalette() {
  std::vector<uint32_t> palette(256, 0x000000);
  palette[kRed] = 0xFF0000;
  palette[kGrey150] = 0x969696;
  palette[kGrey200] = 0xC8C8C8;
  palette[kBlue] = 0x0000FF;
  palette[kWhite] = 0xFFFFFF;
  return palette;
}

struct Ink {
  int count = 0;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive bounds
  int Width() const { return count ? right - left + 1 : 0; }
  int Height() const { return count ? bottom - top + 1 : 0; }
};

// Where the target holds a given index.
Ink InkOf(const GdiTarget& target, uint8_t index) {
  Ink ink;
  for (int y = 0; y < target.Height(); ++y) {
    for (int x = 0; x < target.Width(); ++x) {
      if (target.At(x, y) != index) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

std::vector<uint8_t> Pixels(const GdiTarget& target) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < target.Height(); ++y) {
    for (int x = 0; x < target.Width(); ++x) pixels.push_back(target.At(x, y));
  }
  return pixels;
}

class GdiText : public testing::HeadlessPlatform {
 protected:
  HFONT Font(const char* face, int height, int weight = FW_NORMAL, DWORD underline = 0) {
    return CreateFontA(height, 0, 0, 0, weight, 0, underline, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_ROMAN, face);
  }

  // Draws text as the game does: select, mode, colours, TextOutA, then let the font go.
  bool Draw(GdiTarget& target, HFONT font, const char* text, int x, int y, COLORREF colour,
            bool transparent = true, COLORREF background = 0) {
    HDC dc = target.Dc();
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
    SetBkColor(dc, background);
    SetTextColor(dc, colour);
    BOOL drawn = TextOutA(dc, x, y, text, static_cast<int>(std::string(text).size()));
    SelectObject(dc, previous);
    return drawn;
  }
};

struct FaceCase {
  const char* name;
  const char* face;
  int weight;
  friend void PrintTo(const FaceCase& tested, std::ostream* out) { *out << tested.name; }
};

class GdiTextFaces : public GdiText, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(GdiTextFaces, DrawsJapaneseAndLatinInTheTextColourOnly) {
  HFONT font = Font(GetParam().face, 30, GetParam().weight);
  ASSERT_NE(font, nullptr);
  GdiTarget target(200, 40, TextPalette());
  target.Fill(0);
  // "TIME 国語"
  ASSERT_TRUE(Draw(target, font, "TIME \x8d\x91\x8c\xea", 2, 3, RGB(255, 0, 0)));
  Ink ink = InkOf(target, kRed);
  EXPECT_GT(ink.count, 100);
  EXPECT_EQ(ink.count + InkOf(target, 0).count, 200 * 40) << "glyph pixels take the text colour alone";
  EXPECT_GE(ink.top, 3);
  EXPECT_LE(ink.bottom, 3 + 30 - 1);
  EXPECT_TRUE(target.PaddingUntouched());
  EXPECT_TRUE(DeleteObject(font));
}

INSTANTIATE_TEST_SUITE_P(
    Faces, GdiTextFaces,
    ::testing::Values(FaceCase{"PGothic", kPGothic, FW_NORMAL}, FaceCase{"PGothicBold", kPGothic, FW_BOLD},
                      FaceCase{"Gothic", kGothic, FW_NORMAL}, FaceCase{"GothicBold", kGothic, FW_BOLD},
                      FaceCase{"PMincho", kPMincho, FW_NORMAL}, FaceCase{"PMinchoBold", kPMincho, FW_BOLD},
                      FaceCase{"Mincho", kMincho, FW_NORMAL}, FaceCase{"MinchoBold", kMincho, FW_BOLD},
                      FaceCase{"EnglishName", "MS PGothic", FW_NORMAL},
                      FaceCase{"UnknownFaceFallsBack", "No Such Face", FW_NORMAL},
                      FaceCase{"NoFaceName", "", FW_NORMAL}),
    [](const ::testing::TestParamInfo<FaceCase>& tested) { return std::string(tested.param.name); });

TEST_F(GdiText, TheFourFacesAreFourDifferentFonts) {
  std::vector<std::vector<uint8_t>> drawn;
  for (const char* face : {kPGothic, kGothic, kPMincho, kMincho}) {
    HFONT font = Font(face, 40);
    ASSERT_NE(font, nullptr);
    GdiTarget target(200, 44, TextPalette());
    target.Fill(0);
    // "ilm国"
    ASSERT_TRUE(Draw(target, font, "ilm\x8d\x91", 0, 0, RGB(255, 255, 255)));
    drawn.push_back(Pixels(target));
    DeleteObject(font);
  }
  for (size_t a = 0; a < drawn.size(); ++a) {
    for (size_t b = a + 1; b < drawn.size(); ++b) EXPECT_NE(drawn[a], drawn[b]) << a << " and " << b;
  }
}

TEST_F(GdiText, ProportionalFacesSetNarrowLettersCloser) {
  auto extent = [this](const char* face) {
    HFONT font = Font(face, 30);
    GdiTarget target(400, 32, TextPalette());
    target.Fill(0);
    Draw(target, font, "iiiiiiii", 0, 0, RGB(255, 255, 255), false, RGB(0, 0, 255));
    DeleteObject(font);
    return InkOf(target, kBlue).Width();
  };
  EXPECT_LT(extent(kPGothic), extent(kGothic));
  EXPECT_LT(extent(kPMincho), extent(kMincho));
}

TEST_F(GdiText, JapaneseTextDrawsRealGlyphsNotBoxes) {
  auto draw = [this](const char* text) {
    HFONT font = Font(kPMincho, 64);
    GdiTarget target(70, 70, TextPalette());
    target.Fill(0);
    Draw(target, font, text, 2, 2, RGB(255, 255, 255));
    DeleteObject(font);
    return Pixels(target);
  };
  std::vector<uint8_t> kuni = draw(kKuni), go = draw(kGo), box = draw(kNoGlyph);
  auto inked = [](const std::vector<uint8_t>& pixels) { return std::count(pixels.begin(), pixels.end(), kWhite); };
  EXPECT_GT(inked(kuni), 50);
  EXPECT_GT(inked(go), 50);
  EXPECT_NE(kuni, go);
  EXPECT_NE(kuni, box);
  EXPECT_NE(go, box);
}

TEST_F(GdiText, CellHeightIsTheRequestedHeight) {
  for (int height : {20, 30, 170}) {
    HFONT font = Font(kPMincho, height);
    ASSERT_NE(font, nullptr);
    GdiTarget target(300, 200, TextPalette());
    target.Fill(0);
    // Opaque: the whole cell takes the background, so its rows show the cell height.
    ASSERT_TRUE(Draw(target, font, "8\x8d\x91", 5, 10, RGB(255, 0, 0), false, RGB(0, 0, 255)));
    Ink cell = InkOf(target, kBlue), glyphs = InkOf(target, kRed);
    cell.count += glyphs.count;
    cell.top = std::min(cell.top, glyphs.top);
    cell.bottom = std::max(cell.bottom, glyphs.bottom);
    EXPECT_NEAR(cell.Height(), height, 1) << height;
    EXPECT_EQ(cell.top, 10);
    // The glyphs fill most of the cell and stay inside it.
    EXPECT_GE(glyphs.Height(), height * 6 / 10) << height;
    EXPECT_LE(glyphs.bottom, 10 + height - 1) << height;
    DeleteObject(font);
  }
}

// The rows a character painted, drawn alone with its cell's top-left corner at (margin,
// margin) on a target that leaves margin pixels free on every side.
struct Painted {
  Ink ink;
  bool paddingUntouched = false;
};
Painted PaintAlone(HFONT font, const std::string& character, int height, int margin) {
  GdiTarget target(2 * height + 2 * margin, height + 2 * margin, TextPalette());
  target.Fill(0);
  HDC dc = target.Dc();
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  TextOutA(dc, margin, margin, character.data(), static_cast<int>(character.size()));
  SelectObject(dc, previous);
  target.Release();
  return Painted{InkOf(target, kWhite), target.PaddingUntouched()};
}

// Pixels of the character's glyph above its cell's top row and below its bottom row, as
// the font renders it before anything is cut.
std::pair<int, int> GlyphOverCell(HFONT font, const std::string& character) {
  using namespace platform;
  auto* object = gdi32::Find<gdi32::FontObject>(font, gdi32::GdiKind::Font);
  std::string why;
  const fonts::ScaledFont* scaled = object ? object->Scaled(why) : nullptr;
  wchar_t wide[2] = {};
  if (!scaled || MultiByteToWideChar(CP_ACP, 0, character.data(), static_cast<int>(character.size()), wide, 2) != 1)
    return {-1000, -1000};
  const fonts::Glyph* glyph = fonts::RenderGlyph(*scaled, static_cast<char32_t>(wide[0]));
  if (!glyph) return {-1000, -1000};
  return {glyph->top - scaled->ascent, glyph->rows - glyph->top - scaled->descent};
}

// The texts the game draws, each in the face, weight and height it draws it with.
struct GameTextCase {
  const char* name;
  const char* face;
  int weight;
  int height;
  std::string (*characters)();
  friend void PrintTo(const GameTextCase& tested, std::ostream* out) { *out << tested.name; }
};

std::string Countdown() { return "0123456789"; }  // the seconds left, below 10
std::string TimeBonus() { return "TIME BONUS:0123456789"; }
std::string ShippedEnding() {
  std::vector<std::string> lines;
  std::string error;
  if (!testing::ReadShippedEnding(LOCKSTEP_GAME_DATA, lines, error)) ADD_FAILURE() << error;
  std::string all = " ";  // the line end the game turns into a space
  for (const std::string& line : lines) all += line;
  return all;
}

class GdiTextGameTexts : public GdiText, public ::testing::WithParamInterface<GameTextCase> {};

TEST_P(GdiTextGameTexts, EveryCharacterStaysInsideItsCell) {
  const GameTextCase& text = GetParam();
  HFONT font = Font(text.face, text.height, text.weight);
  ASSERT_NE(font, nullptr);
  const int margin = text.height / 2 + 4;
  const std::vector<std::string> characters = testing::DistinctCharacters(text.characters());
  ASSERT_GE(characters.size(), 10u);
  for (const std::string& character : characters) {
    const std::string shown = platform::Cp932ToUtf8(character);
    Painted painted = PaintAlone(font, character, text.height, margin);
    EXPECT_TRUE(painted.paddingUntouched) << shown;
    // Spaces, the ideographic one ("　") too, have no ink.
    if (character != " " && character != "\x81\x40") {
      ASSERT_GT(painted.ink.count, 0) << "'" << shown << "' drew nothing";
      EXPECT_GE(painted.ink.top, margin) << "'" << shown << "' paints above its cell";
      EXPECT_LE(painted.ink.bottom, margin + text.height - 1) << "'" << shown << "' paints below its cell";
    } else {
      EXPECT_EQ(painted.ink.count, 0);
    }
    // Nothing of the glyph is lost to the cell's edges: it fits by itself.
    auto [above, below] = GlyphOverCell(font, character);
    EXPECT_GT(above, -1000) << "'" << shown << "' has no glyph";
    EXPECT_LE(above, 0) << "'" << shown << "' reaches " << above << " rows above its cell";
    EXPECT_LE(below, 0) << "'" << shown << "' reaches " << below << " rows below its cell";
  }
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(
    Game, GdiTextGameTexts,
    ::testing::Values(GameTextCase{"Countdown", kPMincho, FW_NORMAL, 170, Countdown},
                      GameTextCase{"TimeBonus", kGothic, FW_NORMAL, 30, TimeBonus},
                      GameTextCase{"EndingLines", kPGothic, FW_BOLD, 20, ShippedEnding}),
    testing::CaseName());

// Characters that reach past the face's Windows ascent or descent at some heights (rules,
// brackets, descenders, dakuten, tall kanji) are cut at the cell, as Windows cuts them,
// in every face and weight.
TEST_F(GdiText, NoCharacterPaintsOutsideItsCellAtAnyHeight) {
  // "|()[]gjy_^" and "ざ歩遊今「」"
  const std::string characters = "|()[]gjy_^\x82\xb4\x95\xe0\x97\x56\x8d\xa1\x81\x75\x81\x76";
  int drawn = 0;
  for (const char* face : {kPGothic, kGothic, kPMincho, kMincho}) {
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      for (int height = 6; height <= 64; ++height) {
        HFONT font = Font(face, height, weight);
        ASSERT_NE(font, nullptr);
        const int margin = height / 2 + 4;
        for (const std::string& character : testing::DistinctCharacters(characters)) {
          Painted painted = PaintAlone(font, character, height, margin);
          if (painted.ink.count == 0) continue;
          ++drawn;
          EXPECT_GE(painted.ink.top, margin) << platform::Cp932ToUtf8(character) << " at " << height;
          EXPECT_LE(painted.ink.bottom, margin + height - 1) << platform::Cp932ToUtf8(character) << " at " << height;
        }
        DeleteObject(font);
      }
    }
  }
  EXPECT_GT(drawn, 4 * 2 * 59 * 14);
}

TEST_F(GdiText, NegativeHeightIsTheEmHeight) {
  HFONT em = CreateFontA(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, kGothic);
  ASSERT_NE(em, nullptr);
  GdiTarget target(100, 80, TextPalette());
  target.Fill(0);
  Draw(target, em, "M", 0, 0, RGB(255, 0, 0), false, RGB(0, 0, 255));
  // The IPA faces' cell is taller than their em.
  EXPECT_GT(InkOf(target, kBlue).Height(), 40);
  DeleteObject(em);
}

TEST_F(GdiText, TransparentKeepsTheBackgroundAndOpaqueFillsTheCell) {
  HFONT font = Font(kGothic, 30);
  GdiTarget transparent(120, 40, TextPalette()), opaque(120, 40, TextPalette());
  transparent.Fill(7);
  opaque.Fill(7);
  ASSERT_TRUE(Draw(transparent, font, "AB", 10, 5, RGB(255, 0, 0)));
  ASSERT_TRUE(Draw(opaque, font, "AB", 10, 5, RGB(255, 0, 0), false, RGB(0, 0, 255)));
  Ink glyphs = InkOf(transparent, kRed);
  EXPECT_EQ(glyphs.count + InkOf(transparent, 7).count, 120 * 40);
  // Same glyphs either way; the opaque cell is one solid block of glyph or background.
  EXPECT_EQ(InkOf(opaque, kRed).count, glyphs.count);
  Ink cell = InkOf(opaque, kBlue);
  EXPECT_EQ(cell.left, 10);
  EXPECT_EQ(cell.top, 5);
  EXPECT_EQ(cell.Height(), 30);
  EXPECT_EQ(cell.count + glyphs.count, cell.Width() * cell.Height());
  EXPECT_EQ(InkOf(opaque, 7).count, 120 * 40 - cell.Width() * cell.Height());
  DeleteObject(font);
}

struct ColourCase {
  const char* name;
  COLORREF colour;
  uint8_t index;
  friend void PrintTo(const ColourCase& tested, std::ostream* out) { *out << tested.name; }
};

class GdiTextColours : public GdiText, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(GdiTextColours, TextTakesTheNearestPaletteEntry) {
  HFONT font = Font(kPGothic, 20, FW_BOLD);
  GdiTarget target(60, 24, TextPalette());
  target.Fill(0);
  ASSERT_TRUE(Draw(target, font, "8", 0, 0, GetParam().colour));
  EXPECT_GT(InkOf(target, GetParam().index).count, 10);
  EXPECT_EQ(InkOf(target, GetParam().index).count + InkOf(target, 0).count, 60 * 24);
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, GdiTextColours,
    ::testing::Values(ColourCase{"PureRed", 0x0000FF, kRed}, ColourCase{"White", 0xFFFFFF, kWhite},
                      ColourCase{"Grey155", 0x9B9B9B, kGrey150}, ColourCase{"Grey190", 0xBEBEBE, kGrey200},
                      ColourCase{"NearlyBlue", RGB(10, 0, 240), kBlue},
                      ColourCase{"PaletteIndex", PALETTEINDEX(5), 5}),
    [](const ::testing::TestParamInfo<ColourCase>& tested) { return std::string(tested.param.name); });

TEST_F(GdiText, BoldIsHeavierThanNormal) {
  auto inked = [this](int weight) {
    HFONT font = Font(kPGothic, 20, weight);
    GdiTarget target(200, 24, TextPalette());
    target.Fill(0);
    // "GAME OVER 国"
    Draw(target, font, "GAME OVER \x8d\x91", 0, 0, RGB(255, 255, 255));
    DeleteObject(font);
    return InkOf(target, kWhite).count;
  };
  EXPECT_GT(inked(FW_BOLD), inked(FW_NORMAL) * 11 / 10);
}

TEST_F(GdiText, UnderlineDrawsALineBelowTheText) {
  HFONT plain = Font(kGothic, 30), underlined = Font(kGothic, 30, FW_NORMAL, 1);
  GdiTarget a(100, 34, TextPalette()), b(100, 34, TextPalette());
  a.Fill(0);
  b.Fill(0);
  Draw(a, plain, "ab", 0, 0, RGB(255, 0, 0));
  Draw(b, underlined, "ab", 0, 0, RGB(255, 0, 0));
  Ink without = InkOf(a, kRed), with = InkOf(b, kRed);
  EXPECT_GT(with.count, without.count);
  EXPECT_EQ(with.left, 0);
  DeleteObject(plain);
  DeleteObject(underlined);
}

TEST_F(GdiText, TextAtTheEdgesIsCutToTheTarget) {
  HFONT font = Font(kPGothic, 40);
  GdiTarget target(30, 20, TextPalette());
  target.Fill(0);
  for (auto [x, y] : {std::pair{-15, -20}, {20, 5}, {-2147483647, 0}, {2147483647, 2147483647}, {5, -39}}) {
    EXPECT_TRUE(Draw(target, font, "W\x8d\x91W", x, y, RGB(255, 0, 0), false, RGB(0, 0, 255)));
  }
  EXPECT_TRUE(target.PaddingUntouched());
  EXPECT_GT(InkOf(target, kRed).count, 0);
  DeleteObject(font);
}

TEST_F(GdiText, NothingToDrawAndNowhereToDrawIt) {
  HFONT font = Font(kGothic, 20);
  GdiTarget target(20, 20, TextPalette());
  target.Fill(0);
  HDC dc = target.Dc();
  SelectObject(dc, font);
  SetBkMode(dc, OPAQUE);
  EXPECT_TRUE(TextOutA(dc, 0, 0, "", 0));
  EXPECT_EQ(InkOf(target, 0).count, 400);
  EXPECT_FALSE(TextOutA(dc, 0, 0, nullptr, 3));
  EXPECT_FALSE(TextOutA(dc, 0, 0, "abc", -1));
  // A lone lead byte still draws something (the default character), never past the text.
  EXPECT_TRUE(TextOutA(dc, 0, 0, "\x82", 1));
  target.Release();
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(TextOutA(memory, 0, 0, "a", 1));
  DeleteDC(memory);
  DeleteObject(font);
}

TEST_F(GdiText, TheFontsFaultMakesEveryFontFailAndSaysSoOnce) {
  // The stock font draws before the fault comes in, and not after.
  GdiTarget before(20, 20, TextPalette());
  EXPECT_TRUE(TextOutA(before.Dc(), 0, 0, "a", 1));
  before.Release();
  Restart(testing::WithFaults(static_cast<uint32_t>(platform::Fault::Fonts)));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Font(kPGothic, 20), nullptr);
  EXPECT_EQ(Font(kMincho, 30), nullptr);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("font"), std::string::npos) << said;
  // The stock font cannot draw either.
  GdiTarget target(20, 20, TextPalette());
  EXPECT_FALSE(TextOutA(target.Dc(), 0, 0, "a", 1));
}

}  // namespace
}  // namespace lockstep
