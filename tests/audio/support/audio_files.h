// Test data made at run time: WAV files, Standard MIDI Files, and the audio capture read
// back as frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace lockstep::testing {


struct WaveSpec {
  int formatTag = 1;
  int channels = 1;
  int sampleRate = 22050;
  int bits = 16;
};

// A canonical WAV file: a 44-byte header, then the samples as given.
std::string WaveFile(const WaveSpec& format, const std::string& samples);
// `frames` frames of a square wave of the given amplitude (16-bit units; 8-bit files
// scale it), in that format.
std::string SquareSamples(const WaveSpec& format, int frames, int amplitude, int period = 40);

// A small Standard MIDI File writer: one track, 96 ticks per quarter note.
class MidiWriter {
 public:
  static constexpr int kTicksPerQuarter = 96;
  MidiWriter& Tempo(uint32_t tick, uint32_t microsPerQuarter);
  MidiWriter& Program(uint32_t tick, int channel, int program);
  MidiWriter& NoteOn(uint32_t tick, int channel, int note, int velocity = 100);
  MidiWriter& NoteOff(uint32_t tick, int channel, int note);
  MidiWriter& Raw(uint32_t tick, const std::string& bytes);
  // The whole file, with the track ending at endTick.
  std::string File(uint32_t endTick) const;

 private:
  struct Item {
    uint32_t tick;
    std::string bytes;
  };
  std::vector<Item> items_;
};

std::string Vlq(uint32_t value);

// The capture's frames (interleaved stereo); empty when there is none.
std::vector<int16_t> ReadCapture(const std::string& path);

// Frame indexes (not samples) of the first and the one past the last frame whose
// magnitude exceeds threshold, within [from, to); first == to when none does.
struct Span {
  size_t first = 0;
  size_t end = 0;
  bool Empty() const { return end <= first; }
};
Span SoundingSpan(const std::vector<int16_t>& frames, size_t from, size_t to, int threshold = 64);
int PeakIn(const std::vector<int16_t>& frames, size_t from, size_t to);
// The mean magnitude of the left channel over [from, to): a square wave's amplitude,
// whatever ringing the resampler adds at its edges.
int LevelIn(const std::vector<int16_t>& frames, size_t from, size_t to);

constexpr int kDeviceRate = 44100;
inline size_t FrameAtMs(int ms) { return static_cast<size_t>(ms) * kDeviceRate / 1000; }

// True when the tool can be run from the shell.
bool HaveTool(const std::string& name);

}  // namespace lockstep::testing
