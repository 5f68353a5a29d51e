#include "platform/dmusic/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/support/audio_files.h"

namespace lockstep::testing {
namespace {

using platform::dmusic::MidiSong;
using platform::dmusic::ReadMidiFile;

bool Read(const std::string& bytes, MidiSong& song, std::string& why) {
  return ReadMidiFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), song, why);
}

TEST(MidiFile, ReadsEventsTempoLengthAndInstruments) {
  std::string file = MidiWriter()
                         .Tempo(0, 400000)
                         .Program(0, 0, 40)
                         .NoteOn(0, 0, 60)
                         .NoteOff(96, 0, 60)
                         .Tempo(96, 250000)
                         .NoteOn(96, 9, 36)
                         .NoteOff(192, 9, 36)
                         .File(384);
  MidiSong song;
  std::string why;
  ASSERT_TRUE(Read(file, song, why)) << why;
  EXPECT_EQ(song.length, 4 * 768);  // four quarter notes
  ASSERT_EQ(song.tempos.size(), 2u);
  EXPECT_EQ(song.tempos[0].time, 0);
  EXPECT_EQ(song.tempos[0].microsPerQuarter, 400000u);
  EXPECT_EQ(song.tempos[1].time, 768);
  EXPECT_EQ(song.tempos[1].microsPerQuarter, 250000u);
  ASSERT_EQ(song.events.size(), 5u);
  EXPECT_EQ(song.events[0].status, 0xC0);
  EXPECT_EQ(song.events[2].time, 768);
  ASSERT_EQ(song.presets.size(), 2u);
  EXPECT_EQ(song.presets[0].program, 40);
  EXPECT_EQ(song.presets[1].bank, 128);  // channel 10 plays the drum kits
}

TEST(MidiFile, FollowsRunningStatusAndSkipsForeignChunks) {
  std::string good = MidiWriter().NoteOn(0, 0, 60).Raw(10, std::string("\x40\x50", 2)).File(96);
  // A chunk of another kind before the track is skipped.
  std::string withChunk = good.substr(0, 14) + std::string("XTRA\x00\x00\x00\x02zz", 10) + good.substr(14);
  MidiSong song;
  std::string why;
  ASSERT_TRUE(Read(withChunk, song, why)) << why;
  ASSERT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.events[1].status, 0x90);
  EXPECT_EQ(song.events[1].data1, 0x40);
}

TEST(MidiFile, RefusesFilesThatAreNotSoundMidi) {
  std::string good = MidiWriter().NoteOn(0, 0, 60).NoteOff(96, 0, 60).File(96);
  std::string lyingTrack = good;
  lyingTrack[21] = static_cast<char>(0x7F);  // the track's length: far past the file
  std::string moreTracks = good;
  moreTracks[11] = 2;  // names two tracks, holds one
  std::string noEnd = good.substr(0, good.size() - 3);
  noEnd[21] = static_cast<char>(noEnd[21] - 3);
  std::string zeroDivision = good;
  zeroDivision[12] = zeroDivision[13] = 0;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Many long waits add up past what music time can count.
  std::string huge = "MThd" + std::string("\x00\x00\x00\x06\x00\x00\x00\x01\x00\x01", 10);
  std::string track;
  for (int i = 0; i < 40; ++i) track += Vlq(0x0FFFFFFF) + std::string("\x90\x40\x40", 3);
  track += std::string("\x00\xFF\x2F\x00", 4);
  huge += "MTrk" + std::string{0, 0, static_cast<char>(track.size() >> 8), static_cast<char>(track.size() & 0xFF)} + track;
  const Case cases[] = {
      {"empty", ""},
      {"a WAV file", WaveFile(WaveSpec{}, "abcd")},
      {"a header cut short", good.substr(0, 10)},
      {"a track cut short", good.substr(0, good.size() - 5)},
      {"a track longer than the file", lyingTrack},
      {"fewer tracks than named", moreTracks},
      {"no end of track", noEnd},
      {"a division of zero", zeroDivision},
      {"a data byte without status", MidiWriter().Raw(0, std::string("\x40\x40", 2)).File(10)},
      {"a status where data belongs", MidiWriter().Raw(0, std::string("\x90\x40\x90", 3)).File(10)},
      {"a tempo of zero", MidiWriter().Raw(0, std::string("\xFF\x51\x03\x00\x00\x00", 6)).File(10)},
      {"a meta event past its track", MidiWriter().Raw(0, std::string("\xFF\x01\x7F", 3)).File(10)},
      {"a system message", MidiWriter().Raw(0, std::string("\xF2\x00\x00", 3)).File(10)},
      {"a length past music time", huge},
  };
  for (const Case& c : cases) {
    MidiSong song;
    std::string why;
    EXPECT_FALSE(Read(c.bytes, song, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

}  // namespace
}  // namespace lockstep::testing
