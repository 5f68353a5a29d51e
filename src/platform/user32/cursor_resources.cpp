#include "platform/user32/cursor_resources.h"

#include <algorithm>
#include <vector>

#include "platform/core/little_endian.h"

namespace lockstep::platform::user32 {
namespace {

constexpr size_t kInfoHeaderSize = 40;
constexpr int kLargestSide = 256;

uint32_t Read16(const uint8_t* at) { return at[0] | (uint32_t{at[1]} << 8); }
uint32_t Read32(const uint8_t* at) { return Read16(at) | (Read16(at + 2) << 16); }


size_t Stride(int width, int bitCount) { return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4; }

bool Opaque(uint32_t argb) { return (argb >> 24) >= 0x80; }

bool Usable(const PointerImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= kLargestSide && image.height <= kLargestSide &&
         image.argb.size() == static_cast<size_t>(image.width) * image.height;
}

// A bitmap of twice the picture's height: the colour rows (as indices of bitCount bits),
// then the mask rows (1: transparent); both bottom-up, as a DIB's rows are.
std::string Dib(const PointerImage& image, int bitCount, const std::vector<uint32_t>& colours,
                const std::vector<uint8_t>& indices) {
  size_t colourStride = Stride(image.width, bitCount), maskStride = Stride(image.width, 1);
  std::string out;
  PutLittle32(out, kInfoHeaderSize);
  PutLittle32(out, static_cast<uint32_t>(image.width));
  PutLittle32(out, static_cast<uint32_t>(image.height * 2));
  PutLittle16(out, 1);
  PutLittle16(out, static_cast<uint32_t>(bitCount));
  PutLittle32(out, 0);  // BI_RGB
  PutLittle32(out, static_cast<uint32_t>((colourStride + maskStride) * image.height));
  PutLittle32(out, 0);
  PutLittle32(out, 0);
  PutLittle32(out, 0);
  PutLittle32(out, 0);
  for (size_t i = 0; i < (size_t{1} << bitCount); ++i) {
    uint32_t rgb = i < colours.size() ? colours[i] : 0;
    out += static_cast<char>(rgb & 0xFF);
    out += static_cast<char>((rgb >> 8) & 0xFF);
    out += static_cast<char>((rgb >> 16) & 0xFF);
    out += '\0';
  }
  std::string colourRows(colourStride * image.height, '\0'), maskRows(maskStride * image.height, '\0');
  for (int y = 0; y < image.height; ++y) {
    size_t row = static_cast<size_t>(image.height - 1 - y);
    for (int x = 0; x < image.width; ++x) {
      size_t at = static_cast<size_t>(y) * image.width + x;
      auto bits = static_cast<unsigned>(indices[at]);
      size_t bit = static_cast<size_t>(x) * bitCount;
      char& cell = colourRows[row * colourStride + bit / 8];
      cell = static_cast<char>(static_cast<uint8_t>(cell) | (bits << (8 - bitCount - bit % 8)));
      if (!Opaque(image.argb[at])) {
        char& mask = maskRows[row * maskStride + static_cast<size_t>(x) / 8];
        mask = static_cast<char>(static_cast<uint8_t>(mask) | (0x80u >> (x % 8)));
      }
    }
  }
  return out + colourRows + maskRows;
}

}  // namespace

bool EncodeCursor(const PointerImage& image, std::string& imageBytes) {
  if (!Usable(image) || image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width || image.hotY >= image.height) {
    return false;
  }
  std::vector<uint8_t> indices(image.argb.size(), 0);
  for (size_t i = 0; i < image.argb.size(); ++i) {
    if (!Opaque(image.argb[i])) continue;  // mask 1, colour 0: the screen shows through
    uint32_t rgb = image.argb[i] & 0xFFFFFF;
    if (rgb != 0 && rgb != 0xFFFFFF) return false;
    indices[i] = rgb ? 1 : 0;
  }
  imageBytes.clear();
  PutLittle16(imageBytes, static_cast<uint32_t>(image.hotX));
  PutLittle16(imageBytes, static_cast<uint32_t>(image.hotY));
  imageBytes += Dib(image, 1, {0x000000, 0xFFFFFF}, indices);
  return true;
}

bool EncodeIcon(const PointerImage& image, std::string& imageBytes) {
  if (!Usable(image)) return false;
  // Transparent pixels take a black colour entry, which the mask leaves unseen.
  std::vector<uint32_t> colours;
  std::vector<uint8_t> indices(image.argb.size(), 0);
  for (size_t i = 0; i < image.argb.size(); ++i) {
    uint32_t rgb = Opaque(image.argb[i]) ? image.argb[i] & 0xFFFFFF : 0;
    auto found = std::find(colours.begin(), colours.end(), rgb);
    if (found == colours.end()) {
      if (colours.size() == 16) return false;
      found = colours.insert(colours.end(), rgb);
    }
    indices[i] = static_cast<uint8_t>(found - colours.begin());
  }
  imageBytes = Dib(image, 4, colours, indices);
  return true;
}

std::string EncodeGroup(PictureKind kind, const PointerImage& image, size_t imageSize, int imageId, int bitCount) {
  std::string out;
  PutLittle16(out, 0);
  PutLittle16(out, kind == PictureKind::Icon ? 1 : 2);
  PutLittle16(out, 1);
  if (kind == PictureKind::Icon) {
    out += static_cast<char>(image.width & 0xFF);  // 0 stands for 256
    out += static_cast<char>(image.height & 0xFF);
    out += static_cast<char>(bitCount < 8 ? 1 << bitCount : 0);
    out += '\0';
  } else {
    PutLittle16(out, static_cast<uint32_t>(image.width));
    PutLittle16(out, static_cast<uint32_t>(image.height * 2));
  }
  PutLittle16(out, 1);
  PutLittle16(out, static_cast<uint32_t>(bitCount));
  PutLittle32(out, static_cast<uint32_t>(imageSize));
  PutLittle16(out, static_cast<uint32_t>(imageId));
  return out;
}

int PickGroupImage(const uint8_t* bytes, size_t size, PictureKind kind) {
  if (!bytes || size < 6 || Read16(bytes) != 0 || Read16(bytes + 2) != (kind == PictureKind::Icon ? 1u : 2u)) return 0;
  size_t count = Read16(bytes + 4);
  if (count == 0 || 6 + 14 * count > size) return 0;
  int chosen = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes + 6 + 14 * i;
    uint32_t width = kind == PictureKind::Icon ? (entry[0] ? entry[0] : 256) : Read16(entry);
    uint32_t height = kind == PictureKind::Icon ? (entry[1] ? entry[1] : 256) : Read16(entry + 2) / 2;
    int id = static_cast<int>(Read16(entry + 12));
    if (i == 0) chosen = id;
    if (width == 32 && height == 32) return id;
  }
  return chosen;
}

bool DecodePicture(const uint8_t* bytes, size_t size, PictureKind kind, PointerImage& image, bool& monochrome) {
  size_t prefix = kind == PictureKind::Cursor ? 4 : 0;
  if (!bytes || size < prefix + kInfoHeaderSize) return false;
  const uint8_t* header = bytes + prefix;
  uint32_t headerSize = Read32(header);
  auto width = static_cast<int32_t>(Read32(header + 4));
  auto doubleHeight = static_cast<int32_t>(Read32(header + 8));
  int bitCount = static_cast<int>(Read16(header + 14));
  uint32_t compression = Read32(header + 16), coloursUsed = Read32(header + 32);
  if (headerSize < kInfoHeaderSize || headerSize > size - prefix || compression != 0) return false;
  if (width < 1 || width > kLargestSide || doubleHeight < 2 || doubleHeight > 2 * kLargestSide || doubleHeight % 2) {
    return false;
  }
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  int height = doubleHeight / 2;
  size_t colours = bitCount <= 8 ? (coloursUsed ? coloursUsed : size_t{1} << bitCount) : 0;
  if (colours > 256) return false;
  size_t colourStride = Stride(width, bitCount), maskStride = Stride(width, 1);
  size_t table = prefix + headerSize, colourRows = table + 4 * colours;
  size_t maskRows = colourRows + colourStride * height, end = maskRows + maskStride * height;
  if (end > size) return false;

  image.width = width;
  image.height = height;
  image.hotX = kind == PictureKind::Cursor ? static_cast<int>(Read16(bytes)) : width / 2;
  image.hotY = kind == PictureKind::Cursor ? static_cast<int>(Read16(bytes + 2)) : height / 2;
  image.argb.assign(static_cast<size_t>(width) * height, 0);
  monochrome = kind == PictureKind::Cursor && bitCount == 1;
  for (int y = 0; y < height; ++y) {
    size_t row = static_cast<size_t>(height - 1 - y);
    const uint8_t* colourRow = bytes + colourRows + row * colourStride;
    const uint8_t* maskRow = bytes + maskRows + row * maskStride;
    for (int x = 0; x < width; ++x) {
      bool masked = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      uint32_t rgb = 0, index = 0;
      if (bitCount <= 8) {
        size_t bit = static_cast<size_t>(x) * bitCount;
        index = (colourRow[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
        if (index < colours) {
          const uint8_t* quad = bytes + table + 4 * index;
          rgb = uint32_t{quad[2]} << 16 | uint32_t{quad[1]} << 8 | quad[0];
        }
      } else {
        const uint8_t* pixel = colourRow + static_cast<size_t>(x) * (bitCount / 8);
        rgb = uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
      }
      uint32_t& out = image.argb[static_cast<size_t>(y) * width + x];
      if (!masked) {
        out = 0xFF000000u | rgb;
      } else if (monochrome && index == 1) {
        out = 0xFF000000u;  // the screen inverted, which a picture can only show as black
      }
    }
  }
  return true;
}

}  // namespace lockstep::platform::user32
