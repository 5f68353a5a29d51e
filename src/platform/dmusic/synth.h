// The software synthesiser behind the music port: FluidSynth with a General MIDI
// SoundFont whose samples load on demand. Sixteen channels play; the others only hold
// instruments selected, which keeps their samples loaded ("downloaded") until let go.
// When nobody hears the music (headless without a capture) the synthesiser is silent: it
// loads the SoundFont and keeps the account of the instruments held, but reads no sample
// and renders nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dmusic/midi_file.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace lockstep::platform::dmusic {

class Synth {
 public:
  static constexpr int kPlayingChannels = 16;

  // A synthesiser at the device rate with the first SoundFont found; none (with the
  // reason) when no SoundFont can be loaded. Silent when the audio is not heard.
  static std::unique_ptr<Synth> Create(int sampleRate, std::string& why);
  ~Synth();
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Keeps an instrument's samples loaded; the channel that holds it, or -1.
  int Hold(const Preset& preset);
  void LetGo(int channel);
  // Whether a spare channel holds this instrument (the one asked for, not a fallback).
  bool Holds(const Preset& preset) const;

  // A channel message or a system exclusive message to the playing channels.
  void Send(const MidiEvent& event, const std::vector<std::vector<uint8_t>>& sysex);
  // Releases every note at once (the next pass of a loop, the end of a tune).
  void ReleaseNotes();
  // Silences everything now, release phases included (Stop).
  void Silence();
  // Sets the playing channels back to General MIDI's start: controllers centred, and
  // piano (drums on channel 10) on the channels in `instruments` (bit n: channel n).
  // The others are left without an instrument until the tune chooses one, so a tune
  // that never plays the piano does not load its samples.
  void ResetChannels(uint32_t instruments);

  void Render(float* left, float* right, int frames);
  bool Silent() const { return silent_; }

 private:
  struct Held {
    bool held = false;
    int bank = -1;
    int program = -1;
  };

  Synth() = default;
  // Whether the SoundFont has this instrument, as a program select would find it.
  bool Has(int bank, int program) const;

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int soundFont_ = -1;
  bool silent_ = false;
  std::vector<Held> holding_;  // per channel past the playing ones
};

// Where the General MIDI SoundFont is looked for, in order.
const std::vector<std::string>& SoundFontCandidates();
// Replaces the list (tests use it to take the SoundFont away); an empty list restores it.
void SetSoundFontCandidates(const std::vector<std::string>& paths);

}  // namespace lockstep::platform::dmusic
