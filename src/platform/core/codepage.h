// The game's texts are code page 932 (Shift-JIS); the host speaks UTF-8 and wide
// characters. One iconv loop serves every conversion.
#pragma once
#include <cstddef>
#include <string>

namespace lockstep::platform {

// Converts length bytes from one iconv charset to another, appending to out. A unit of
// `unit` bytes that does not convert becomes `replacement`, or, when strict, ends the
// conversion with false. False too when iconv knows neither charset.
bool ConvertText(const char* to, const char* from, const char* bytes, size_t length, size_t unit,
                 const std::string& replacement, bool strict, std::string& out);

// Converts Shift-JIS bytes to UTF-8; bytes that do not decode become U+FFFD.
std::string Cp932ToUtf8(const std::string& text);

}  // namespace lockstep::platform
