// The game's texts are code page 932 (Shift-JIS); the host speaks UTF-8 and wide
// characters. The layer converts with its own table (platform/core/cp932_table.h), never
// the system's iconv, so that every system it runs on converts alike.
#pragma once
#include <cstddef>
#include <string>

namespace lockstep::platform {

// Converts length bytes from one charset to another, appending to out. The charsets are
// "CP932", "UTF-8", "UTF-16LE" and "WCHAR_T" (the platform's wide characters), spelt as
// iconv spells them. A unit of `unit` bytes that does not convert becomes `replacement`,
// or, when strict, ends the conversion with false. False too for any other charset.
bool ConvertText(const char* to, const char* from, const char* bytes, size_t length, size_t unit,
                 const std::string& replacement, bool strict, std::string& out);

// Converts Shift-JIS bytes to UTF-8; bytes that do not decode become U+FFFD.
std::string Cp932ToUtf8(const std::string& text);

// Appends one character's UTF-8 bytes.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace lockstep::platform
