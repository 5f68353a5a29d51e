#include "platform/mixer/pcm_convert.h"

#include <SDL.h>

#include <cstring>

namespace lockstep::platform::mixer {

size_t DeviceFrameCount(size_t sourceFrames, int sourceRate, int deviceRate) {
  if (sourceRate <= 0) return 0;
  return static_cast<size_t>(static_cast<uint64_t>(sourceFrames) * static_cast<uint64_t>(deviceRate) /
                             static_cast<uint64_t>(sourceRate));
}

bool ConvertToDevice(const PcmFormat& format, const uint8_t* data, size_t bytes, int deviceRate,
                     std::vector<int16_t>& out, std::string& why) {
  out.clear();
  size_t frameBytes = static_cast<size_t>(format.bitsPerSample / 8 * format.channels);
  if (frameBytes == 0 || format.sampleRate <= 0 || deviceRate <= 0) {
    why = "not a PCM format";
    return false;
  }
  size_t whole = bytes / frameBytes * frameBytes;
  if (whole == 0) return true;
  if (whole > static_cast<size_t>(INT32_MAX)) {
    why = "too many samples";
    return false;
  }
  // One conversion over the whole sound: SDL's streams lose a resampled tail, its
  // converter does not.
  SDL_AudioFormat from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(format.channels), format.sampleRate, AUDIO_S16SYS, 2,
                        deviceRate) < 0) {
    why = SDL_GetError();
    return false;
  }
  std::vector<uint8_t> work(whole * static_cast<size_t>(cvt.len_mult));
  std::memcpy(work.data(), data, whole);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(whole);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    why = SDL_GetError();
    return false;
  }
  size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : whole;
  out.resize(converted / sizeof(int16_t) / 2 * 2);
  if (!out.empty()) std::memcpy(out.data(), work.data(), out.size() * sizeof(int16_t));
  return true;
}

}  // namespace lockstep::platform::mixer
