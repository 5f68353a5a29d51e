#include "support/shipped_ending.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/codepage.h"

namespace lockstep::testing {

bool ReadShippedEnding(const std::string& dataDir, std::vector<std::string>& lines, std::string& error) {
  const std::string path = dataDir + "/Ending.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + " cannot be read";
    return false;
  }
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string cp932;
    if (!platform::ConvertText("CP932", "UTF-8", line.data(), line.size(), 1, "", true, cp932)) {
      error = path + ": line " + std::to_string(lines.size() + 1) + " does not convert to code page 932";
      return false;
    }
    lines.push_back(cp932);
  }
  if (lines.empty()) {
    error = path + " has no line";
    return false;
  }
  return true;
}

std::vector<std::string> DistinctCharacters(const std::string& cp932) {
  std::vector<std::string> characters;
  std::set<std::string> seen;
  for (size_t at = 0; at < cp932.size();) {
    const auto lead = static_cast<unsigned char>(cp932[at]);
    const bool doubleByte = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && at + 1 < cp932.size();
    std::string character = cp932.substr(at, doubleByte ? 2 : 1);
    at += character.size();
    if (seen.insert(character).second) characters.push_back(character);
  }
  return characters;
}

}  // namespace lockstep::testing
