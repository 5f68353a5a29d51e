#include "platform/core/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace lockstep::platform {

std::string Cp932ToUtf8(const std::string& text) {
  iconv_t converter = ::iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return text;
  std::string out;
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof(buffer);
    size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      out += "\xEF\xBF\xBD";  // an undecodable byte: mark it and step over it
      ++in;
      --inLeft;
    }
  }
  ::iconv_close(converter);
  return out;
}

}  // namespace lockstep::platform
