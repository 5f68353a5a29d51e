#include "util/path_helpers.h"

#include <windows.h>

#include <cstring>

// Every file is opened through OpenDataFile, the one file door (data_file_door.cpp).

int FileExists(const char* path) {
  std::FILE* file = OpenDataFile(path, "r");
  if (!file) return 0;
  std::fclose(file);
  return 1;
}

long FileSize(const char* path) {
  std::FILE* file = OpenDataFile(path, "rb");
  if (!file) return -1;
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  return size;
}

int FileNamePart(char* out, const char* path) {
  if (!out) return 0;
  out[0] = '\0';
  if (!FileExists(path)) return 0;
  const char* slash = std::strrchr(path, '\\');
  const char* name = slash ? slash + 1 : path;
  size_t length = std::strlen(name);
  if (length >= static_cast<size_t>(PATH_TEXT_SIZE)) return 0;  // a cut name would be another file
  std::memcpy(out, name, length + 1);
  return 1;
}

char* BaseNameWithoutExtension(const char* path) {
  char* base = new char[PATH_TEXT_SIZE]();
  char name[PATH_TEXT_SIZE];
  FileNamePart(name, path);
  size_t length = std::strcspn(name, ".");
  std::memcpy(base, name, length);
  return base;
}

int ProgramFolder(char* out) {
  out[0] = '\0';
  char path[PATH_TEXT_SIZE] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A cut path (length == the buffer's size) would name another file.
  if (length == 0 || length >= sizeof(path) || !FileExists(path)) return 0;
  char* cut = nullptr;
  // The platform reports host paths with '/', which Windows also takes as a separator.
  for (char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/') cut = c;
  }
  if (!cut) return 0;
  if (cut == path) ++cut;  // the program sits in the root folder
  *cut = '\0';
  std::memcpy(out, path, static_cast<size_t>(cut - path) + 1);
  return 1;
}

int SetExeDirectoryCurrent() {
  char folder[PATH_TEXT_SIZE];
  ProgramFolder(folder);  // empty when unknown: the call below fails and changes nothing
  SetCurrentDirectoryA(folder);
  return 1;
}
