// The audio device as the interfaces above the seam use it: the driver's output with the
// run's audio capture (LOCKSTEP_AUDIO_CAPTURE) behind it, so that both drivers capture
// alike and neither has to know about it.
#pragma once
#include <string>

#include "platform/core/driver.h"

namespace lockstep::platform {

// Starts the run's capture before anything plays, so that a file that cannot be written
// stops the run at once. False, with a reason naming LOCKSTEP_AUDIO_CAPTURE.
bool OpenAudioCapture(const std::string& hostPath, std::string& error);
// Finishes the capture; harmless when none is open.
void CloseAudioCapture();

// Opens the driver's audio; every frame the renderer gives the device from then on is also
// appended to the capture, when one is open.
bool OpenAudioOutput(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why);
// Closes the device; harmless when nothing is open. The capture stays open for the run.
void CloseAudioOutput();

// Whether what the mixer makes reaches anyone: a real device, or the capture. Headless
// without a capture nobody hears it, and what only makes sound may be left out.
bool AudioIsHeard();

}  // namespace lockstep::platform
