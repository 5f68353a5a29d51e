#include "platform/core/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace lockstep::platform {

bool ConvertText(const char* to, const char* from, const char* bytes, size_t length, size_t unit,
                 const std::string& replacement, bool strict, std::string& out) {
  iconv_t converter = ::iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  char buffer[512];
  char* at = const_cast<char*>(bytes);
  size_t left = length;
  bool whole = true;
  while (left > 0) {
    char* outAt = buffer;
    size_t outLeft = sizeof(buffer);
    size_t result = ::iconv(converter, &at, &left, &outAt, &outLeft);
    out.append(buffer, static_cast<size_t>(outAt - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      if (strict) {
        whole = false;
        break;
      }
      out += replacement;  // a unit that does not convert: mark it and step over it
      size_t step = std::min(unit, left);
      at += step;
      left -= step;
    }
  }
  ::iconv_close(converter);
  return whole;
}

std::string Cp932ToUtf8(const std::string& text) {
  std::string out;
  if (!ConvertText("UTF-8", "CP932", text.data(), text.size(), 1, "\xEF\xBF\xBD", false, out)) return text;
  return out;
}

}  // namespace lockstep::platform
