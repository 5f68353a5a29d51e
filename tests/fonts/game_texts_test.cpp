// lockstep-glyphs' gathering of the game's texts: literals as the compiler reads them,
// the source tree's texts with their places, and the character list both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_texts.h"
#include "support/case_name.h"

namespace lockstep {
namespace {

// Checks three steps in the order the texts pass through them: source literals unescaped and
// joined into bytes, a temporary tree's texts gathered with their places as "path:line", and a
// character list written from those texts and read back as code points. The literal cases run from
// a table, while each tree test starts from a freshly written fixture that the refusal tests then
// spoil in one spot. The tested readers return false on bad input and leave the reason in a
// string, so the tests check that text as well as the result.
struct LiteralCase {
  const char* name;
  std::string source;
  std::vector<std::string> texts;
  std::vector<int> lines;
};

// Sources are escaped once more than the expected bytes: "\\x82" reaches the reader as four
// characters, "\x82" is the one byte it must yield. The first case gives its length, 4, because
// its text ends in a NUL, and splits off the "A", which would otherwise be taken as another hex
// digit of \xa0.
const LiteralCase kLiteralCases[] = {
    {"HexAndOctalEscapes", "x = \"\\x82\\xa0\\101\\0\";", {std::string("\x82\xa0" "A\0", 4)}, {1}},
    {"HexEscapeEndsAtAnotherLiteral", "\"\\x82\" \"\\xa0g\"", {"\x82\xa0" "g"}, {1}},
    {"JoinedOverLinesAndComments", "\"a\" // one\n  /* two \" */ \"b\"\n\"c\";", {"abc"}, {1}},
    {"CommentsHoldNoText", "// \"not\"\n/* \"nor\n this\" */ f(\"yes\");", {"yes"}, {3}},
    {"SimpleEscapes", "\"\\n\\t\\\\\\\"\\'\"", {"\n\t\\\"'"}, {1}},
    {"CharacterLiteralsHoldNoText", "c = '\"'; d = '\\''; s = \"x\";", {"x"}, {1}},
    {"DigitSeparatorIsNoQuote", "n = 1'000; s = \"y\"; m = 0xF'F;", {"y"}, {1}},
    {"WideCharacterLiteralHoldsNoText", "c = L'\"'; s = \"w\";", {"w"}, {1}},
    {"RawLiteralTakenAsItStands", "s = R\"z(\\x82 \" )\")z\";", {"\\x82 \" )\""}, {1}},
    {"PrefixedRawLiteral", "s = u8R\"(a\"b)\"; t = FOR\"c\";", {"a\"b", "c"}, {1, 1}},
    {"SeparateStatementsSeparateTexts", "a(\"p\");\nb(\"q\");", {"p", "q"}, {1, 2}},
    {"ResourceScript", "CAPTION \"\\x95\\x5c\"\nFONT 9, \"MS UI Gothic\"", {"\x95\x5c", "MS UI Gothic"}, {1, 2}},
};

class Literals : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(Literals, ReadAsTheCompilerReadsThem) {
  std::vector<glyphs::Literal> literals;
  std::string why;
  ASSERT_TRUE(glyphs::SourceLiterals(GetParam().source, literals, why)) << why;
  std::vector<std::string> texts;
  std::vector<int> lines;
  for (const glyphs::Literal& literal : literals) {
    texts.push_back(literal.bytes);
    lines.push_back(literal.line);
  }
  EXPECT_EQ(texts, GetParam().texts);
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Sources, Literals, ::testing::ValuesIn(kLiteralCases), testing::CaseName());

TEST(LiteralsLeftOpen, AreRefusedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"a;\n\"never closed\n\"", "line 2: a string literal"},
      {"a;\nb;\n/* never closed", "line 3: a comment"},
      {"c = '\\'", "line 1: a character literal"},
      {"\"ends in an escape\\", "line 1: a string literal"},
      {"R\"x(never closed)\"", "line 1: a raw literal"},
  };
  for (const auto& [source, said] : cases) {
    std::vector<glyphs::Literal> literals;
    std::string why;
    EXPECT_FALSE(glyphs::SourceLiterals(source, literals, why)) << source;
    EXPECT_NE(why.find(said), std::string::npos) << source << ": " << why;
  }
}

// A source tree of its own, laid out as the game's.
class GatheredTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("lockstep-glyphs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run of the same test may have left behind.
    std::filesystem::remove_all(root_);
    for (const char* folder : {"src/game", "src/shell", "src/draw", "src/audio", "src/util", "src/platform", "data"})
      std::filesystem::create_directories(root_ / folder);
    // "あい" in a message, "OK" alone, "う" in the dialog's script, the ending's "えお" and "　".
    Write("src/game/box.cpp", "// \"\xe3\x81\x8b\" is UTF-8 in a comment\nconst char kText[] =\n  \"\\x82\\xa0\"\n  \"\\x82\\xa2\\n\";\n");
    Write("src/shell/ok.h", "const char* ok = \"OK\";\n");
    Write("src/platform/layer.cpp", "const char* face = \"IPA\xe6\x98\x8e\xe6\x9c\x9d\";\n");  // the layer's, UTF-8
    Write("data/Wemdor_DLL.rc", "CAPTION \"\\x82\\xa4\"\n");
    // The ending is UTF-8 with both kinds of line end; each line becomes a text of its own in code
    // page 932, without its line end.
    Write("data/Ending.txt", "\xe3\x81\x88\r\n\xe3\x81\x8a\xe3\x80\x80\n");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Binary mode keeps "\r\n" and the raw bytes as given. An existing file is replaced, which lets
  // a test spoil one that SetUp wrote; the folder must already exist.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }

  std::filesystem::path root_;
};

TEST_F(GatheredTree, HoldsTheJapaneseTextsWithTheirPlaces) {
  std::vector<glyphs::GameText> texts;
  std::string why;
  ASSERT_TRUE(glyphs::GatherGameTexts(root_.string(), texts, why)) << why;
  std::vector<std::pair<std::string, std::string>> found;
  for (const glyphs::GameText& text : texts) found.emplace_back(text.where, text.cp932);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"src/game/box.cpp:3", "\x82\xa0\x82\xa2\n"},
      {"data/Wemdor_DLL.rc:1", "\x82\xa4"},
      {"data/Ending.txt:1", "\x82\xa6"},
      {"data/Ending.txt:2", "\x82\xa8\x81\x40"},
  };
  EXPECT_EQ(found, expected);

  std::vector<char32_t> listed;
  ASSERT_TRUE(glyphs::ReadCharacterList(glyphs::CharacterList(texts), listed, why)) << why;
  std::vector<char32_t> expectedList;
  // All 95 printable ASCII characters are listed, although none of the gathered texts holds one.
  for (char32_t c = 0x20; c <= 0x7E; ++c) expectedList.push_back(c);
  for (char32_t c : {U'\u3000', U'\u3042', U'\u3044', U'\u3046', U'\u3048', U'\u304A'}) expectedList.push_back(c);
  EXPECT_EQ(listed, expectedList);  // no line end: it is no glyph
}

TEST_F(GatheredTree, RefusesATextThatIsNotCodePage932) {
  // 0x82 opens a two-byte character, but 0x7F cannot be its second byte.
  Write("src/util/bad.cpp", "int a;\nconst char* bad = \"\\x82\\x7f\";\n");
  std::vector<glyphs::GameText> texts;
  std::string why;
  EXPECT_FALSE(glyphs::GatherGameTexts(root_.string(), texts, why));
  EXPECT_EQ(why, "src/util/bad.cpp:2: a text that is not code page 932");
}

TEST_F(GatheredTree, RefusesAFolderThatIsNoSourceTree) {
  std::filesystem::remove_all(root_ / "src/audio");
  std::vector<glyphs::GameText> texts;
  std::string why;
  EXPECT_FALSE(glyphs::GatherGameTexts(root_.string(), texts, why));
  EXPECT_NE(why.find("src/audio is not a folder"), std::string::npos) << why;
}

TEST_F(GatheredTree, RefusesAnEndingLineCodePage932Lacks) {
  Write("data/Ending.txt", "\xe3\x81\x88\n\xf0\x9f\x98\x80\n");  // an emoji on line 2
  std::vector<glyphs::GameText> texts;
  std::string why;
  EXPECT_FALSE(glyphs::GatherGameTexts(root_.string(), texts, why));
  EXPECT_NE(why.find("data/Ending.txt:2"), std::string::npos) << why;
}

TEST(CharacterList, ReadsEntriesRangesAndComments) {
  std::vector<char32_t> characters;
  std::string why;
  // A range includes both its ends, a line may hold several entries, and the repeated U+0041 comes
  // out once.
  ASSERT_TRUE(glyphs::ReadCharacterList("# a comment\nU+0041-0043  # ABC\n\nU+3042 U+0041\n", characters, why)) << why;
  EXPECT_EQ(characters, (std::vector<char32_t>{U'A', U'B', U'C', U'\u3042'}));
}

TEST(CharacterList, RefusesALineThatIsNoEntry) {
  for (const char* line : {"U+3042\n3042\n", "U+3042\nU+0043-0041\n", "U+3042\nU+3042-\n", "U+3042\nU+110000\n"}) {
    std::vector<char32_t> characters;
    std::string why;
    EXPECT_FALSE(glyphs::ReadCharacterList(line, characters, why)) << line;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(why.rfind("line 2: ", 0), 0u) << line << ": " << why;
  }
}

}  // namespace
}  // namespace lockstep
