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
#include "platform/dmusic/rendered_tune.h"

typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_hashtable_t fluid_settings_t;

namespace lockstep::platform::dmusic {

class Synth {
 public:
  static constexpr int kPlayingChannels = 16;
  // FluidSynth renders in blocks of this many frames; an event sent between two blocks
  // sounds from the start of the next one.
  static constexpr int kBlockFrames = 64;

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

  // The browser's build plays each tune as the build rendered it with FluidSynth: it is
  // told which tune starts (by its MIDI file's hash, named for the trace) and, before each
  // stretch it renders, where the song player is. FluidSynth needs only the events.
  void Cue(uint64_t tuneHash, const std::string& name);
  void Follow(const SongPlayer& player);

  void Render(float* left, float* right, int frames);
  bool Silent() const { return silent_; }
  // Every frame asked of Render since the synthesiser was made, heard or not.
  int64_t FramesRendered() const { return rendered_; }

 private:
  struct Held {
    bool held = false;
    int bank = -1;
    int program = -1;
  };

  Synth() = default;
  // Whether the SoundFont has this instrument, as a program select would find it.
  bool Has(int bank, int program) const;

#if !defined(__EMSCRIPTEN__)
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  int soundFont_ = -1;
#endif
  bool silent_ = false;
  int64_t rendered_ = 0;
  std::vector<Held> holding_;  // per channel past the playing ones
#if defined(__EMSCRIPTEN__)
  std::string folder_;  // where the rendered tunes are, with its closing slash
  uint64_t loadedHash_ = 0;
  std::shared_ptr<const RenderedTune> loaded_;  // the last one read, kept for its next play
  std::unique_ptr<TunePlayback> playing_;
  std::unique_ptr<TunePlayback> outgoing_;  // taken over by another, fading out
#endif
};

// Where the General MIDI SoundFont is looked for, in order.
const std::vector<std::string>& SoundFontCandidates();
// Replaces the list (tests use it to take the SoundFont away); an empty list restores it.
void SetSoundFontCandidates(const std::vector<std::string>& paths);

}  // namespace lockstep::platform::dmusic
