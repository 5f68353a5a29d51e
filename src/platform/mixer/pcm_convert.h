// Turns a sound buffer's PCM bytes into the device's format (16-bit stereo at the device
// rate), once, when the buffer is filled. SDL does the conversion.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::platform::mixer {

struct PcmFormat {
  int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed, little-endian)
  int channels = 2;        // 1 or 2
  int sampleRate = 44100;
};

// Converts the whole frames of data; false with a reason when SDL cannot.
bool ConvertToDevice(const PcmFormat& format, const uint8_t* data, size_t bytes, int deviceRate,
                     std::vector<int16_t>& out, std::string& why);

// The number of device frames that `sourceFrames` frames at `sourceRate` become.
size_t DeviceFrameCount(size_t sourceFrames, int sourceRate, int deviceRate);

}  // namespace lockstep::platform::mixer
