#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/load_wave.h"
#include "audio/support/audio_files.h"
#include "support/headless_platform.h"

namespace lockstep::testing {
namespace {

class WaveLoader : public HeadlessPlatform {};

TEST_F(WaveLoader, TakesTheFormatAtOffset20AndTheSamplesFromByte44) {
  WaveSpec wave{1, 2, 11025, 16};
  std::string file = WaveFile(wave, "abcdefgh");
  WriteBytes(PathIn("s.wav"), file);
  WAVEFORMATEX format{};
  uint32_t dataSize = 0;
  uint8_t* data = LoadWave("s.wav", format, dataSize);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(dataSize, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), dataSize), "abcdefgh");
  EXPECT_EQ(std::memcmp(&format, file.data() + 20, 18), 0);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 11025u);
  EXPECT_EQ(format.wBitsPerSample, 16);
  std::free(data);
}

TEST_F(WaveLoader, BelievesNoLengthField) {
  // Chunk lengths that lie do not matter: everything after the header is samples.
  std::string file = WaveFile(WaveSpec{}, "0123456789ab");
  file.replace(40, 4, "\x02\x00\x00\x00", 4);
  file.replace(4, 4, "\xFF\xFF\xFF\x7F", 4);
  WriteBytes(PathIn("lying.wav"), file);
  WAVEFORMATEX format{};
  uint32_t dataSize = 0;
  uint8_t* data = LoadWave("lying.wav", format, dataSize);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(dataSize, 12u);
  std::free(data);
}

TEST_F(WaveLoader, HeaderLengthIsTheLimit) {
  struct Case {
    size_t bytes;
    bool loads;
  } cases[] = {{0, false}, {20, false}, {43, false}, {44, true}, {45, true}};
  for (const Case& c : cases) {
    WriteBytes(PathIn("cut.wav"), WaveFile(WaveSpec{}, "xy").substr(0, c.bytes));
    WAVEFORMATEX format{};
    uint32_t dataSize = 99;
    uint8_t* data = LoadWave("cut.wav", format, dataSize);
    EXPECT_EQ(data != nullptr, c.loads) << c.bytes << " bytes";
    if (data) {
      EXPECT_EQ(dataSize, c.bytes - 44);
    }
    std::free(data);
  }
  WAVEFORMATEX format{};
  uint32_t dataSize = 0;
  EXPECT_EQ(LoadWave("missing.wav", format, dataSize), nullptr);
}

}  // namespace
}  // namespace lockstep::testing
