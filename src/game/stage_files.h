// The two files of a stage, read at every stage entry and restart from the current
// directory: the map "Stage%02d.mpd" and the walkers' start "CharPos%02d.dat".
#pragma once
#include <cstdint>
#include <cstdio>

// The map file: a header of this many bytes that the reader skips, then the cells, row by
// row, each a little-endian 16-bit tile value.
constexpr long STAGE_MAP_HEADER_SIZE = 789;

// The walker table cleared to empty records with stepWait and stepPeriod 1; itemsLeft and
// clicksLeft 0. The marker keeps its place.
void ResetStageEntry();

// 1 when the stage's map file was read, 0 when it cannot be opened (nothing changes).
int ReadStageMap();
// 1 when the stage's walker file was read, 0 when it cannot be opened (nothing changes).
int ReadWalkers();

// The readers' work on an open stream, for the file readers above, the stage solver and
// the fuzzers. Each returns 1: once the file is open nothing can fail, since a short map
// reads as floor and a walker list cut short simply ends.
int ReadStageMapFrom(std::FILE* file);
int ReadWalkersFrom(std::FILE* file);
