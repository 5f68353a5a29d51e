// The one file door: every file the game opens goes through OpenDataFile, which takes the
// game's Windows-style names (".\Image.bmp", "Temp\Stage01.mpd", any letter case) and
// opens them as the Windows C runtime does. Only the exclusive create differs on Windows,
// whose C runtime ignores fopen's "x".
#include "util/path_helpers.h"

#include <windows.h>

#include <io.h>
#include <share.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#ifdef _WIN32
namespace {

// The Windows C runtime ignores fopen's "x": an exclusive create is asked of _open, whose
// _O_EXCL refuses a name that is already there, and the stream is made over its handle.
std::FILE* CreateNew(const char* path, const char* mode) {
  std::string streamMode;
  for (const char* c = mode; *c; ++c) {
    if (*c != 'x') streamMode += *c;
  }
  int flags = _O_CREAT | _O_EXCL | _O_BINARY;
  flags |= streamMode.find('+') != std::string::npos ? _O_RDWR : _O_WRONLY;
  int handle = _open(path, flags, _S_IREAD | _S_IWRITE);
  if (handle < 0) return nullptr;
  std::FILE* stream = _fdopen(handle, streamMode.c_str());
  if (!stream) _close(handle);
  return stream;
}

}  // namespace
#endif

std::FILE* OpenDataFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
#ifdef _WIN32
  // A folder is never a data file, whatever the runtime would make of it.
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
  for (const char* c = mode; *c; ++c) {
    if (*c == 'x') return CreateNew(path, mode);
  }
#endif
  return _fsopen(path, mode, _SH_DENYNO);
}

bool CutDataFile(std::FILE* file, long size) {
  if (!file || size < 0) return false;
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), size) == 0;
}
