// The ending text that ships with the game (data/Ending.txt, UTF-8, one screen line per
// text line) as the game reads it: code page 932.
#pragma once
#include <string>
#include <vector>

namespace lockstep::testing {

// The lines of <dataDir>/Ending.txt in code page 932, without their line ends; false with
// the reason when the file cannot be read or converted.
bool ReadShippedEnding(const std::string& dataDir, std::vector<std::string>& lines, std::string& error);

// Each character of code page 932 text once, in order of first appearance: one byte, or a
// lead byte and its trail byte.
std::vector<std::string> DistinctCharacters(const std::string& cp932);

}  // namespace lockstep::testing
