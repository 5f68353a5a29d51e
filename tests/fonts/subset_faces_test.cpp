// The browser packs the IPA faces cut to the characters of the game's texts
// (tools/lockstep-glyphs/characters.txt). Every text the game can draw, gathered afresh
// from its sources, must come out of the cut faces pixel for pixel as out of the whole
// ones, in every face at every size and weight the game and its message boxes use; a
// character the cut faces lack is named with the text it is in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game_texts.h"
#include "platform/fonts/font_face_internal.h"
#include "platform/fonts/scaled_font.h"
#include "platform/user32/classic_look.h"
#include "support/case_name.h"

namespace lockstep {
namespace {

using platform::fonts::FontFace;
using platform::fonts::ScaledFont;

struct Text {
  std::string where;
  std::u32string characters;
};

std::string Utf8(const std::u32string& characters) {
  std::string out;
  for (char32_t c : characters) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Named(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return "'" + Utf8(std::u32string(1, c)) + "' (" + code + ")";
}

// The game's texts, and printable ASCII, in which the layer and the game write everything
// else they draw (the countdown, "TIME BONUS:", "OK", "Error", a question mark).
const std::vector<Text>& TextsToDraw() {
  static const std::vector<Text> texts = [] {
    std::vector<Text> gathered;
    std::vector<glyphs::GameText> game;
    std::string why;
    EXPECT_TRUE(glyphs::GatherGameTexts(LOCKSTEP_SOURCE_ROOT, game, why)) << why;
    for (const glyphs::GameText& text : game) {
      Text decoded{text.where, {}};
      EXPECT_TRUE(glyphs::DecodeCp932(text.cp932, decoded.characters)) << text.where;
      // A message box breaks its lines at a line end: no glyph is drawn for it.
      std::erase_if(decoded.characters, [](char32_t c) { return c == U'\n' || c == U'\r'; });
      gathered.push_back(decoded);
    }
    Text ascii{"printable ASCII", {}};
    for (char32_t c = 0x20; c <= 0x7E; ++c) ascii.characters += c;
    gathered.push_back(ascii);
    return gathered;
  }();
  return texts;
}

struct FaceCase {
  const char* name;
  const char* whole;  // under Debian's font folder
  const char* cut;    // in the cut faces' folder
};

const FaceCase kFaces[] = {
    {"Gothic", "ipafont-gothic/ipag.ttf", "ipag.ttf"},
    {"PGothic", "ipafont-gothic/ipagp.ttf", "ipagp.ttf"},
    {"Mincho", "ipafont-mincho/ipam.ttf", "ipam.ttf"},
    {"PMincho", "ipafont-mincho/ipamp.ttf", "ipamp.ttf"},
};

// The sizes the game and the layer draw at: the countdown's 170-pixel cell, the time
// bonus's 30, the ending's 20, a message box's 12-pixel em (text and caption) and its
// question mark's 26. Every face is tried at every one, made bold and not.
const int kHeights[] = {170, 30, 20, -platform::kBoxFontPixels, -26};

class SubsetFaces : public ::testing::TestWithParam<FaceCase> {
 protected:
  void SetUp() override {
    if (!LOCKSTEP_SUBSET_FACES_MADE) {
      GTEST_FAIL() << "the browser's cut faces were not made: fontTools (Debian's python3-fonttools) was missing "
                      "when the build was configured; bash scripts/install-deps, then configure again";
    }
    std::string why;
    whole_ = platform::fonts::OpenFace(std::string(LOCKSTEP_WHOLE_FACE_DIR) + "/" + GetParam().whole, 0, why);
    ASSERT_NE(whole_, nullptr) << why;
    cut_ = platform::fonts::OpenFace(std::string(LOCKSTEP_SUBSET_FACE_DIR) + "/" + GetParam().cut, 0, why);
    ASSERT_NE(cut_, nullptr) << why;
  }

  const FontFace* whole_ = nullptr;
  const FontFace* cut_ = nullptr;
};

bool Listed(char32_t c) {
  static const std::vector<char32_t> listed = [] {
    std::ifstream in(LOCKSTEP_CHARACTER_LIST, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    std::vector<char32_t> characters;
    std::string why;
    EXPECT_TRUE(glyphs::ReadCharacterList(read.str(), characters, why)) << LOCKSTEP_CHARACTER_LIST << ": " << why;
    return characters;
  }();
  return std::binary_search(listed.begin(), listed.end(), c);
}

TEST_P(SubsetFaces, KeepEveryCharacterOfTheGamesTexts) {
  int texts = 0;
  std::set<char32_t> named;
  for (const Text& text : TextsToDraw()) {
    ++texts;
    for (char32_t c : text.characters) {
      if (FT_Get_Char_Index(whole_->face, c) == 0) continue;  // drawn as the missing-glyph box either way
      if (FT_Get_Char_Index(cut_->face, c) != 0 || !named.insert(c).second) continue;
      if (Listed(c)) {
        ADD_FAILURE() << Named(c) << " of " << text.where << " is listed but missing from the cut "
                      << GetParam().cut << ": build the target lockstep_web_fonts again";
      } else {
        ADD_FAILURE() << Named(c) << " of " << text.where << " is missing from the cut " << GetParam().cut
                      << " and from tools/lockstep-glyphs/characters.txt: "
                         "build/bin/lockstep-glyphs . tools/lockstep-glyphs/characters.txt";
      }
    }
  }
  EXPECT_GE(texts, 20) << "the game's texts were not found";
}

// A glyph as it lands on a line, for naming the one that differs.
struct Placed {
  int left, top, width, rows, advance;
  std::vector<uint8_t> ink;
  bool operator==(const Placed&) const = default;
};

Placed Render(const ScaledFont& font, char32_t c) {
  const platform::fonts::Glyph* glyph = platform::fonts::RenderGlyph(font, c);
  if (!glyph) return Placed{0, 0, -1, -1, 0, {}};  // FreeType could not render it
  return Placed{glyph->left, glyph->top, glyph->width, glyph->rows, glyph->advance, glyph->ink};
}

// The text on one line as TextOutA puts it: each glyph at the pen, the pen moved by its
// advance, on a canvas with room for ink beyond the cell.
struct Line {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool operator==(const Line&) const = default;
};

Line Draw(const ScaledFont& font, const std::u32string& characters) {
  const int margin = font.pixelsY + 8;
  std::vector<Placed> glyphs;
  int extent = 0;
  for (char32_t c : characters) {
    glyphs.push_back(Render(font, c));
    extent += glyphs.back().advance;
  }
  Line line;
  line.width = extent + 2 * margin;
  line.height = font.height + 2 * margin;
  line.pixels.assign(static_cast<size_t>(line.width) * line.height, 0);
  int penX = margin;
  const int baseline = margin + font.ascent;
  for (const Placed& glyph : glyphs) {
    for (int y = 0; y < glyph.rows; ++y) {
      for (int x = 0; x < glyph.width; ++x) {
        const int px = penX + glyph.left + x, py = baseline - glyph.top + y;
        if (px < 0 || py < 0 || px >= line.width || py >= line.height) continue;
        line.pixels[static_cast<size_t>(py) * line.width + px] |= glyph.ink[static_cast<size_t>(y) * glyph.width + x];
      }
    }
    penX += glyph.advance;
  }
  return line;
}

TEST_P(SubsetFaces, DrawEveryTextAsTheWholeFaces) {
  for (int height : kHeights) {
    for (bool bold : {false, true}) {
      const std::string size = "at height " + std::to_string(height) + (bold ? ", bold" : "");
      const ScaledFont whole = platform::fonts::ScaleFont(*whole_, height, 0, bold, false);
      const ScaledFont cut = platform::fonts::ScaleFont(*cut_, height, 0, bold, false);
      // The cell (and so every line's place) comes from the face's metrics.
      ASSERT_EQ(std::tie(whole.pixelsX, whole.pixelsY, whole.ascent, whole.descent, whole.height),
                std::tie(cut.pixelsX, cut.pixelsY, cut.ascent, cut.descent, cut.height))
          << size;
      ASSERT_EQ(std::tie(whole.underlineOffset, whole.strikeoutOffset, whole.lineThickness),
                std::tie(cut.underlineOffset, cut.strikeoutOffset, cut.lineThickness))
          << size;
      for (const Text& text : TextsToDraw()) {
        if (Draw(whole, text.characters) == Draw(cut, text.characters)) continue;
        std::string differing;
        for (char32_t c : text.characters) {
          if (!(Render(whole, c) == Render(cut, c))) {
            differing = Named(c);
            break;
          }
        }
        ADD_FAILURE() << text.where << " \"" << Utf8(text.characters) << "\" is drawn otherwise by the cut "
                      << GetParam().cut << " " << size << ": first " << differing;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ipa, SubsetFaces, ::testing::ValuesIn(kFaces), testing::CaseName());

}  // namespace
}  // namespace lockstep
