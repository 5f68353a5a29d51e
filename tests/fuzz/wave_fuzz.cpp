// Any bytes as a sound file: LoadWave splits them, the sound bank makes a buffer of
// whatever format record they hold, and the mixer plays it for a moment.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "audio/sound_bank.h"
#include "fuzz_platform.h"

namespace {
SoundBank* bank = nullptr;
std::string soundPath;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bank = new SoundBank();
  soundPath = StartFuzzPlatform("wave-fuzz", [] {
    if (bank->Init(reinterpret_cast<HWND>(1)) != 1) std::abort();
  }) + "/sound.wav";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(soundPath.c_str(), data, size);
  if (bank->Load(0, soundPath.c_str()) == 1) {
    bank->Play(0, size % 2);
    Sleep(3);
  }
  return 0;
}
