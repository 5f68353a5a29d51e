/*
 * Turns pixel lists into BMP files through an external convert process, then inspects or patches
 * such files as strings in memory. The field functions take offsets counted from the file's first
 * byte, and TopDown and ColourTable find sizes, pixel rows and palette through them. BlockPicture
 * supplies pixels with a chosen number of colours, which can steer the palette size convert picks.
 */
#include "support/bmp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lockstep::testing {

bool WriteBmp(const std::string& path, const RgbPicture& picture, BmpKind kind) {
  // The raw pixels go to a neighbour of the target file, so two calls running at once need
  // different paths.
  std::string raw = path + ".rgb";
  std::string bytes;
  // Three bytes a pixel, red first, with no row padding: convert learns the width and height only
  // from -size.
  for (uint32_t rgb : picture.pixels) {
    bytes += static_cast<char>(rgb >> 16);
    bytes += static_cast<char>(rgb >> 8);
    bytes += static_cast<char>(rgb);
  }
  WriteBytes(raw, bytes);
  std::string options;
  switch (kind) {
    case BmpKind::Indexed:
      options = "-type palette -compress none";
      break;
    case BmpKind::Rle8:
      options = "-type palette -compress RLE";
      break;
    case BmpKind::Rgb24:
      options = "-type truecolor";
      break;
    case BmpKind::Rgb32:
      // The alpha channel is what widens pixels to 32 bits; the BMP3 writer drops it without this
      // define.
      options = "-alpha set -define bmp3:alpha=true";
      break;
  }
  std::ostringstream command;
  command << "convert -size " << picture.width << "x" << picture.height << " -depth 8 'rgb:" << raw
          << "' " << options << " 'BMP3:" << path << "' 2>&1";
  int status = std::system(command.str().c_str());
  // Removed before the status is looked at, so a failed convert leaves no raw file behind.
  std::remove(raw.c_str());
  if (status != 0) {
    ADD_FAILURE() << "convert failed (" << status << "): " << command.str();
    return false;
  }
  return true;
}

uint32_t FieldU32(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  // Goes from the highest byte down. The cast to uint8_t keeps bytes from 0x80 up from
  // sign-extending over the others, and at() throws when the field runs past the end.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + i));
  return value;
}

uint16_t FieldU16(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(offset)) |
                               (static_cast<uint8_t>(bytes.at(offset + 1)) << 8));
}

void SetU32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<char>(value >> (8 * i));
}

void SetU16(std::string& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<char>(value);
  bytes.at(offset + 1) = static_cast<char>(value >> 8);
}

std::string TopDown(const std::string& bottomUp) {
  int32_t width = static_cast<int32_t>(FieldU32(bottomUp, 18));
  int32_t height = static_cast<int32_t>(FieldU32(bottomUp, 22));
  uint16_t bits = FieldU16(bottomUp, 28);
  size_t offset = FieldU32(bottomUp, 10);
  // Rows are padded to 32 bits: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so 12
  // bytes.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  std::string flipped = bottomUp;
  for (int32_t row = 0; row < height; ++row) {
    // Copies from the untouched input, since flipped already holds overwritten rows.
    flipped.replace(offset + row * stride, stride, bottomUp, offset + (height - 1 - row) * stride, stride);
  }
  // A negative height is how a BMP says that its first stored row is the top one.
  SetU32(flipped, 22, static_cast<uint32_t>(-height));
  return flipped;
}

std::vector<uint32_t> ColourTable(const std::string& bytes) {
  uint16_t bits = FieldU16(bytes, 28);
  if (bits > 8) return {};
  uint32_t count = FieldU32(bytes, 46);
  // Zero in the colour count field stands for the full table, 256 entries at 8 bits.
  if (count == 0) count = 1u << bits;
  // The table follows the 14-byte file header and the info header, whose own first field gives its
  // size: 14 + 40 = 54.
  size_t start = 14 + FieldU32(bytes, 14);
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = start + 4 * i;
    colours.push_back((static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 2))) << 16) |
                      (static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + 1))) << 8) |
                      static_cast<uint8_t>(bytes.at(at)));
  }
  return colours;
}

RgbPicture BlockPicture(int width, int height, int count) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Blocks are 4 by 4 pixels and each block row starts 3 colours further on. At (9, 5) with
      // count 16, i is 2 + 3 = 5, giving red 205, green 195, blue 65. count must not be 0, and a
      // picture with too few blocks shows fewer colours.
      uint32_t i = static_cast<uint32_t>((x / 4 + (y / 4) * 3) % count);
      // Distinct, well apart, and none of them black or white.
      uint32_t red = 20 + (i * 37) % 200, green = 30 + (i * 71) % 190, blue = 40 + (i * 113) % 180;
      picture.pixels.push_back((red << 16) | (green << 8) | blue);
    }
  }
  return picture;
}

}  // namespace lockstep::testing
