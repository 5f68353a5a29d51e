// Bitmap files for tests, written by ImageMagick's convert from raw RGB pixels, so the
// files come from a BMP writer that none of us wrote; plus small edits of their headers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/pictures.h"

namespace lockstep::testing {

enum class BmpKind {
  Indexed,    // palettised, uncompressed: 1, 4 or 8 bits as the colour count needs
  Rle8,       // 8 bits, BI_RLE8
  Rgb24,      // 24 bits
  Rgb32,      // 32 bits, BI_RGB
};

// Writes the picture as a BMP file at path; false (with the reason in a test failure)
// when convert fails.
bool WriteBmp(const std::string& path, const RgbPicture& picture, BmpKind kind);


// Little-endian fields of a BMP held in a string.
uint32_t FieldU32(const std::string& bytes, size_t offset);
uint16_t FieldU16(const std::string& bytes, size_t offset);
void SetU32(std::string& bytes, size_t offset, uint32_t value);
void SetU16(std::string& bytes, size_t offset, uint16_t value);

// An uncompressed bottom-up BMP turned into the same picture stored top-down.
std::string TopDown(const std::string& bottomUp);

// The file's colour table as 0x00RRGGBB (empty above 8 bits).
std::vector<uint32_t> ColourTable(const std::string& bytes);

// A picture of count distinct colours in blocks, a fixed pattern.
RgbPicture BlockPicture(int width, int height, int count);

}  // namespace lockstep::testing
