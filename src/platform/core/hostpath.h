// Windows path texts (backslashes, ".\" prefixes, any letter case) mapped onto the host
// file system. Every file the game opens goes through here (above the layer only by way
// of util's OpenDataFile), so the game keeps its own path texts.
#pragma once
#include <cstdio>
#include <string>

namespace lockstep::platform {

// The host path for a Windows path text. An existing file or folder whose name differs
// only in letter case is found, as Windows would.
std::string HostPath(const char* windowsPath);

// fopen through the mapping, for a regular file only: null for a folder (which Windows
// never opens as a file), a pipe or a device, without waiting on a pipe. A write or an
// append never goes through a symbolic link.
std::FILE* HostOpen(const char* windowsPath, const char* mode);

}  // namespace lockstep::platform
