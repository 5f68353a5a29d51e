#include "platform/drivers/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

namespace lockstep::platform {
namespace {

#if defined(__EMSCRIPTEN__)
// A page plays through Web Audio and loads no libraries: there is no ALSA to quiet.
void QuietAlsa() {}
#else
// ALSA writes each error on standard error as well: eight lines for every failed open
// where there is no sound card, which say no more than the reason SDL gives us. The game
// reports that reason itself, once; ALSA's own words are dropped.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  // The library SDL loads for its ALSA output; kept loaded, as SDL keeps it.
  static void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<SetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&IgnoreAlsaError);
}
#endif

}  // namespace

bool SdlAudio::Open(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why) {
  Close();
  QuietAlsa();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("no audio: ") + SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = wanted.sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(wanted.channels);
  want.samples = static_cast<Uint16>(std::clamp(wanted.bufferFrames, 64, 512));
  want.callback = &SdlAudio::Thunk;
  want.userdata = this;
  SDL_AudioSpec have{};
  renderer_ = std::move(renderer);
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    why = std::string("no audio device: ") + SDL_GetError();
    renderer_ = nullptr;
    return false;
  }
  spec_ = wanted;
  spec_.bufferFrames = have.samples;
  obtained = spec_;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void SdlAudio::Unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  renderer_ = nullptr;
}

void SdlAudio::Thunk(void* userdata, Uint8* stream, int length) {
  auto* self = static_cast<SdlAudio*>(userdata);
  std::fill(stream, stream + length, Uint8{0});
  int frames = length / static_cast<int>(sizeof(int16_t) * self->spec_.channels);
  if (self->renderer_) self->renderer_(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace lockstep::platform
