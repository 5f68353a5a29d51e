// MultiByteToWideChar for the system's code page, 932 (Shift-JIS), and for UTF-8,
// through the layer's own conversion.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/codepage.h"

namespace {

constexpr UINT kShiftJis = 932;
constexpr DWORD kKnownFlags = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;

struct CodePage {
  const char* charset;
  wchar_t defaultChar;  // what an undecodable byte becomes, as on Windows
};
constexpr CodePage kShiftJisPage{"CP932", 0x30FB};  // KATAKANA MIDDLE DOT
constexpr CodePage kUtf8Page{"UTF-8", 0xFFFD};

// Decodes bytes into wide characters; false when a byte does not decode and strict.
bool Decode(const CodePage& page, const char* text, size_t length, bool strict, std::vector<wchar_t>& out) {
  const wchar_t replacement = page.defaultChar;
  std::string wide;
  if (!lockstep::platform::ConvertText("WCHAR_T", page.charset, text, length, 1,
                                       std::string(reinterpret_cast<const char*>(&replacement), sizeof(replacement)),
                                       strict, wide))
    return false;
  const size_t count = wide.size() / sizeof(wchar_t);
  const size_t before = out.size();
  out.resize(before + count);
  std::memcpy(out.data() + before, wide.data(), count * sizeof(wchar_t));
  return true;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                               int wideLength) {
  const CodePage* page = nullptr;
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == kShiftJis) {
    page = &kShiftJisPage;
  } else if (codePage == CP_UTF8) {
    page = &kUtf8Page;
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 takes no flags but MB_ERR_INVALID_CHARS.
  DWORD allowed = page == &kUtf8Page ? MB_ERR_INVALID_CHARS : kKnownFlags;
  if ((flags & ~allowed) != 0 || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (!text || length == 0 || length < -1 || wideLength < 0 || (wideLength > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // -1: a NUL-terminated text, and the NUL is converted too.
  size_t bytes = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  try {
    std::vector<wchar_t> decoded;
    decoded.reserve(bytes);
    if (!Decode(*page, text, bytes, (flags & MB_ERR_INVALID_CHARS) != 0, decoded)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    if (wideLength == 0) return static_cast<int>(decoded.size());
    if (decoded.size() > static_cast<size_t>(wideLength)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(wide, decoded.data(), decoded.size() * sizeof(wchar_t));
    return static_cast<int>(decoded.size());
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
