// System metrics and wsprintfA.
#include <cstdarg>
#include <cstdio>

#include "platform/core/page.h"
#include "platform/core/runtime.h"
#include "platform/user32/windows_internal.h"

int WINAPI GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return lockstep::platform::DisplayWidth();
    case SM_CYSCREEN:
      return lockstep::platform::DisplayHeight();
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 19;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    default:
      return 0;
  }
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  // wsprintfA writes at most 1024 bytes, its documented limit.
  if (!buffer || !format) return 0;
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, 1024, format, args);
  va_end(args);
  if (length < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return length > 1023 ? 1023 : length;
}
