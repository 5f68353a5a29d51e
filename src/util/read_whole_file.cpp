#include "util/read_whole_file.h"

#include <cstdio>
#include <cstdlib>

#include "util/path_helpers.h"

uint8_t* ReadWholeFile(const char* fileName, uint32_t& size) {
  if (!fileName) return nullptr;
  std::FILE* file = OpenDataFile(fileName, "rb");
  if (!file) return nullptr;
  if (size == 0) {
    // A length that is no file's (a folder's, or past 4 GB) is no file to read.
    long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX) {
      std::fclose(file);
      return nullptr;
    }
    size = static_cast<uint32_t>(length);
  }
  // One byte at least, so that an empty file still gives a block.
  auto* block = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
  if (!block) {
    std::fclose(file);
    return nullptr;
  }
  std::rewind(file);
  size = static_cast<uint32_t>(std::fread(block, 1, size, file));
  std::fclose(file);
  return block;
}
