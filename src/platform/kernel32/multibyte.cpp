// MultiByteToWideChar and WideCharToMultiByte between the system code page (932), UTF-8
// and the platform's wide characters, through iconv.
#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

const char* CharsetOf(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case 932:
      return "CP932";
    case CP_UTF8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

// Converts all of `in`; an undecodable unit becomes `replacement` unless `strict`.
bool Convert(const char* to, const char* from, const char* in, size_t inBytes, size_t unit, std::string& out,
             const std::string& replacement, bool strict) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[512];
  char* at = const_cast<char*>(in);
  size_t left = inBytes;
  bool ok = true;
  while (left > 0) {
    char* outAt = buffer;
    size_t outLeft = sizeof(buffer);
    size_t result = ::iconv(converter, &at, &left, &outAt, &outLeft);
    out.append(buffer, static_cast<size_t>(outAt - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      if (strict) {
        ok = false;
        break;
      }
      out += replacement;
      size_t step = std::min(unit, left);
      at += step;
      left -= step;
    }
  }
  ::iconv_close(converter);
  return ok;
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                               int wideLength) {
  const char* charset = CharsetOf(codePage);
  if (!charset || !multiByte || multiByteLength == 0 || multiByteLength < -1 || wideLength < 0 ||
      (wideLength > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t bytes = multiByteLength == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteLength);
  std::string converted;
  const wchar_t replacementChar = 0xFFFD;
  std::string replacement(reinterpret_cast<const char*>(&replacementChar), sizeof(wchar_t));
  if (!Convert("WCHAR_T", charset, multiByte, bytes, 1, converted, replacement, (flags & MB_ERR_INVALID_CHARS) != 0)) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int count = static_cast<int>(converted.size() / sizeof(wchar_t));
  if (wideLength == 0) return count;
  if (count > wideLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wide, converted.data(), static_cast<size_t>(count) * sizeof(wchar_t));
  return count;
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteLength, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  const char* charset = CharsetOf(codePage);
  if (!charset || !wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
      (multiByteLength > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t units = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  std::string converted;
  std::string replacement = defaultChar ? defaultChar : "?";
  Convert(charset, "WCHAR_T", reinterpret_cast<const char*>(wide), units * sizeof(wchar_t), sizeof(wchar_t),
          converted, replacement, false);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  int count = static_cast<int>(converted.size());
  if (multiByteLength == 0) return count;
  if (count > multiByteLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByte, converted.data(), static_cast<size_t>(count));
  return count;
}
