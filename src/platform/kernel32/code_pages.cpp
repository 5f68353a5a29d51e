// MultiByteToWideChar for the system's code page, 932 (Shift-JIS), and for UTF-8,
// through iconv.
#include <windows.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kShiftJis = 932;
constexpr DWORD kKnownFlags = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;

struct CodePage {
  const char* charset;
  wchar_t defaultChar;  // what an undecodable byte becomes, as on Windows
};
constexpr CodePage kShiftJisPage{"CP932", 0x30FB};  // KATAKANA MIDDLE DOT
constexpr CodePage kUtf8Page{"UTF-8", 0xFFFD};

// One converter per code page for the run: opening iconv on every call would cost more
// than the text.
iconv_t Converter(const CodePage& page) {
  static iconv_t shiftJis = ::iconv_open("WCHAR_T", kShiftJisPage.charset);
  static iconv_t utf8 = ::iconv_open("WCHAR_T", kUtf8Page.charset);
  return &page == &kUtf8Page ? utf8 : shiftJis;
}

// Decodes bytes into wide characters; false when a byte does not decode and strict.
bool Decode(const CodePage& page, const char* text, size_t length, bool strict, std::vector<wchar_t>& out) {
  iconv_t converter = Converter(page);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  size_t inLeft = length;
  wchar_t buffer[256];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.insert(out.end(), buffer, reinterpret_cast<wchar_t*>(outPtr));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte that is no character, or a lead byte with nothing after it.
      if (strict) return false;
      out.push_back(page.defaultChar);
      ++in;
      --inLeft;
      ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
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
