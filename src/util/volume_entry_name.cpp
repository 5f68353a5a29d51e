#include "util/volume_entry_name.h"

#include <cstring>

bool IsSafeEntryName(const char* name, size_t capacity) {
  if (!name || capacity == 0) return false;
  const void* end = std::memchr(name, '\0', capacity);
  if (!end || end == name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\:") == nullptr;
}
