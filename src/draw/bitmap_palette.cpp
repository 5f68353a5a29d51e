// The display palette from a bitmap's colour table: ReadBitmapPalette and
// SetPaletteFromBitmap.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/graphics.h"
#include "util/path_helpers.h"
#include "util/read_whole_file.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr uint32_t kMostEntries = 256;

// The information header at the start of a block at least kInfoHeaderSize long.
BITMAPINFOHEADER InfoHeader(const uint8_t* source) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, source, sizeof header);
  return header;
}

// The information header and the colour table after it, copied out of a source that
// holds them from its start; empty when the source is too short for either. The table
// follows the header, so a later, longer header (V4, V5) moves it.
std::vector<uint8_t> HeaderAndTable(const uint8_t* source, size_t size) {
  if (size < kInfoHeaderSize) return {};
  const BITMAPINFOHEADER header = InfoHeader(source);
  uint32_t headerSize = header.biSize;
  if (headerSize < kInfoHeaderSize || headerSize > size) return {};
  uint32_t entries = header.biClrUsed;
  if (entries == 0 && header.biBitCount == 8) entries = kMostEntries;
  // The entries array holds 256: a table that claims more is read up to there.
  if (entries > kMostEntries) entries = kMostEntries;
  size_t length = size_t{headerSize} + size_t{4} * entries;
  if (size < length) return {};
  return std::vector<uint8_t>(source, source + length);
}

std::vector<uint8_t> FromResource(const char* file) {
  HRSRC resource = FindResourceA(nullptr, file, RT_BITMAP);
  if (resource == nullptr) return {};
  const void* data = LockResource(LoadResource(nullptr, resource));
  if (data == nullptr) return {};
  return HeaderAndTable(static_cast<const uint8_t*>(data), SizeofResource(nullptr, resource));
}

// The file's length, then that many bytes from its start; the header and table follow
// the 14-byte file header.
std::vector<uint8_t> FromFile(const char* file) {
  long length = FileSize(file);
  if (length <= static_cast<long>(kFileHeaderSize)) return {};
  uint32_t size = static_cast<uint32_t>(length);
  uint8_t* bytes = ReadWholeFile(file, size);
  if (bytes == nullptr) return {};
  std::vector<uint8_t> block;
  if (size > kFileHeaderSize) block = HeaderAndTable(bytes + kFileHeaderSize, size - kFileHeaderSize);
  std::free(bytes);
  return block;
}

}  // namespace

int Graphics::ReadBitmapPalette(const char* file, PALETTEENTRY* paletteEntries) {
  if (file == nullptr || paletteEntries == nullptr) return 0;
  std::vector<uint8_t> block = FromResource(file);
  if (block.empty()) block = FromFile(file);
  // Nothing to read, or too short for the header and its table.
  if (block.empty()) return 0;
  const BITMAPINFOHEADER header = InfoHeader(block.data());
  if (header.biBitCount != 8) return 0;
  uint32_t entries = header.biClrUsed;
  if (entries == 0 || entries > kMostEntries) entries = kMostEntries;
  const uint8_t* table = block.data() + header.biSize;
  for (uint32_t i = 0; i < entries; ++i) {
    const uint8_t* quad = table + 4 * i;  // blue, green, red, reserved
    paletteEntries[i] = PALETTEENTRY{quad[2], quad[1], quad[0], 0};
  }
  return 1;
}

int Graphics::SetPaletteFromBitmap(LPDIRECTDRAWSURFACE surface, const char* file,
                                   LPDIRECTDRAWPALETTE* paletteSlot) {
  if (paletteSlot == nullptr) paletteSlot = &display.palette;
  if (file == nullptr || surface == nullptr) return 0;
  // Entries past a short colour table are black.
  PALETTEENTRY entries[kMostEntries] = {};
  if (!ReadBitmapPalette(file, entries)) return 0;
  if (*paletteSlot == nullptr) {
    if (display.ddraw == nullptr) return 0;
    if (FAILED(display.ddraw->CreatePalette(DDPCAPS_8BIT, entries, paletteSlot, nullptr))) {
      *paletteSlot = nullptr;
      return 0;
    }
  }
  if (FAILED((*paletteSlot)->SetEntries(0, 0, kMostEntries, entries))) return 0;
  return SUCCEEDED(surface->SetPalette(*paletteSlot)) ? 1 : 0;
}
