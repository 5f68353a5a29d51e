#include "audio/load_wave.h"

#include <cstdlib>
#include <cstring>

#include "util/read_whole_file.h"

uint8_t* LoadWave(const char* fileName, WAVEFORMATEX& format, uint32_t& dataSize) {
  uint32_t size = 0;
  uint8_t* file = ReadWholeFile(fileName, size);
  if (!file) return nullptr;
  if (size < WAVE_HEADER_SIZE) {
    std::free(file);
    return nullptr;
  }
  std::memcpy(&format, file + WAVE_FORMAT_OFFSET, sizeof(WAVEFORMATEX));
  dataSize = size - WAVE_HEADER_SIZE;
  // A header with no samples still gives a block; the device refuses the empty sound.
  auto* data = static_cast<uint8_t*>(std::malloc(dataSize > 0 ? dataSize : 1));
  if (!data) {
    std::free(file);
    return nullptr;
  }
  std::memcpy(data, file + WAVE_HEADER_SIZE, dataSize);
  std::free(file);
  return data;
}
