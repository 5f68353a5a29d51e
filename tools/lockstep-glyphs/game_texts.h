// The texts the game can draw, gathered from its own sources: every string literal with
// a Japanese character in the code above the layer (src/game, shell, draw, audio, util)
// and in the display dialog's resource script (data/Wemdor_DLL.rc), all of them code page
// 932 bytes, and each line of the ending (data/Ending.txt, converted as Ending.dat stores
// it). Everything else the game and the layer draw (the countdown, the bonus line, a
// message box's "OK") is printable ASCII, which the browser's faces keep whole.
#pragma once
#include <string>
#include <vector>

namespace lockstep::glyphs {

struct GameText {
  std::string where;  // "src/game/walker_rules.cpp:26", "data/Ending.txt:3"
  std::string cp932;
};

struct Literal {
  int line = 0;  // where the first of its joined pieces starts
  std::string bytes;
};

// The string literals of a C++ or resource-script source, escapes undone; literals with
// only white space or comments between them are one text, as the compiler joins them.
// False (why says where) for a literal or comment left open.
bool SourceLiterals(const std::string& source, std::vector<Literal>& literals, std::string& why);

// The game's texts under the source tree at root; false when a source cannot be read or
// a text is not code page 932 (why names the file and line).
bool GatherGameTexts(const std::string& root, std::vector<GameText>& texts, std::string& why);

// Code page 932 bytes as characters, through the layer's own table (the one the game
// converts with); false for bytes that are not code page 932.
bool DecodeCp932(const std::string& cp932, std::u32string& characters);

// The list the browser's faces are cut to (fontTools' --unicodes-file): printable ASCII,
// then every other character of the texts once, by code point, each with the first text
// that has it.
std::string CharacterList(const std::vector<GameText>& texts);

// The code points a list names (its U+XXXX and U+XXXX-YYYY entries); false, why naming
// the line, for a line that is neither an entry nor a comment.
bool ReadCharacterList(const std::string& list, std::vector<char32_t>& characters, std::string& why);

}  // namespace lockstep::glyphs
