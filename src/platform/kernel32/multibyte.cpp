// WideCharToMultiByte from the platform's wide characters to the system code page (932)
// or UTF-8, through the layer's own conversion. (MultiByteToWideChar is in code_pages.cpp.)
#include <cstring>
#include <string>

#include "windows.h"

#include "platform/core/codepage.h"

namespace {

// Turns wide text into bytes of one of two charsets. CharsetOf picks the converter's charset name,
// and its null for other code pages makes WideCharToMultiByte refuse the call. The whole result is
// built in a string first, so its size is known before the caller's buffer is touched.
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

}  // namespace

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideLength, LPSTR multiByte,
                               int multiByteLength, LPCSTR defaultChar, BOOL* usedDefaultChar) {
  const char* charset = CharsetOf(codePage);
  if (!charset || !wide || wideLength == 0 || wideLength < -1 || multiByteLength < 0 ||
      (multiByteLength > 0 && !multiByte)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted too: L"ab" counts as 3 units. An explicit length adds no
  // NUL to the output.
  size_t units = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  std::string converted;
  std::string replacement = defaultChar ? defaultChar : "?";
  lockstep::platform::ConvertText(charset, "WCHAR_T", reinterpret_cast<const char*>(wide),
                                  units * sizeof(wchar_t), sizeof(wchar_t), replacement, false, converted);
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  int count = static_cast<int>(converted.size());
  // A zero buffer length only asks for the size in bytes.
  if (multiByteLength == 0) return count;
  // An exact fit is accepted; a shorter buffer is left unwritten.
  if (count > multiByteLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByte, converted.data(), static_cast<size_t>(count));
  return count;
}
