#include "platform/dmusic/midi_file.h"

#include <algorithm>
#include <cstring>

namespace lockstep::platform::dmusic {
namespace {

constexpr int kPercussionChannel = 9;
constexpr int kPercussionBank = 128;
constexpr int64_t kMaxTick = int64_t{1} << 40;  // far past any real tune; keeps the sums in range

struct TrackEvent {
  int64_t tick;
  MidiEvent event;
  bool tempo;
  uint32_t microsPerQuarter;
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Left() const { return size_ - at_; }
  size_t At() const { return at_; }
  bool Byte(uint8_t& value) {
    if (at_ >= size_) return false;
    value = data_[at_++];
    return true;
  }
  bool Peek(uint8_t& value) const {
    if (at_ >= size_) return false;
    value = data_[at_];
    return true;
  }
  bool Skip(size_t count) {
    if (count > Left()) return false;
    at_ += count;
    return true;
  }
  bool Big(int bytes, uint32_t& value) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      uint8_t byte;
      if (!Byte(byte)) return false;
      value = value << 8 | byte;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  bool Vlq(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t byte;
      if (!Byte(byte)) return false;
      value = value << 7 | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }
  const uint8_t* Here() const { return data_ + at_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

int DataBytes(uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    default:
      return 2;
  }
}

bool ReadTrack(Reader track, std::vector<TrackEvent>& out, std::vector<std::vector<uint8_t>>& sysex,
               int64_t& endTick, std::string& why) {
  int64_t tick = 0;
  uint8_t running = 0;
  for (;;) {
    uint32_t delta;
    if (!track.Vlq(delta)) {
      why = "a track ends before its end-of-track event";
      return false;
    }
    tick += delta;
    if (tick > kMaxTick) {
      why = "longer than music time can count";
      return false;
    }
    uint8_t status;
    if (!track.Peek(status)) {
      why = "a track ends inside an event";
      return false;
    }
    if (status & 0x80) {
      track.Skip(1);
    } else if (running) {
      status = running;
    } else {
      why = "a data byte without a status";
      return false;
    }
    if (status == 0xFF) {
      uint8_t type;
      uint32_t length;
      if (!track.Byte(type) || !track.Vlq(length) || length > track.Left()) {
        why = "a meta event runs past its track";
        return false;
      }
      const uint8_t* body = track.Here();
      track.Skip(length);
      running = 0;
      if (type == 0x2F) {
        endTick = tick;
        return true;
      }
      if (type == 0x51) {
        if (length != 3) {
          why = "a tempo event of the wrong size";
          return false;
        }
        uint32_t micros = static_cast<uint32_t>(body[0]) << 16 | static_cast<uint32_t>(body[1]) << 8 | body[2];
        if (micros == 0) {
          why = "a tempo of zero";
          return false;
        }
        out.push_back({tick, MidiEvent{}, true, micros});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!track.Vlq(length) || length > track.Left()) {
        why = "a system exclusive message runs past its track";
        return false;
      }
      const uint8_t* body = track.Here();
      track.Skip(length);
      running = 0;
      if (status == 0xF0) {
        size_t payload = (length > 0 && body[length - 1] == 0xF7) ? length - 1 : length;
        MidiEvent event;
        event.status = 0xF0;
        event.sysex = static_cast<uint32_t>(sysex.size());
        sysex.emplace_back(body, body + payload);
        out.push_back({tick, event, false, 0});
      }
      continue;
    }
    if (status >= 0xF0) {
      why = "a system message that a file cannot hold";
      return false;
    }
    MidiEvent event;
    event.status = status;
    uint8_t first = 0;
    uint8_t second = 0;
    if (!track.Byte(first) || (DataBytes(status) == 2 && !track.Byte(second))) {
      why = "a track ends inside an event";
      return false;
    }
    if ((first | second) & 0x80) {
      why = "a status byte where a data byte belongs";
      return false;
    }
    event.data1 = first;
    event.data2 = second;
    running = status;
    out.push_back({tick, event, false, 0});
  }
}

// Every instrument that sounds a note, following program changes and bank selects.
std::vector<Preset> PresetsUsed(const std::vector<MidiEvent>& events) {
  int bank[16] = {};
  int program[16] = {};
  std::vector<Preset> used;
  for (const MidiEvent& event : events) {
    if (event.status == 0xF0) continue;
    int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
      case 0xB0:
        if (event.data1 == 0) bank[channel] = event.data2;
        break;
      case 0xC0:
        program[channel] = event.data1;
        break;
      case 0x90:
        if (event.data2 > 0) {
          Preset preset{channel == kPercussionChannel ? kPercussionBank : bank[channel], program[channel]};
          if (std::find(used.begin(), used.end(), preset) == used.end()) used.push_back(preset);
        }
        break;
      default:
        break;
    }
  }
  return used;
}

}  // namespace

bool LooksLikeMidiFile(const uint8_t* data, size_t size) {
  return data && size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

bool ReadMidiFile(const uint8_t* data, size_t size, MidiSong& song, std::string& why) {
  if (!LooksLikeMidiFile(data, size)) {
    why = "not a Standard MIDI File";
    return false;
  }
  if (size > kMaxMidiFileBytes) {
    why = "too large for a tune";
    return false;
  }
  Reader file(data, size);
  uint32_t headerLength, format, tracks, division;
  file.Skip(4);
  if (!file.Big(4, headerLength) || headerLength < 6 || headerLength > file.Left() || !file.Big(2, format) ||
      !file.Big(2, tracks) || !file.Big(2, division) || !file.Skip(headerLength - 6)) {
    why = "the header is cut short";
    return false;
  }
  if (format > 2 || tracks == 0) {
    why = "the header names no tracks or an unknown format";
    return false;
  }
  // Ticks to music time: per quarter note, or (SMPTE) per second at the default 120 beats.
  int64_t timeScale = 0;
  int64_t tickScale = 0;
  bool smpte = (division & 0x8000) != 0;
  if (smpte) {
    int frames = -static_cast<int8_t>(division >> 8);
    int ticksPerFrame = division & 0xFF;
    if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticksPerFrame == 0) {
      why = "an unknown time division";
      return false;
    }
    timeScale = 2 * kMusicTimePerQuarter * 100;
    tickScale = static_cast<int64_t>(frames == 29 ? 2997 : frames * 100) * ticksPerFrame;
  } else {
    if (division == 0) {
      why = "a time division of zero";
      return false;
    }
    timeScale = kMusicTimePerQuarter;
    tickScale = division;
  }

  std::vector<TrackEvent> all;
  MidiSong read;
  int64_t endTick = 0;
  uint32_t found = 0;
  while (found < tracks) {
    uint32_t length;
    if (file.Left() < 8) {
      why = "fewer tracks than the header names";
      return false;
    }
    bool isTrack = std::memcmp(file.Here(), "MTrk", 4) == 0;
    file.Skip(4);
    file.Big(4, length);
    if (length > file.Left()) {
      why = "a chunk is longer than the file";
      return false;
    }
    if (isTrack) {
      std::vector<TrackEvent> events;
      int64_t trackEnd = 0;
      if (!ReadTrack(Reader(file.Here(), length), events, read.sysex, trackEnd, why)) return false;
      // Stable: events of one tick keep the order of the tracks and of the file.
      all.insert(all.end(), events.begin(), events.end());
      endTick = std::max(endTick, trackEnd);
      ++found;
    }
    file.Skip(length);
  }
  if (endTick * timeScale / tickScale > INT32_MAX) {
    why = "longer than music time can count";
    return false;
  }
  std::stable_sort(all.begin(), all.end(), [](const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });

  read.tempos.push_back(TempoChange{});
  for (const TrackEvent& item : all) {
    int32_t time = static_cast<int32_t>(item.tick * timeScale / tickScale);
    if (item.tempo) {
      if (smpte) continue;  // SMPTE times are absolute: tempo does not move them
      if (read.tempos.back().time == time) {
        read.tempos.back().microsPerQuarter = item.microsPerQuarter;
      } else {
        read.tempos.push_back(TempoChange{time, item.microsPerQuarter});
      }
      continue;
    }
    MidiEvent event = item.event;
    event.time = time;
    read.events.push_back(event);
  }
  read.length = static_cast<int32_t>(endTick * timeScale / tickScale);
  read.presets = PresetsUsed(read.events);
  song = std::move(read);
  return true;
}

}  // namespace lockstep::platform::dmusic
