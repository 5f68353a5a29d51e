// Any bytes as the ending's text: every line read fits its buffer, ends in the blanked
// byte, and the end of the file leaves the last line as it was.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_platform.h"
#include "game/ending_text.h"

namespace {
FuzzInputFile textFile;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  textFile.Start("ending-text-fuzz", "Ending.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = textFile.Open(data, size, "r");
  char line[ENDING_LINE_SIZE];
  std::memset(line, 'x', sizeof line);
  line[ENDING_LINE_SIZE - 1] = '\0';
  size_t reads = 0;
  for (;;) {
    char before[ENDING_LINE_SIZE];
    std::memcpy(before, line, sizeof line);
    if (ReadEndingLine(file, line) == 0) {
      if (std::memcmp(before, line, sizeof line) != 0) std::abort();
      break;
    }
    const void* end = std::memchr(line, 0, sizeof line);
    if (end == nullptr) std::abort();
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - line);
    if (length > 0 && line[length - 1] != ' ') std::abort();
    if (++reads > size) std::abort();  // every read takes at least one byte
  }
  std::fclose(file);
  return 0;
}
