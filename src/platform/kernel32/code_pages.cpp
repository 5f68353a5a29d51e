// MultiByteToWideChar for the system's one code page, 932 (Shift-JIS), through iconv.
#include <windows.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kShiftJis = 932;
// What an undecodable byte becomes, as code page 932's default character on Windows.
constexpr wchar_t kDefaultChar = 0x30FB;  // KATAKANA MIDDLE DOT
constexpr DWORD kKnownFlags = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;

// One converter for the run: opening iconv on every call would cost more than the text.
iconv_t Converter() {
  static iconv_t converter = ::iconv_open("WCHAR_T", "CP932");
  return converter;
}

// Decodes bytes into wide characters; false when a byte does not decode and strict.
bool Decode(const char* text, size_t length, bool strict, std::vector<wchar_t>& out) {
  iconv_t converter = Converter();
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
      out.push_back(kDefaultChar);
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
  if (codePage != CP_ACP && codePage != CP_OEMCP && codePage != CP_THREAD_ACP && codePage != kShiftJis) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((flags & ~kKnownFlags) != 0 || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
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
    if (!Decode(text, bytes, (flags & MB_ERR_INVALID_CHARS) != 0, decoded)) {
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
