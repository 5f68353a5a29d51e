// The game's texts are code page 932 (Shift-JIS); the host speaks UTF-8.
#pragma once
#include <string>

namespace lockstep::platform {

// Converts Shift-JIS bytes to UTF-8; bytes that do not decode become U+FFFD.
std::string Cp932ToUtf8(const std::string& text);

}  // namespace lockstep::platform
