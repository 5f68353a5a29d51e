#include "util/folder_files.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// Letter case ignored for ASCII letters; bytes of code-page 932 characters must match as
// they stand.
bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a);
    unsigned char y = static_cast<unsigned char>(*b);
    if (x >= 0x80 || y >= 0x80) {
      if (x != y) return false;
    } else {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
      if (x != y) return false;
    }
    if (x == 0) return true;
  }
}

constexpr DWORD NOT_A_FILE = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;

}  // namespace

int IsPlainFolder(const char* path) {
  if (!path || !*path) return 0;
  char name[PATH_TEXT_SIZE];
  int written = std::snprintf(name, sizeof(name), "%s", path);
  if (written < 0 || written >= PATH_TEXT_SIZE) return 0;
  // Listed as an entry of its parent, so that a link is seen as the link it is.
  while (written > 1 && name[written - 1] == '\\') name[--written] = '\0';
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  FindClose(search);
  return (found.dwFileAttributes & NOT_A_FILE) == FILE_ATTRIBUTE_DIRECTORY ? 1 : 0;
}

int RemoveFolderFiles(const char* folder, const char* keepName, FolderFilesRemoved& result) {
  result = FolderFilesRemoved{};
  // Through a link the files of some other folder would go.
  if (!IsPlainFolder(folder)) return 0;
  size_t length = std::strlen(folder);
  const char* separator = folder[length - 1] == '\\' ? "" : "\\";
  char pattern[PATH_TEXT_SIZE];
  int written = std::snprintf(pattern, sizeof(pattern), "%s%s*", folder, separator);
  if (written < 0 || written >= PATH_TEXT_SIZE) return 0;

  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 0;
  do {
    if ((found.dwFileAttributes & NOT_A_FILE) != 0) continue;
    if (keepName && SameName(found.cFileName, keepName)) continue;
    char path[PATH_TEXT_SIZE];
    written = std::snprintf(path, sizeof(path), "%s%s%s", folder, separator, found.cFileName);
    // A cut path would name another file.
    if (written >= 0 && written < PATH_TEXT_SIZE && DeleteFileA(path)) {
      ++result.removed;
    } else if (result.failed++ == 0) {
      std::snprintf(result.firstFailed, sizeof(result.firstFailed), "%s", found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return 1;
}
