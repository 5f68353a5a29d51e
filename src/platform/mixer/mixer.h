// The one mixer of the process: every playing sound buffer and the music, summed with
// clipping into the audio device's 16-bit stereo stream. DirectSound and DirectMusic
// both feed it; the device is opened on first need and closed at Shutdown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/driver.h"
#include "platform/mixer/music_source.h"
#include "platform/mixer/voice.h"

namespace lockstep::platform::mixer {

class Mixer {
 public:
  Mixer();

  // Opens the device unless it is open; false with the reason when there is none. The
  // first failure is told on standard error and stands for the rest of the run.
  bool Open(std::string& why);
  bool IsOpen() const { return open_; }
  int SampleRate() const { return spec_.sampleRate; }

  // Guards the mixer's state (and every voice and source in it) against the audio thread.
  void Lock();
  void Unlock();

  // Called with the lock held. A voice or source stays in the mix until removed.
  void AddVoice(Voice* voice);
  void RemoveVoice(Voice* voice);
  void AddMusic(MusicSource* source);
  void RemoveMusic(MusicSource* source);

  // The next frames of the mix (the driver's renderer).
  void Render(int16_t* out, int frames);

  // Closes the device and lets go of every voice and source (Shutdown).
  void Reset();

 private:
  void MixVoice(Voice& voice, int32_t* sum, int frames);
  // As MixVoice, for a mix nobody hears: the voice moves on and ends as it would.
  static void SkipVoice(Voice& voice, int frames);

  bool open_ = false;
  bool heard_ = true;  // whether the mix reaches a device or the capture
  std::string failure_;  // why the device could not be had; empty while it may be tried
  AudioSpec spec_;
  std::vector<Voice*> voices_;
  std::vector<MusicSource*> music_;
  std::vector<int32_t> sum_;
  std::vector<float> left_;
  std::vector<float> right_;
};

// The process's mixer.
Mixer& TheMixer();

// Holds the mixer's lock for a scope.
class AudioLock {
 public:
  AudioLock() { TheMixer().Lock(); }
  ~AudioLock() { TheMixer().Unlock(); }
  AudioLock(const AudioLock&) = delete;
  AudioLock& operator=(const AudioLock&) = delete;
};

}  // namespace lockstep::platform::mixer
