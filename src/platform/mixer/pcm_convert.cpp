#include "platform/mixer/pcm_convert.h"

#include <SDL.h>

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
  SDL_AudioFormat from = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  SDL_AudioStream* stream = SDL_NewAudioStream(from, static_cast<Uint8>(format.channels), format.sampleRate,
                                               AUDIO_S16SYS, 2, deviceRate);
  if (!stream) {
    why = SDL_GetError();
    return false;
  }
  bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(whole)) == 0 && SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    int available = SDL_AudioStreamAvailable(stream);
    out.resize(static_cast<size_t>(available) / sizeof(int16_t));
    int got = available > 0 ? SDL_AudioStreamGet(stream, out.data(), available) : 0;
    ok = got >= 0;
    out.resize(ok ? static_cast<size_t>(got) / sizeof(int16_t) / 2 * 2 : 0);
  }
  if (!ok) why = SDL_GetError();
  SDL_FreeAudioStream(stream);
  return ok;
}

}  // namespace lockstep::platform::mixer
