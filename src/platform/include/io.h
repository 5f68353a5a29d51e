// The C runtime's low-level file calls, as the game uses them.
#pragma once
#include <cstdio>

// The descriptor under a stream.
int _fileno(std::FILE* stream);

// Sets the file's length to size bytes (cutting it, or filling with zeros); 0, or an
// errno value.
int _chsize_s(int fd, long long size);
