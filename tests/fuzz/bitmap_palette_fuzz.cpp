// Any bytes as Image.bmp for the display palette: ReadBitmapPalette takes the colour
// table that follows the information header, or refuses. It must read exactly the
// entries the header and the file's length allow, copy them as the file holds them, and
// leave the entries past the table as they were.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "draw/graphics.h"
#include "fuzz_platform.h"

namespace {

FuzzInputFile bitmapFile;

[[noreturn]] void Fail(const char* what, int index) {
  std::fprintf(stderr, "bitmap_palette_fuzz: %s (entry %d)\n", what, index);
  std::abort();
}

uint32_t U32(const uint8_t* data, size_t at) {
  return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (static_cast<uint32_t>(data[at + 3]) << 24);
}

// How many entries a sound reader takes from these bytes: the 14-byte file header, an
// information header of at least 40 bytes that the file holds whole, 8 bits a pixel, and
// the whole table after the header (256 entries when the header says 0, never more);
// 0 when it must refuse.
uint32_t ExpectedEntries(const uint8_t* data, size_t size) {
  constexpr size_t kFileHeader = 14, kInfoHeader = 40;
  if (size < kFileHeader + kInfoHeader) return 0;
  const uint32_t headerSize = U32(data, kFileHeader);
  const unsigned bits = data[kFileHeader + 14] | (data[kFileHeader + 15] << 8);
  uint32_t entries = U32(data, kFileHeader + 32);
  if (headerSize < kInfoHeader || headerSize > size - kFileHeader || bits != 8) return 0;
  if (entries == 0 || entries > 256) entries = 256;
  if (size - kFileHeader - headerSize < size_t{4} * entries) return 0;
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bitmapFile.Start("bitmap-palette-fuzz", "Image.bmp");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bitmapFile.Write(data, size);
  constexpr PALETTEENTRY kUntouched{0x5A, 0xA5, 0x3C, 0xC3};
  PALETTEENTRY entries[256];
  for (PALETTEENTRY& entry : entries) entry = kUntouched;
  const int read = Graphics::ReadBitmapPalette(bitmapFile.Path(), entries);
  const uint32_t expected = ExpectedEntries(data, size);
  if (read != (expected > 0 ? 1 : 0)) Fail(read ? "read a table it should refuse" : "refused a sound table", -1);
  const size_t table = expected > 0 ? 14 + size_t{U32(data, 14)} : 0;
  for (uint32_t i = 0; i < 256; ++i) {
    const PALETTEENTRY& entry = entries[i];
    if (i < expected) {
      const uint8_t* quad = data + table + 4 * i;
      if (entry.peRed != quad[2] || entry.peGreen != quad[1] || entry.peBlue != quad[0] || entry.peFlags != 0)
        Fail("entry differs from the file", static_cast<int>(i));
    } else if (entry.peRed != kUntouched.peRed || entry.peGreen != kUntouched.peGreen ||
               entry.peBlue != kUntouched.peBlue || entry.peFlags != kUntouched.peFlags) {
      Fail("entry written past the table", static_cast<int>(i));
    }
  }
  return 0;
}
