#include "game_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ending.h"
#include "platform/core/codepage.h"

namespace lockstep::glyphs {
namespace {

int HexValue(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

bool HasHighByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool ReadWhole(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream read;
  read << in.rdbuf();
  text = read.str();
  return true;
}

// One literal's body from just after its opening quote; at ends after the closing quote.
bool ReadQuoted(const std::string& source, size_t& at, int& line, std::string& out) {
  while (at < source.size() && source[at] != '"') {
    if (source[at] == '\n') return false;
    if (source[at] != '\\') {
      out += source[at++];
      continue;
    }
    if (at + 1 >= source.size()) return false;
    const char escape = source[at + 1];
    at += 2;
    if (escape == 'x') {
      int value = 0;
      while (at < source.size() && std::isxdigit(static_cast<unsigned char>(source[at])))
        value = value * 16 + HexValue(source[at++]);
      out += static_cast<char>(value);
    } else if (escape >= '0' && escape <= '7') {
      int value = escape - '0';
      for (int digits = 1; digits < 3 && at < source.size() && source[at] >= '0' && source[at] <= '7'; ++digits)
        value = value * 8 + (source[at++] - '0');
      out += static_cast<char>(value);
    } else if (escape == '\n') {
      ++line;  // a line continued
    } else {
      switch (escape) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += escape; break;
      }
    }
  }
  if (at >= source.size()) return false;
  ++at;
  return true;
}

void AppendUtf8Decoded(const std::string& utf8, std::u32string& out) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t value = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < utf8.size(); ++k)
      value = value << 6 | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(value);
    i += static_cast<size_t>(extra) + 1;
  }
}

std::string Utf8(char32_t c) {
  std::string out;
  lockstep::platform::AppendUtf8(out, c);
  return out;
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool WordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the word or number that ends just before at starts.
size_t WordStart(const std::string& source, size_t at) {
  while (at > 0 && (WordCharacter(source[at - 1]) || source[at - 1] == '\'' || source[at - 1] == '.')) --at;
  return at;
}

// Whether the quote at `at` stands inside a number (1'000, 0xFF'FF).
bool InNumber(const std::string& source, size_t at) {
  const size_t start = WordStart(source, at);
  return start < at && std::isdigit(static_cast<unsigned char>(source[start]));
}

// Whether the R at `at` opens a raw literal: alone, or after L, u, U or u8.
bool RawPrefix(const std::string& source, size_t at) {
  size_t start = at;
  while (start > 0 && WordCharacter(source[start - 1])) --start;
  const std::string prefix = source.substr(start, at - start);
  return prefix.empty() || prefix == "L" || prefix == "u" || prefix == "U" || prefix == "u8";
}

}  // namespace

bool SourceLiterals(const std::string& source, std::vector<Literal>& literals, std::string& why) {
  literals.clear();
  Literal current;
  bool joining = false;
  int line = 1;
  size_t at = 0;
  auto finish = [&]() {
    if (joining) literals.push_back(current);
    current = Literal{};
    joining = false;
  };
  while (at < source.size()) {
    const char c = source[at];
    const char next = at + 1 < source.size() ? source[at + 1] : '\0';
    if (c == '\n') {
      ++line;
      ++at;
    } else if (c == '/' && next == '/') {
      at = source.find('\n', at);
      if (at == std::string::npos) at = source.size();
    } else if (c == '/' && next == '*') {
      const size_t end = source.find("*/", at + 2);
      if (end == std::string::npos) {
        why = "line " + std::to_string(line) + ": a comment is never closed";
        return false;
      }
      line += static_cast<int>(std::count(source.begin() + static_cast<ptrdiff_t>(at),
                                           source.begin() + static_cast<ptrdiff_t>(end), '\n'));
      at = end + 2;
    } else if (c == '\'' && !InNumber(source, at)) {
      // A character literal ('"' among them); a quote inside a number is a digit
      // separator (1'000).
      size_t end = at + 1;
      while (end < source.size() && source[end] != '\'' && source[end] != '\n') end += source[end] == '\\' ? 2 : 1;
      if (end >= source.size() || source[end] != '\'') {
        why = "line " + std::to_string(line) + ": a character literal is never closed";
        return false;
      }
      finish();
      at = end + 1;
    } else if (c == 'R' && next == '"' && RawPrefix(source, at)) {
      // A raw literal: R"delimiter(...)delimiter", taken as it stands.
      const size_t open = source.find('(', at + 2);
      if (open == std::string::npos) {
        why = "line " + std::to_string(line) + ": a raw literal is never opened";
        return false;
      }
      const std::string closing = ")" + source.substr(at + 2, open - at - 2) + "\"";
      const size_t end = source.find(closing, open + 1);
      if (end == std::string::npos) {
        why = "line " + std::to_string(line) + ": a raw literal is never closed";
        return false;
      }
      if (!joining) current.line = line;
      joining = true;
      current.bytes += source.substr(open + 1, end - open - 1);
      line += static_cast<int>(std::count(source.begin() + static_cast<ptrdiff_t>(at),
                                           source.begin() + static_cast<ptrdiff_t>(end), '\n'));
      at = end + closing.size();
    } else if (c == '"') {
      if (!joining) current.line = line;
      joining = true;
      ++at;
      if (!ReadQuoted(source, at, line, current.bytes)) {
        why = "line " + std::to_string(line) + ": a string literal is never closed";
        return false;
      }
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) finish();
      ++at;
    }
  }
  finish();
  return true;
}

bool DecodeCp932(const std::string& cp932, std::u32string& characters) {
  std::string utf8;
  if (!platform::ConvertText("UTF-8", "CP932", cp932.data(), cp932.size(), 1, "", true, utf8)) return false;
  characters.clear();
  AppendUtf8Decoded(utf8, characters);
  return true;
}

bool GatherGameTexts(const std::string& root, std::vector<GameText>& texts, std::string& why) {
  namespace fs = std::filesystem;
  texts.clear();
  std::vector<fs::path> files;
  for (const char* folder : {"src/game", "src/shell", "src/draw", "src/audio", "src/util"}) {
    std::error_code error;
    if (!fs::is_directory(fs::path(root) / folder, error)) {
      why = root + "/" + folder + " is not a folder: is " + root + " the game's source tree?";
      return false;
    }
    for (fs::recursive_directory_iterator entry(fs::path(root) / folder, error), end; entry != end;
         entry.increment(error)) {
      const auto extension = entry->path().extension();
      if (entry->is_regular_file(error) && (extension == ".cpp" || extension == ".h")) files.push_back(entry->path());
    }
    if (error) {
      why = root + "/" + folder + " cannot be read through: " + error.message();
      return false;
    }
  }
  std::sort(files.begin(), files.end());
  files.push_back(fs::path(root) / "data" / "Wemdor_DLL.rc");
  for (const fs::path& file : files) {
    std::error_code error;
    std::string name = fs::relative(file, root, error).generic_string();
    if (error || name.empty()) name = file.generic_string();
    std::string source;
    if (!ReadWhole(file, source)) {
      why = name + " cannot be read";
      return false;
    }
    std::vector<Literal> literals;
    if (!SourceLiterals(source, literals, why)) {
      why = name + ": " + why;
      return false;
    }
    for (const Literal& literal : literals) {
      if (!HasHighByte(literal.bytes)) continue;
      const std::string where = name + ":" + std::to_string(literal.line);
      std::u32string characters;
      if (!DecodeCp932(literal.bytes, characters)) {
        why = where + ": a text that is not code page 932";
        return false;
      }
      texts.push_back(GameText{where, literal.bytes});
    }
  }
  // The ending, as the data builder stores it in Ending.dat: its lines end in CR LF.
  const fs::path ending = fs::path(root) / "data" / "Ending.txt";
  std::string utf8;
  if (!ReadWhole(ending, utf8)) {
    why = "data/Ending.txt cannot be read";
    return false;
  }
  std::vector<unsigned char> stored;
  if (!ending_data::ConvertEnding(utf8, "data/Ending.txt", stored, why)) return false;
  std::string line;
  int lineNumber = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') {
      texts.push_back(GameText{"data/Ending.txt:" + std::to_string(++lineNumber), line});
      line.clear();
      ++i;
    } else {
      line += static_cast<char>(stored[i]);
    }
  }
  return true;
}

std::string CharacterList(const std::vector<GameText>& texts) {
  std::map<char32_t, const GameText*> firstSeen;
  for (const GameText& text : texts) {
    std::u32string characters;
    if (!DecodeCp932(text.cp932, characters)) continue;
    for (char32_t c : characters) {
      // ASCII is kept whole; a line break is no glyph (a message box breaks its lines there).
      if (c < 0x7F || (c >= 0x80 && c < 0xA0)) continue;
      firstSeen.emplace(c, &text);
    }
  }
  std::string list =
      "# The characters the browser's IPA faces keep (fontTools' --unicodes-file): printable\n"
      "# ASCII, and every other character of the texts the game draws, each with the first\n"
      "# text that has it. Gathered from the game's sources by tools/lockstep-glyphs; after a\n"
      "# change to a text:\n"
      "#   build/bin/lockstep-glyphs . tools/lockstep-glyphs/characters.txt\n"
      "U+0020-007E  # printable ASCII\n";
  for (const auto& [character, text] : firstSeen)
    list += CodePoint(character) + "  # " + Utf8(character) + "  " + text->where + "\n";
  return list;
}

bool ReadCharacterList(const std::string& list, std::vector<char32_t>& characters, std::string& why) {
  characters.clear();
  std::istringstream in(list);
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string entry = line.substr(0, line.find('#'));
    std::istringstream words(entry);
    std::string word;
    while (words >> word) {
      unsigned first = 0, last = 0;
      char dash = 0;
      int used = 0;
      const bool range = std::sscanf(word.c_str(), "U+%x%c%x%n", &first, &dash, &last, &used) == 3 && dash == '-' &&
                         used == static_cast<int>(word.size());
      const bool single = !range && std::sscanf(word.c_str(), "U+%x%n", &first, &used) == 1 &&
                          used == static_cast<int>(word.size());
      if (single) last = first;
      if ((!range && !single) || last < first || last > 0x10FFFF) {
        why = "line " + std::to_string(lineNumber) + ": '" + word + "' is not U+XXXX or U+XXXX-YYYY";
        return false;
      }
      for (unsigned c = first; c <= last; ++c) characters.push_back(static_cast<char32_t>(c));
    }
  }
  std::sort(characters.begin(), characters.end());
  characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
  return true;
}

}  // namespace lockstep::glyphs
