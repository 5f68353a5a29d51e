// Reads a file into a fresh memory block: the sounds and the bitmaps are loaded so.
#pragma once
#include <cstdint>

// size on entry: the bytes wanted, 0 for the whole file; on return: the bytes read.
// Returns a block from std::malloc that the caller frees with std::free, or null when
// the file cannot be opened or the memory cannot be had.
uint8_t* ReadWholeFile(const char* fileName, uint32_t& size);
