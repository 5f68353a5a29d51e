// A Standard MIDI File read into one time-ordered list of events in DirectMusic music
// time (DMUS_PPQ units per quarter note), with its tempo map and its length. Reading is
// strict: a file that is truncated, or whose lengths or events do not add up, is refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lockstep::platform::dmusic {

struct MidiEvent {
  int32_t time = 0;      // music time
  uint8_t status = 0;    // a channel message's status byte, or 0xF0 for a system exclusive
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t sysex = 0;    // for 0xF0: index into MidiSong::sysex
};

struct TempoChange {
  int32_t time = 0;                 // music time
  uint32_t microsPerQuarter = 500000;
};

struct Preset {
  int bank = 0;     // 128 for the percussion kits
  int program = 0;
  bool operator==(const Preset& other) const { return bank == other.bank && program == other.program; }
};

struct MidiSong {
  std::vector<MidiEvent> events;               // in playing order
  std::vector<std::vector<uint8_t>> sysex;     // without the 0xF0 and the closing 0xF7
  std::vector<TempoChange> tempos;             // starts at time 0, in time order
  int32_t length = 0;                          // music time of the last track's end
  std::vector<Preset> presets;                 // every instrument a note sounds with
};

constexpr int kMusicTimePerQuarter = 768;
constexpr size_t kMaxMidiFileBytes = 16u << 20;

// Reads the file's bytes; false with the reason when it is not a sound Standard MIDI File.
bool ReadMidiFile(const uint8_t* data, size_t size, MidiSong& song, std::string& why);

// True when the bytes begin like a Standard MIDI File.
bool LooksLikeMidiFile(const uint8_t* data, size_t size);

}  // namespace lockstep::platform::dmusic
