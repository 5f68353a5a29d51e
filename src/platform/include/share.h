// The C runtime's shared opens, as the game uses them: _fsopen takes the program's own
// Windows path texts (".\Image.bmp", "Temp\Stage01.mpd", any letter case) as the Windows
// C runtime does.
#pragma once
#include <cstdio>

#define _SH_DENYNO 0x40  // others may read and write the file meanwhile

// fopen with a sharing mode; null when the file is missing or cannot be opened. Only a
// regular file opens: a folder (which Windows never opens as a file), a pipe or a device
// is refused, without waiting on a pipe; a write or an append never goes through a link.
std::FILE* _fsopen(const char* fileName, const char* mode, int shareFlag);
