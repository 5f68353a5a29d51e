#include "audio_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/little_endian.h"

namespace lockstep::testing {
namespace {

using lockstep::platform::PutLittle16;
using lockstep::platform::PutLittle32;

void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

std::string WaveFile(const WaveSpec& format, const std::string& samples) {
  int blockAlign = format.channels * format.bits / 8;
  std::string out = "RIFF";
  PutLittle32(out, static_cast<uint32_t>(36 + samples.size()));
  out += "WAVEfmt ";
  PutLittle32(out, 16);
  PutLittle16(out, static_cast<uint32_t>(format.formatTag));
  PutLittle16(out, static_cast<uint32_t>(format.channels));
  PutLittle32(out, static_cast<uint32_t>(format.sampleRate));
  PutLittle32(out, static_cast<uint32_t>(format.sampleRate * blockAlign));
  PutLittle16(out, static_cast<uint32_t>(blockAlign));
  PutLittle16(out, static_cast<uint32_t>(format.bits));
  out += "data";
  PutLittle32(out, static_cast<uint32_t>(samples.size()));
  return out + samples;
}

std::string SquareSamples(const WaveSpec& format, int frames, int amplitude, int period) {
  std::string out;
  for (int frame = 0; frame < frames; ++frame) {
    int value = (frame % period) < period / 2 ? amplitude : -amplitude;
    for (int channel = 0; channel < format.channels; ++channel) {
      if (format.bits == 8) {
        out += static_cast<char>(std::clamp(128 + value / 256, 0, 255));
      } else {
        PutLittle16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))));
      }
    }
  }
  return out;
}

std::string Vlq(uint32_t value) {
  std::string bytes(1, static_cast<char>(value & 0x7F));
  while (value >>= 7) bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return bytes;
}

MidiWriter& MidiWriter::Tempo(uint32_t tick, uint32_t micros) {
  std::string bytes = "\xFF\x51\x03";
  bytes += static_cast<char>(micros >> 16);
  bytes += static_cast<char>((micros >> 8) & 0xFF);
  bytes += static_cast<char>(micros & 0xFF);
  return Raw(tick, bytes);
}
MidiWriter& MidiWriter::Program(uint32_t tick, int channel, int program) {
  return Raw(tick, std::string{static_cast<char>(0xC0 | channel), static_cast<char>(program)});
}
MidiWriter& MidiWriter::NoteOn(uint32_t tick, int channel, int note, int velocity) {
  return Raw(tick, std::string{static_cast<char>(0x90 | channel), static_cast<char>(note), static_cast<char>(velocity)});
}
MidiWriter& MidiWriter::NoteOff(uint32_t tick, int channel, int note) {
  return Raw(tick, std::string{static_cast<char>(0x80 | channel), static_cast<char>(note), 64});
}
MidiWriter& MidiWriter::Raw(uint32_t tick, const std::string& bytes) {
  items_.push_back({tick, bytes});
  return *this;
}

std::string MidiWriter::File(uint32_t endTick) const {
  std::vector<Item> sorted = items_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.tick < b.tick; });
  std::string track;
  uint32_t at = 0;
  for (const Item& item : sorted) {
    track += Vlq(item.tick - at) + item.bytes;
    at = item.tick;
  }
  track += Vlq(endTick - std::min(endTick, at)) + std::string("\xFF\x2F\x00", 3);
  std::string out = "MThd";
  PutBig32(out, 6);
  out += std::string("\x00\x00\x00\x01", 4);
  out += static_cast<char>(0);
  out += static_cast<char>(kTicksPerQuarter);
  out += "MTrk";
  PutBig32(out, static_cast<uint32_t>(track.size()));
  return out + track;
}

std::vector<int16_t> ReadCapture(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string data = bytes.str();
  if (data.size() < 44) return {};
  std::vector<int16_t> frames((data.size() - 44) / 4 * 2);
  for (size_t i = 0; i < frames.size(); ++i) {
    auto low = static_cast<uint8_t>(data[44 + i * 2]);
    auto high = static_cast<uint8_t>(data[45 + i * 2]);
    frames[i] = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  }
  return frames;
}

Span SoundingSpan(const std::vector<int16_t>& frames, size_t from, size_t to, int threshold) {
  to = std::min(to, frames.size() / 2);
  Span span{to, to};
  for (size_t frame = from; frame < to; ++frame) {
    int magnitude = std::max(std::abs(frames[frame * 2]), std::abs(frames[frame * 2 + 1]));
    if (magnitude <= threshold) continue;
    if (span.first == to) span.first = frame;
    span.end = frame + 1;
  }
  return span;
}

int PeakIn(const std::vector<int16_t>& frames, size_t from, size_t to) {
  to = std::min(to, frames.size() / 2);
  int peak = 0;
  for (size_t i = from * 2; i < to * 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(frames[i])));
  return peak;
}

int LevelIn(const std::vector<int16_t>& frames, size_t from, size_t to) {
  to = std::min(to, frames.size() / 2);
  if (to <= from) return 0;
  int64_t sum = 0;
  for (size_t frame = from; frame < to; ++frame) sum += std::abs(static_cast<int>(frames[frame * 2]));
  return static_cast<int>(sum / static_cast<int64_t>(to - from));
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace lockstep::testing
