// The layer's own code page 932 table against the host's iconv, which the layer used to
// convert through: every byte and pair, every character, and every Japanese text the game
// and its dialogs hold convert as iconv converts them.
#include <iconv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/codepage.h"
#include "support/shipped_ending.h"

namespace lockstep {
namespace {

// The conversion as the layer did it through iconv, kept here as the reference.
bool IconvConvert(const char* to, const char* from, const std::string& bytes, size_t unit,
                  const std::string& replacement, bool strict, std::string& out) {
  // iconv_open takes the target charset first and the source second, the order this function's own
  // parameters keep.
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[512];
  // iconv wants a pointer to non-const input, though it only moves the pointer and leaves the
  // bytes alone.
  char* at = const_cast<char*>(bytes.data());
  size_t left = bytes.size();
  bool whole = true;
  while (left > 0) {
    // Each pass starts with an empty buffer. When 512 bytes are not enough iconv reports E2BIG,
    // with at and left already past what it converted, and the loop goes on from there.
    char* outAt = buffer;
    size_t outLeft = sizeof(buffer);
    size_t result = ::iconv(converter, &at, &left, &outAt, &outLeft);
    // Appended before the result is looked at, so the text ahead of a bad sequence is kept, in
    // strict mode too.
    out.append(buffer, static_cast<size_t>(outAt - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      if (strict) {
        whole = false;
        break;
      }
      out += replacement;
      // Skips one unit of the input, or what is left if that is shorter. With unit 1 and
      // replacement "?", the bytes 'a', 0x82 give "a?": 'a' converts, the lone lead byte is
      // replaced, and nothing is left.
      size_t step = std::min(unit, left);
      at += step;
      left -= step;
    }
  }
  ::iconv_close(converter);
  // Replacements do not make this false; only a strict stop does, or a converter that could not be
  // opened.
  return whole;
}

// Equality takes in both members, so two strict failures match only if the text converted before
// the stop is the same.
struct Outcome {
  bool whole = false;
  std::string text;
  bool operator==(const Outcome&) const = default;
};

Outcome Ours(const char* to, const char* from, const std::string& bytes, bool strict, size_t unit = 1) {
  Outcome outcome;
  outcome.whole = platform::ConvertText(to, from, bytes.data(), bytes.size(), unit, "?", strict, outcome.text);
  return outcome;
}

Outcome Theirs(const char* to, const char* from, const std::string& bytes, bool strict, size_t unit = 1) {
  Outcome outcome;
  outcome.whole = IconvConvert(to, from, bytes, unit, "?", strict, outcome.text);
  return outcome;
}

std::string Hex(const std::string& bytes) {
  std::ostringstream out;
  for (unsigned char c : bytes) out << std::hex << (c < 16 ? "0" : "") << static_cast<int>(c);
  return out.str();
}

// Writes the code point as two little-endian bytes, 0x2460 as 60 24, so it must be below 0x10000
// and no surrogate; the strict conversion fails the test otherwise.
std::string Utf8(uint32_t codePoint) {
  std::string out;
  EXPECT_TRUE(platform::ConvertText("UTF-8", "UTF-16LE",
                                    std::string{static_cast<char>(codePoint & 0xFF), static_cast<char>(codePoint >> 8)}.data(),
                                    2, 2, "", true, out));
  return out;
}

TEST(Cp932Table, EveryByteAndPairDecodesAsIconvDoes) {
  int decoded = 0;
  for (unsigned first = 0; first < 256; ++first) {
    // Lead bytes are tried alone as well: an unfinished pair must be refused just as iconv refuses
    // it.
    const std::string alone(1, static_cast<char>(first));
    ASSERT_EQ(Ours("UTF-8", "CP932", alone, true), Theirs("UTF-8", "CP932", alone, true)) << Hex(alone);
    if (first < 0x81 || first > 0xFC) continue;
    for (unsigned second = 0; second < 256; ++second) {
      const std::string pair{static_cast<char>(first), static_cast<char>(second)};
      const Outcome ours = Ours("UTF-16LE", "CP932", pair, true);
      ASSERT_EQ(ours, Theirs("UTF-16LE", "CP932", pair, true)) << Hex(pair);
      // Not strict: what a pair that is no character becomes, byte by byte.
      ASSERT_EQ(Ours("UTF-8", "CP932", pair, false), Theirs("UTF-8", "CP932", pair, false)) << Hex(pair);
      // Counts the strict successes, among them pairs that are really two one-byte characters,
      // such as 0xB1 0x41.
      decoded += ours.whole;
    }
  }
  // Two sides that both refused everything would compare equal; the floor shows that real decoding
  // took place.
  EXPECT_GT(decoded, 7000);
}

TEST(Cp932Table, EveryCharacterEncodesAsIconvDoes) {
  int encoded = 0;
  for (uint32_t codePoint = 1; codePoint < 0x10000; ++codePoint) {
    // Surrogates are no characters of their own, and Utf8 would fail on them.
    if (codePoint >= 0xD800 && codePoint < 0xE000) continue;
    const std::string utf8 = Utf8(codePoint);
    const Outcome ours = Ours("CP932", "UTF-8", utf8, true);
    ASSERT_EQ(ours, Theirs("CP932", "UTF-8", utf8, true)) << "U+" << std::hex << codePoint;
    encoded += ours.whole;
  }
  EXPECT_GT(encoded, 7000);
}

// The rows plain Shift-JIS lacks: NEC's special characters (row 13), NEC's selection of
// IBM's extensions (rows 89 to 92) and IBM's extensions (0xFA to 0xFC). Several pairs
// there decode to a character that also has a pair of its own; encoding gives that one.
struct ExtendedRow {
  const char* name;
  // The pair as one number, lead byte high: 0x8740 is the bytes 87 40.
  uint16_t bytes;
  uint32_t codePoint;
  // Equal to bytes where the pair survives the round trip. 0x8790 does not: it decodes to U+2252,
  // which encodes as 0x81E0.
  uint16_t encodedAs;
};

// Checks against values written out here, without iconv, so these rows hold whatever the host's
// table says.
TEST(Cp932Table, TheNecAndIbmRowsConvertAsCp932) {
  const ExtendedRow rows[] = {
      {"circled one, NEC row 13", 0x8740, 0x2460, 0x8740},
      {"approximately equal, NEC row 13 and JIS row 2", 0x8790, 0x2252, 0x81E0},
      {"kanji of NEC's IBM selection", 0xED40, 0x7E8A, 0xFA5C},
      {"small roman one, IBM", 0xFA40, 0x2170, 0xFA40},
      {"not sign, IBM", 0xFA54, 0xFFE2, 0x81CA},
      {"because, IBM", 0xFA5B, 0x2235, 0x81E6},
  };
  for (const ExtendedRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string pair{static_cast<char>(row.bytes >> 8), static_cast<char>(row.bytes & 0xFF)};
    const Outcome wide = Ours("WCHAR_T", "CP932", pair, true);
    ASSERT_TRUE(wide.whole);
    ASSERT_EQ(wide.text.size(), sizeof(wchar_t));
    wchar_t decoded = 0;
    // The text holds the bytes of one wchar_t; copying them into a real one reads the value
    // without treating the string's buffer as a wchar_t.
    std::copy(wide.text.begin(), wide.text.end(), reinterpret_cast<char*>(&decoded));
    EXPECT_EQ(static_cast<uint32_t>(decoded), row.codePoint);
    const Outcome back = Ours("CP932", "WCHAR_T", wide.text, true, sizeof(wchar_t));
    ASSERT_TRUE(back.whole);
    EXPECT_EQ(Hex(back.text), Hex(std::string{static_cast<char>(row.encodedAs >> 8), static_cast<char>(row.encodedAs & 0xFF)}));
  }
}

// The C string literals of a source file, with their escapes undone; literals next to
// each other on a line are one text, as the compiler joins them.
std::vector<std::string> Literals(const std::string& source) {
  // A closed literal stays in current, with joined set, until something other than whitespace or a
  // // comment follows. Newlines are whitespace here, so literals on successive lines join as
  // well.
  std::vector<std::string> texts;
  std::string current;
  bool joined = false;
  size_t at = 0;
  auto hexValue = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10); };
  while (at < source.size()) {
    const char c = source[at];
    if (c == '/' && at + 1 < source.size() && source[at + 1] == '/') {
      at = source.find('\n', at);
      if (at == std::string::npos) break;
      continue;
    }
    if (c == '\'') {  // a character literal, '"' among them
      // Starts the search past the character itself: from the third place on for 'a', from the
      // fourth for an escaped quote, whose own quote would otherwise be taken for the end.
      at = source.find('\'', at + (source[at + 1] == '\\' ? 3 : 2)) + 1;
      continue;
    }
    if (c != '"') {
      // Other code ends the joined text: in "a" "b", the comma pushes "ab".
      if (!std::isspace(static_cast<unsigned char>(c)) && joined) {
        texts.push_back(current);
        current.clear();
        joined = false;
      }
      ++at;
      continue;
    }
    ++at;
    while (at < source.size() && source[at] != '"') {
      if (source[at] != '\\') {
        current += source[at++];
        continue;
      }
      const char escape = source[at + 1];
      at += 2;
      // Takes hex digits for as long as they last, as C does; in "\x82\x6c" the second backslash
      // ends the first value.
      if (escape == 'x') {
        int value = 0;
        while (at < source.size() && std::isxdigit(static_cast<unsigned char>(source[at]))) value = value * 16 + hexValue(source[at++]);
        current += static_cast<char>(value);
      } else if (escape >= '0' && escape <= '7') {
        int value = escape - '0';
        // At most three octal digits, the first already in value: \101 goes 1, 8, 65 and gives
        // 'A'.
        for (int digits = 1; digits < 3 && source[at] >= '0' && source[at] <= '7'; ++digits) value = value * 8 + (source[at++] - '0');
        current += static_cast<char>(value);
      } else if (escape == 'n') {
        current += '\n';
      } else if (escape == 't') {
        current += '\t';
      } else if (escape == 'r') {
        current += '\r';
      } else {
        // A backslash or a quote stands for itself.
        current += escape;
      }
    }
    ++at;
    joined = true;
  }
  // A literal at the very end of the source has nothing after it to push it.
  if (joined) texts.push_back(current);
  return texts;
}

bool HasHighByte(const std::string& text) {
  // The cast matters where char is signed: 0x82 would be negative and never reach 0x80.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Every Japanese text of the game's code, of its dialogs' resource script, and of the
// shipped ending.
std::vector<std::string> GameTexts() {
  std::vector<std::string> texts;
  const std::filesystem::path root = std::filesystem::path(LOCKSTEP_GAME_DATA).parent_path();
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"src/game", "src/shell", "src/draw", "src/audio", "src/util"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto extension = entry.path().extension();
      if (extension == ".cpp" || extension == ".h") files.push_back(entry.path());
    }
  }
  files.push_back(root / "data" / "Wemdor_DLL.rc");
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string source = read.str();
    for (const std::string& text : Literals(source))
      if (HasHighByte(text)) texts.push_back(text);
  }
  std::vector<std::string> ending;
  std::string error;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(testing::ReadShippedEnding(LOCKSTEP_GAME_DATA, ending, error)) << error;
  texts.insert(texts.end(), ending.begin(), ending.end());
  return texts;
}

TEST(Cp932Table, EveryTextOfTheGameConvertsAsBefore) {
  const std::vector<std::string> texts = GameTexts();
  // Without a floor, a search that found no texts would pass with the loop never run.
  ASSERT_GE(texts.size(), 20u) << "the game's Japanese texts were not found";
  for (const std::string& text : texts) {
    SCOPED_TRACE(Hex(text));
    for (const char* to : {"UTF-8", "UTF-16LE", "WCHAR_T"}) {
      const Outcome ours = Ours(to, "CP932", text, false);
      EXPECT_EQ(ours, Theirs(to, "CP932", text, false)) << to;
      // The size in bytes of one code unit of the charset being read back, which is how far a
      // conversion steps over a bad one.
      const size_t unit = std::string(to) == "WCHAR_T" ? sizeof(wchar_t) : std::string(to) == "UTF-16LE" ? 2 : 1;
      // Both sides encode our decoded text, so a difference here comes from the encoding alone.
      EXPECT_EQ(Ours("CP932", to, ours.text, true, unit), Theirs("CP932", to, ours.text, true, unit)) << to;
    }
    std::string shown;
    // The replacement is U+FFFD in UTF-8, not the "?" of Ours and Theirs, because Cp932ToUtf8 is
    // held to that character.
    IconvConvert("UTF-8", "CP932", text, 1, "\xEF\xBF\xBD", false, shown);
    EXPECT_EQ(platform::Cp932ToUtf8(text), shown);
  }
}

// One call has an unknown target, the other an unknown source: even SHIFT_JIS is refused as a name
// for CP932. Neither may append to out, though strict is off.
TEST(Cp932Table, AnyOtherCharsetIsRefused) {
  std::string out;
  EXPECT_FALSE(platform::ConvertText("CP1252", "CP932", "a", 1, 1, "?", false, out));
  EXPECT_FALSE(platform::ConvertText("UTF-8", "SHIFT_JIS", "a", 1, 1, "?", false, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace lockstep
