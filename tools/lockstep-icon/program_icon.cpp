/*
 * Reads an icon resource of the running program into top-down RGBA, and enlarges such pictures
 * without blending. ReadProgramIcon has the system split the icon into a mask and a colour bitmap,
 * checks that both have a layout PixelAt can decode, then merges them pixel by pixel. ScaleUp
 * works on the result alone and makes no system calls.
 */
#include <windows.h>

#include "program_icon.h"

namespace {

// A bitmap's pixel (x, y) counted from the top (a DIB's rows run bottom-up): the index of
// a 1-bit bitmap, or 0x00RRGGBB.
uint32_t PixelAt(const BITMAP& bitmap, int x, int y) {
  // bmWidthBytes is the stride with its padding, so it is used rather than the width. In a bitmap
  // 32 high, y = 0 is the row stored at 31.
  const auto* row = static_cast<const uint8_t*>(bitmap.bmBits) +
                    static_cast<size_t>(bitmap.bmHeight - 1 - y) * static_cast<size_t>(bitmap.bmWidthBytes);
  // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
  if (bitmap.bmBitsPixel == 1) return (row[x / 8] >> (7 - x % 8)) & 1u;
  const uint8_t* pixel = row + static_cast<size_t>(x) * (bitmap.bmBitsPixel / 8u);
  // The bytes are stored blue, green, red; a fourth byte, at 32 bits, is ignored.
  return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

bool ReadBitmap(HBITMAP handle, BITMAP& bitmap) {
  return handle && GetObjectA(handle, sizeof(bitmap), &bitmap) == sizeof(bitmap) && bitmap.bmBits != nullptr;
}

}  // namespace

bool ReadProgramIcon(int id, RgbaPicture& picture, std::string& error) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
  if (!icon) {
    error = "the program carries no icon " + std::to_string(id);
    return false;
  }
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) {
    error = "icon " + std::to_string(id) + " cannot be read";
    return false;
  }
  BITMAP mask{}, colour{};
  // The order matters: the fields of mask and colour are compared only after both reads have
  // succeeded.
  bool read = info.fIcon && ReadBitmap(info.hbmMask, mask) && ReadBitmap(info.hbmColor, colour) &&
              mask.bmBitsPixel == 1 && (colour.bmBitsPixel == 24 || colour.bmBitsPixel == 32) &&
              mask.bmWidth == colour.bmWidth && mask.bmHeight == colour.bmHeight && mask.bmWidth > 0 &&
              mask.bmHeight > 0;
  if (read) {
    picture.width = mask.bmWidth;
    picture.height = mask.bmHeight;
    // The zero fill makes each pixel transparent black, so the loop can simply skip the masked
    // ones.
    picture.rgba.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4, 0);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        // A set mask bit shows the screen through: transparent here.
        if (PixelAt(mask, x, y) != 0) continue;
        uint32_t rgb = PixelAt(colour, x, y);
        uint8_t* out = &picture.rgba[(static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x) * 4];
        out[0] = static_cast<uint8_t>(rgb >> 16);
        out[1] = static_cast<uint8_t>(rgb >> 8);
        out[2] = static_cast<uint8_t>(rgb);
        out[3] = 0xFF;
      }
    }
  } else {
    error = "icon " + std::to_string(id) + " is not a colour icon with a mask";
  }
  // GetIconInfo creates both bitmaps for the caller, so they are deleted whether or not the icon
  // was usable.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return read;
}

// The factor must be at least 1, since it divides below. With factor 4, output pixel (7, 5) copies
// source pixel (1, 1).
RgbaPicture ScaleUp(const RgbaPicture& picture, int factor) {
  RgbaPicture scaled;
  scaled.width = picture.width * factor;
  scaled.height = picture.height * factor;
  scaled.rgba.resize(static_cast<size_t>(scaled.width) * static_cast<size_t>(scaled.height) * 4);
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      const uint8_t* from =
          &picture.rgba[(static_cast<size_t>(y / factor) * static_cast<size_t>(picture.width) + x / factor) * 4];
      uint8_t* to = &scaled.rgba[(static_cast<size_t>(y) * static_cast<size_t>(scaled.width) + x) * 4];
      for (int c = 0; c < 4; ++c) to[c] = from[c];
    }
  }
  return scaled;
}
