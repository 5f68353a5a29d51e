/*
 * Stands between the driver and the renderer: the driver is handed RenderAndCapture, which lets
 * the renderer fill the buffer and then appends the same frames to the capture. One static Output
 * holds the state. The capture has its own open and close, so it spans several openings of the
 * device.
 */
#include "platform/core/audio_output.h"

#include <atomic>

#include "platform/core/audio_capture.h"
#include "platform/core/runtime.h"

namespace lockstep::platform {
namespace {

struct Output {
  AudioCapture capture;
  AudioRenderer renderer;
  bool open = false;
  // Set once the capture is ready: the device may start pulling before OpenAudio returns,
  // and what it pulls until then is silence, so that the capture holds every frame played.
  std::atomic<bool> running{false};
};

Output& TheOutput() {
  static Output output;
  return output;
}

void RenderAndCapture(int16_t* frames, int frameCount) {
  Output& output = TheOutput();
  // Pairs with the release store in OpenAudioOutput: a callback that sees true also sees the
  // capture's format set.
  if (!output.running.load(std::memory_order_acquire)) return;
  output.renderer(frames, frameCount);
  output.capture.Append(frames, frameCount);
}

}  // namespace

bool OpenAudioOutput(const AudioSpec& wanted, AudioSpec& obtained, AudioRenderer renderer, std::string& why) {
  CloseAudioOutput();
  Output& output = TheOutput();
  output.renderer = std::move(renderer);
  if (!CurrentDriver().OpenAudio(wanted, obtained, &RenderAndCapture, why)) {
    output.renderer = nullptr;
    return false;
  }
  output.open = true;
  RegisterResetHook(&CloseAudioOutput);
  // Must precede running, because SetFormat changes nothing once frames have been captured.
  output.capture.SetFormat(obtained.sampleRate, obtained.channels);
  output.running.store(true, std::memory_order_release);
  return true;
}

void CloseAudioOutput() {
  Output& output = TheOutput();
  if (!output.open) return;
  // Cleared before the device closes, so later callbacks return early; the renderer is dropped
  // only after CloseAudio.
  output.running.store(false, std::memory_order_release);
  if (IsStarted()) CurrentDriver().CloseAudio();
  output.open = false;
  output.renderer = nullptr;
}

bool OpenAudioCapture(const std::string& hostPath, std::string& error) {
  std::string why;
  if (TheOutput().capture.Open(hostPath, why)) return true;
  error = "LOCKSTEP_AUDIO_CAPTURE: " + hostPath + ": cannot be written (" + why + ")";
  return false;
}

void CloseAudioCapture() { TheOutput().capture.Close(); }

// False only for a started driver on virtual time with no capture open.
bool AudioIsHeard() {
  if (TheOutput().capture.IsOpen()) return true;
  return !IsStarted() || !CurrentDriver().VirtualTime();
}

}  // namespace lockstep::platform
