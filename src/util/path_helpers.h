// The game's one door to its files, and small helpers on its file paths: whether a file
// is there, its size, its name part and base name, and the program file's folder as the
// current directory.
#pragma once
#include <cstdio>

// The game's path texts hold at most 259 characters and their terminator.
constexpr int PATH_TEXT_SIZE = 260;

// Opens a file (not a folder) by its Windows path text (".\Image.bmp", "Temp\Stage01.mpd")
// with an fopen mode ("rb", "r", "a", "wbx"...), as the C runtime would; null when it is
// missing, cannot be opened, or is a folder, as opening a folder fails on Windows. Every
// file the code above the platform opens goes through here.
std::FILE* OpenDataFile(const char* path, const char* mode);

// Cuts a file opened through OpenDataFile back to size bytes, so that a write that failed
// part-way leaves the file as it was. False when it cannot be cut.
bool CutDataFile(std::FILE* file, long size);

// 1 when the file can be opened for reading, else 0.
int FileExists(const char* path);

// The file's size in bytes, or -1 when it cannot be opened.
long FileSize(const char* path);

// Writes the part of path after its last backslash (all of path when it has none) into
// out, a text of PATH_TEXT_SIZE bytes. 1 on success; 0 with out empty when the file
// cannot be opened or the name does not fit.
int FileNamePart(char* out, const char* path);

// A new zero-filled text of PATH_TEXT_SIZE bytes with the file name part of path up to
// its first dot ("Data" for ".\Data.dat"); empty when the file cannot be opened. The
// caller owns it and frees it with delete[].
char* BaseNameWithoutExtension(const char* path);

// Writes the folder of the program's own file into out, a text of PATH_TEXT_SIZE bytes
// (the root keeps its separator). 1 on success; 0 with out empty when the file's path
// cannot be had, is cut, or names no file that can be read.
int ProgramFolder(char* out);

// Makes the folder of the program's own file the current directory. Returns 1; when
// the folder cannot be had the current directory stays as it was, and the start-up goes
// on there all the same (it then says where Data.dat was looked for).
int SetExeDirectoryCurrent();
