// The one file door: every file the game opens goes through OpenDataFile, which takes the
// game's Windows-style names (".\Image.bmp", "Temp\Stage01.mpd", any letter case). On
// Windows the C runtime takes such a name as it stands (and its low-level calls, <io.h>,
// cut a file back). On this system the names are mapped to host paths by the platform
// layer, and this is the one file above the layer that reaches it, for that reason alone.
#include "util/path_helpers.h"

#include <windows.h>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include "platform/core/hostpath.h"
#endif

std::FILE* OpenDataFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
#ifdef _WIN32
  return std::fopen(path, mode);
#else
  return lockstep::platform::HostOpen(path, mode);
#endif
}

bool CutDataFile(std::FILE* file, long size) {
  if (!file || size < 0) return false;
#ifdef _WIN32
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), size) == 0;
#else
  return lockstep::platform::HostCutFile(file, size);
#endif
}
