// The icon a program carries, read back the way a Windows program reads one: LoadIconA,
// GetIconInfo, then GetObjectA on its mask and colour bitmaps.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // row by row from the top, 4 bytes a pixel
};

// The program's own icon resource id; false with the reason when it cannot be read.
bool ReadProgramIcon(int id, RgbaPicture& picture, std::string& error);

// The picture scaled up by a whole step: every pixel becomes a square of factor x factor.
RgbaPicture ScaleUp(const RgbaPicture& picture, int factor);
