// The headless platform with the audio capture on, and the main window's stand-in.
#pragma once
#include <windows.h>

#include <vector>

#include "audio/support/audio_files.h"
#include "support/headless_platform.h"

namespace lockstep::testing {

class AudioPlatform : public HeadlessPlatform {
 protected:
  AudioPlatform() { options_.captureAudio = true; }
  // DirectSound only needs a window to name; none is shown.
  static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000)); }
  std::vector<int16_t> Capture() const { return ReadCapture(CapturePath()); }
};

}  // namespace lockstep::testing
