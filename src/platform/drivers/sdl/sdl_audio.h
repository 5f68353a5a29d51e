// The real driver's sound: the default audio device, fed by the mix on SDL's audio thread.
#pragma once
#include <SDL.h>

#include <string>

#include "platform/core/driver.h"

namespace lockstep::platform {

class SdlAudio {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() { Close(); }

  // As Driver::OpenAudio: false with the reason when there is no device.
  bool Open(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why);
  void Lock();
  void Unlock();
  void Close();

 private:
  static void Thunk(void* userdata, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  AudioSpec spec_;
  AudioRenderer renderer_;
};

}  // namespace lockstep::platform
