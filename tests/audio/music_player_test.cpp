/*
 * Loads small MIDI tunes into MusicPlayer's slots, plays them on a headless audio platform and
 * judges the result by three things: the captured sound, the performance's playing state and the
 * instruments the synthesiser holds. The main fixture writes the tunes; a test then calls Init,
 * Load and Play in that order, lets time pass with Sleep and looks at a span of the capture. Those
 * spans are in milliseconds from the start of the capture, so they add up over the sleeps of a
 * test rather than starting afresh at each Play. A second fixture takes away the port, the sound
 * font or the sound device and checks what the player still does. The last test lets a player
 * outlive the platform it was started on.
 */
#include "audio/music_player.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/sound_bank.h"
#include "audio/support/audio_platform.h"
#include "platform/dmusic/music_port.h"
#include "platform/dmusic/performance.h"
#include "platform/dmusic/synth.h"

namespace lockstep::testing {
namespace {

constexpr int kOrgan = 19;        // sustains as long as the key is held
constexpr int kTuneMs = 500;      // one quarter note at 120 beats a minute
constexpr int kLevel = 200;       // louder than this counts as sounding
constexpr uint32_t kForever = DMUS_SEG_REPEAT_INFINITE;

class MusicPlayerTest : public AudioPlatform {
 protected:
  void SetUp() override {
    AudioPlatform::SetUp();
    auto tune = [](bool noteOff) {
      MidiWriter writer;
      // The tempo is in microseconds to the quarter note, so 500000 gives 120 beats a minute. The
      // file ends at tick 96, one quarter, which makes the tune 500 ms long.
      writer.Tempo(0, 500000).Program(0, 0, kOrgan).NoteOn(0, 0, 60);
      if (noteOff) writer.NoteOff(96, 0, 60);
      return writer.File(96);
    };
    WriteBytes(PathIn("Tune.mid"), tune(true));
    WriteBytes(PathIn("Held.mid"), tune(false));  // its note is never let go
    // Sets no tempo, so MIDI's default of 120 beats a minute holds and 192 ticks last 1000 ms,
    // twice as long as the other two tunes.
    WriteBytes(PathIn("Other.mid"), MidiWriter().Program(0, 0, kOrgan).NoteOn(0, 0, 72).NoteOff(192, 0, 72).File(192));
  }
  // A failed ASSERT leaves only this helper, not the test that called it. The path is written the
  // Windows way on purpose, with a dot and a backslash, though the file was made as plain
  // Tune.mid.
  void Start(MusicPlayer& player) {
    ASSERT_EQ(player.Init(nullptr), 1);
    ASSERT_EQ(player.Load(MUSIC_TITLE, ".\\Tune.mid"), 1);
  }
  // Whether the music sounds over [fromMs, toMs).
  bool SoundsIn(int fromMs, int toMs) {
    // True as soon as some part of the span is loud enough, so a wide span cannot show that there
    // was no gap; a test for gaps has to ask about many narrow ones.
    return !SoundingSpan(Capture(), FrameAtMs(fromMs), FrameAtMs(toMs), kLevel).Empty();
  }
  bool Playing(MusicPlayer& player, uint32_t slot) {
    // Needs a player whose Init succeeded, since the performance is dereferenced. The comparison
    // is with S_OK because "not playing" comes back as S_FALSE, which SUCCEEDED would also accept.
    return player.performance->IsPlaying(player.segments[slot], nullptr) == S_OK;
  }
};

TEST_F(MusicPlayerTest, AOnceOnlyTunePlaysItsLengthAndEnds) {
  MusicPlayer player;
  Start(player);
  MUSIC_TIME length = 0;
  ASSERT_EQ(player.segments[MUSIC_TITLE]->GetLength(&length), S_OK);
  // 96 ticks of the file are one quarter note, and DirectMusic counts 768 units to the quarter, so
  // the length is converted and not the file's own tick count.
  EXPECT_EQ(length, DMUS_PPQ);
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, 0), 1);
  EXPECT_TRUE(Playing(player, MUSIC_TITLE));
  Sleep(2500);
  EXPECT_TRUE(SoundsIn(20, kTuneMs - 20));
  // The tune ends at 500 ms; the second left before this span lets the release of its last note
  // die away.
  EXPECT_FALSE(SoundsIn(1500, 2500)) << "still sounding long after its end";
  EXPECT_FALSE(Playing(player, MUSIC_TITLE));
}

TEST_F(MusicPlayerTest, ALoopingTuneGoesOnWithoutAGap) {
  MusicPlayer player;
  Start(player);
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, kForever), 1);
  Sleep(4 * kTuneMs);
  // Well past three times its length, and no 10 ms anywhere without it.
  for (int ms = 30; ms < 4 * kTuneMs; ms += 10) ASSERT_TRUE(SoundsIn(ms, ms + 10)) << "silent at " << ms << " ms";
  EXPECT_TRUE(Playing(player, MUSIC_TITLE));
}

// The organ does not fade by itself and the file has no note-off, so silence after the end can
// only come from the player's side letting the note go.
TEST_F(MusicPlayerTest, ANoteNeverLetGoEndsWithTheTune) {
  MusicPlayer player;
  ASSERT_EQ(player.Init(nullptr), 1);
  ASSERT_EQ(player.Load(MUSIC_CLEAR, "Held.mid"), 1);
  ASSERT_EQ(player.Play(MUSIC_CLEAR, 0, 0, 0), 1);
  Sleep(2500);
  EXPECT_TRUE(SoundsIn(20, kTuneMs - 20));
  EXPECT_FALSE(SoundsIn(1500, 2500)) << "a hanging note";
}

TEST_F(MusicPlayerTest, StopAllSilencesWithinOneBuffer) {
  MusicPlayer player;
  Start(player);
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, kForever), 1);
  Sleep(300);
  player.StopAll();
  size_t stoppedAt = FrameAtMs(300);
  Sleep(300);
  std::vector<int16_t> capture = Capture();
  EXPECT_TRUE(SoundsIn(200, 300));
  // The peak must be exactly 0, not merely below kLevel: after a stop not even a release may be
  // heard. The 512 frames allow for the buffer that was under way when StopAll was called.
  EXPECT_EQ(PeakIn(capture, stoppedAt + 512, FrameAtMs(600)), 0);
  EXPECT_FALSE(Playing(player, MUSIC_TITLE));
  player.StopAll();  // again, with nothing playing
}

TEST_F(MusicPlayerTest, PlayingAgainStartsFromTheBeginningAndANewTuneTakesOver) {
  MusicPlayer player;
  Start(player);
  ASSERT_EQ(player.Load(MUSIC_STAGE, "other.MID"), 1);  // letter case as on Windows
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, kForever), 1);
  Sleep(300);
  player.StopAll();
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, kForever), 1);
  Sleep(100);
  EXPECT_TRUE(SoundsIn(310, 400));
  // No StopAll comes first: Play itself has to end the looping tune. The clock stands at 400 ms
  // here.
  ASSERT_EQ(player.Play(MUSIC_STAGE, 0, 0, 0), 1);
  EXPECT_FALSE(Playing(player, MUSIC_TITLE));
  EXPECT_TRUE(Playing(player, MUSIC_STAGE));
  Sleep(3000);
  // The second tune runs from 400 to 1400 ms, so by 2500 ms its release is over too. Sound in this
  // span would come from the first tune, which loops without end.
  EXPECT_FALSE(SoundsIn(2500, 3400)) << "the first tune went on under the second";
}

// Every tune is downloaded at start-up, but only the one playing has its instruments
// loaded: from before its first note (or that note would come late or silent on a real
// device) until another tune takes over or the music stops.
TEST_F(MusicPlayerTest, OnlyThePlayingTuneHoldsItsInstrumentsFromItsFirstNote) {
  constexpr int kFlute = 73;
  // The flute is on channel 1 and the organ on channel 0, so the second tune does not replace the
  // first one's instrument merely by choosing its own on the same channel.
  WriteBytes(PathIn("Flute.mid"), MidiWriter().Program(0, 1, kFlute).NoteOn(0, 1, 67).NoteOff(96, 1, 67).File(96));
  MusicPlayer player;
  Start(player);
  ASSERT_EQ(player.Load(MUSIC_STAGE, "Flute.mid"), 1);
  // Reached through the player's performance, so this has to come after Init. The reference is
  // used for the rest of the test, while the player is open.
  lockstep::platform::dmusic::Synth& synth =
      lockstep::platform::dmusic::Performance::From(player.performance)->Port()->GetSynth();
  const lockstep::platform::dmusic::Preset organ{0, kOrgan};
  const lockstep::platform::dmusic::Preset flute{0, kFlute};
  EXPECT_FALSE(synth.Holds(organ)) << "loaded before it plays";
  EXPECT_FALSE(synth.Holds(flute)) << "loaded before it plays";

  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, kForever), 1);
  // No Sleep lies between Play and this check, so the instrument has to be loaded by the time Play
  // returns, not when the first note is reached.
  EXPECT_TRUE(synth.Holds(organ)) << "not loaded by its first note";
  EXPECT_FALSE(synth.Holds(flute));
  Sleep(300);
  EXPECT_TRUE(SoundsIn(5, 300)) << "the first notes of a tune just loaded are silent";

  ASSERT_EQ(player.Play(MUSIC_STAGE, 0, 0, 0), 1);
  EXPECT_TRUE(synth.Holds(flute)) << "not loaded by its first note";
  EXPECT_FALSE(synth.Holds(organ)) << "kept after another tune took over";
  Sleep(300);
  // The second tune started at 300 ms, so the span begins 5 ms after its first note.
  EXPECT_TRUE(SoundsIn(305, 600)) << "the second tune's first notes are silent";

  player.StopAll();
  EXPECT_FALSE(synth.Holds(flute)) << "kept after the music stopped";
  // Played again after the stop: loaded again.
  ASSERT_EQ(player.Play(MUSIC_STAGE, 0, 0, 0), 1);
  EXPECT_TRUE(synth.Holds(flute));
  // Unloaded and downloaded again while it plays (the loader gives back the same tune).
  ASSERT_EQ(player.Load(MUSIC_STAGE, "Flute.mid"), 1);
  EXPECT_TRUE(synth.Holds(flute)) << "let go by a download while it plays";
}

// A channel gets the piano (the drum kit on channel 10) only when the tune plays a note
// on it before choosing an instrument; a tune's first notes must sound all the same.
struct FirstNotesCase {
  const char* what;
  // A plain function pointer, which the lambdas below convert to because they capture nothing. The
  // tune's bytes are made only when the test runs.
  std::string (*tune)();
  // Handed to Play as the start point, in music time (768 to the quarter), not in the file's
  // ticks.
  MUSIC_TIME start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FirstNotesCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const FirstNotesCase& tuneCase, std::ostream* out) { *out << tuneCase.what; }

class FirstNotesTest : public MusicPlayerTest, public ::testing::WithParamInterface<FirstNotesCase> {};

TEST_P(FirstNotesTest, SoundFromTheStart) {
  WriteBytes(PathIn("First.mid"), GetParam().tune());
  MusicPlayer player;
  ASSERT_EQ(player.Init(nullptr), 1);
  ASSERT_EQ(player.Load(MUSIC_STAGE, "First.mid"), 1);
  ASSERT_EQ(player.Play(MUSIC_STAGE, GetParam().start, 0, 0), 1);
  Sleep(400);
  // The span closes at 150 ms so that a first note which comes late fails as well as one that is
  // missing. Each tune has a note sounding from its start point for at least 250 ms.
  EXPECT_TRUE(SoundsIn(5, 150)) << GetParam().what;
}

// Channels are counted from 0 here, so channel 9 is MIDI's channel 10, the drums. No tune sets a
// tempo, so 96 ticks last 500 ms.
INSTANTIATE_TEST_SUITE_P(
    Tunes, FirstNotesTest,
    ::testing::Values(
        FirstNotesCase{"a note before any instrument is chosen",
                       [] { return MidiWriter().NoteOn(0, 0, 60).NoteOff(96, 0, 60).File(96); }, 0},
        FirstNotesCase{"a drum on channel 10 before any kit is chosen",
                       [] { return MidiWriter().NoteOn(0, 9, 38).NoteOff(96, 9, 38).File(96); }, 0},
        FirstNotesCase{"a note before the instrument its channel chooses later",
                       [] {
                         // The channel does choose an instrument, but only at tick 96. Gathering
                         // just the instruments a tune chooses would miss the piano needed for the
                         // note at tick 0.
                         return MidiWriter()
                             .NoteOn(0, 0, 60)
                             .NoteOff(48, 0, 60)
                             .Program(96, 0, kOrgan)
                             .NoteOn(96, 0, 64)
                             .NoteOff(192, 0, 64)
                             .File(192);
                       },
                       0},
        FirstNotesCase{"an instrument chosen before the start point",
                       [] {
                         // One quarter in is tick 96, where the second note begins. The choice of
                         // the organ at tick 0 and the first note lie before that point: the note
                         // is passed over, but the choice must still take effect.
                         return MidiWriter()
                             .Program(0, 1, kOrgan)
                             .NoteOn(0, 1, 48)
                             .NoteOff(48, 1, 48)
                             .NoteOn(96, 1, 60)
                             .NoteOff(192, 1, 60)
                             .File(192);
                       },
                       DMUS_PPQ},
        FirstNotesCase{"an instrument chosen on one channel, a note on another",
                       [] {
                         // Channel 0's choice must not count for channel 2, whose note still needs
                         // the piano.
                         return MidiWriter().Program(0, 0, kOrgan).NoteOn(0, 2, 67).NoteOff(96, 2, 67).File(96);
                       },
                       0}));

TEST_F(MusicPlayerTest, SlotsPast255AreRefused) {
  MusicPlayer player;
  ASSERT_EQ(player.Init(nullptr), 1);
  struct Case {
    uint32_t slot;
    // What both Load and Play must return for the slot. 255 is the last slot there is; 0xFFFFFFFF
    // would become -1 in a signed comparison and slip under an upper limit.
    int result;
  } cases[] = {{255, 1}, {256, 0}, {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(player.Load(c.slot, "Tune.mid"), c.result) << c.slot;
    EXPECT_EQ(player.Play(c.slot, 0, 0, 0), c.result) << c.slot;
  }
  EXPECT_EQ(player.Play(5, 0, 0, 0), 0) << "an empty slot";
}

TEST_F(MusicPlayerTest, AFailedLoadLeavesTheSlotEmpty) {
  std::string good = ReadFile("Tune.mid");
  std::string lying = good;
  // A MIDI file's header chunk takes 14 bytes and the track's name four more, so bytes 18 to 21
  // are the track's length, highest byte first. Setting the last one to 127 claims more bytes than
  // these few events fill.
  lying[21] = static_cast<char>(0x7F);
  WriteBytes(PathIn("NotMidi.mid"), WaveFile(WaveSpec{}, "abcdefgh"));
  // The last four bytes are gone, while the track's length still counts them.
  WriteBytes(PathIn("Cut.mid"), good.substr(0, good.size() - 4));
  WriteBytes(PathIn("Lying.mid"), lying);
  WriteBytes(PathIn("Empty.mid"), "");
  MusicPlayer player;
  ASSERT_EQ(player.Init(nullptr), 1);
  for (const char* name : {"Missing.mid", "NotMidi.mid", "Cut.mid", "Lying.mid", "Empty.mid"}) {
    // The slot is filled with a good tune on every round, so the checks below prove that a failed
    // load empties it and does not leave the earlier tune playable.
    ASSERT_EQ(player.Load(MUSIC_ENDING, "Tune.mid"), 1);
    EXPECT_EQ(player.Load(MUSIC_ENDING, name), 0) << name;
    EXPECT_EQ(player.segments[MUSIC_ENDING], nullptr) << name;
    EXPECT_EQ(player.Play(MUSIC_ENDING, 0, 0, kForever), 0) << name;
  }
  Sleep(200);
  EXPECT_FALSE(SoundsIn(0, 200));
}

TEST_F(MusicPlayerTest, PlaysBesideTheSoundEffectsOnTheirDevice) {
  WriteBytes(PathIn("s.wav"), WaveFile(WaveSpec{}, SquareSamples(WaveSpec{}, 2205, 8000)));
  MusicPlayer player;
  SoundBank bank;
  ASSERT_EQ(bank.Init(Window()), 1);
  ASSERT_EQ(bank.Load(0, "s.wav"), 1);
  // The player is given the sound bank's DirectSound object, so the bank has to be initialised
  // first.
  ASSERT_EQ(player.Init(bank.directSound), 1);
  ASSERT_EQ(player.Load(0, "Tune.mid"), 1);
  player.Play(0, 0, 0, kForever);
  bank.Play(0, 0);
  Sleep(300);
  std::vector<int16_t> capture = Capture();
  // The effect and the music sound together in the early span and the music alone in the later
  // one. The difference of 4000 shows that both reach the same capture.
  EXPECT_GT(LevelIn(capture, FrameAtMs(10), FrameAtMs(90)), LevelIn(capture, FrameAtMs(150), FrameAtMs(250)) + 4000);
  EXPECT_TRUE(SoundsIn(150, 300));
}

// Headless without a capture nobody hears the music, so it is not synthesised; the tunes
// keep their time all the same: each ends, or loops on, at the moment it does when heard,
// and holds the same instruments while it plays.
TEST_F(MusicPlayerTest, ATuneNobodyHearsKeepsItsTime) {
  struct Seen {
    // Stays -1 when the tune has not ended within 2000 ms; the check against kTuneMs then fails.
    int endedAtMs = -1;     // the first 10 ms step at which the once-only tune had ended
    bool heldOrgan = false;  // its instrument loaded while it played
    bool loopPlays = false;  // the looping tune still playing after four of its lengths
  };
  // Runs the same steps on a freshly restarted platform, with only the capture turned on or off.
  // The player is local to the run, so it is gone before the next restart.
  auto watch = [&](bool capture) {
    HeadlessOptions options = options_;
    options.captureAudio = capture;
    Restart(options);
    Seen seen;
    MusicPlayer player;
    Start(player);
    EXPECT_EQ(player.Load(MUSIC_STAGE, "Tune.mid"), 1);
    EXPECT_EQ(player.Play(MUSIC_TITLE, 0, 0, 0), 1);
    seen.heldOrgan = lockstep::platform::dmusic::Performance::From(player.performance)
                         ->Port()
                         ->GetSynth()
                         .Holds(lockstep::platform::dmusic::Preset{0, kOrgan});
    for (int ms = 10; ms <= 2000 && seen.endedAtMs < 0; ms += 10) {
      Sleep(10);
      if (!Playing(player, MUSIC_TITLE)) seen.endedAtMs = ms;
    }
    EXPECT_EQ(player.Play(MUSIC_STAGE, 0, 0, kForever), 1);
    Sleep(4 * kTuneMs);
    seen.loopPlays = Playing(player, MUSIC_STAGE);
    player.StopAll();
    EXPECT_FALSE(Playing(player, MUSIC_STAGE));
    return seen;
  };
  const Seen heard = watch(true);
  // Has to stand between the two runs: the second one restarts the platform without a capture, and
  // the sound of the first could no longer be read.
  ASSERT_TRUE(SoundsIn(20, kTuneMs - 20)) << "the heard run made no music to compare with";
  const Seen unheard = watch(false);
  EXPECT_GE(heard.endedAtMs, kTuneMs);
  // The tune lasts 500 ms and is looked at every 10 ms, so the steps 500, 510, 520 and 530 are
  // accepted. The unheard run must then end on the very same step.
  EXPECT_LE(heard.endedAtMs, kTuneMs + 30);
  EXPECT_EQ(unheard.endedAtMs, heard.endedAtMs);
  EXPECT_TRUE(heard.heldOrgan);
  EXPECT_EQ(unheard.heldOrgan, heard.heldOrgan);
  EXPECT_TRUE(heard.loopPlays);
  EXPECT_EQ(unheard.loopPlays, heard.loopPlays);
}

class MusicWithout : public AudioPlatform {
 protected:
  void TearDown() override {
    // The list is set through a free function, not held by the fixture, so a path set by one test
    // would otherwise outlast it.
    platform::dmusic::SetSoundFontCandidates({});
    AudioPlatform::TearDown();
  }
  void ExpectHarmlessAndSilent() {
    // The tune is really there, so when Load returns 0 below it is for want of a working player
    // and not of a file.
    WriteBytes(PathIn("Tune.mid"), MidiWriter().NoteOn(0, 0, 60).NoteOff(96, 0, 60).File(96));
    MusicPlayer player;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(player.Init(nullptr), 0);
    std::string said = ::testing::internal::GetCapturedStderr();
    // Init must say on the error stream which step failed; both the missing port and the missing
    // sound font are expected to show up at CreatePort.
    EXPECT_NE(said.find("CreatePort"), std::string::npos) << said;
    EXPECT_EQ(player.performance, nullptr);
    EXPECT_EQ(player.loader, nullptr);
    EXPECT_EQ(player.Load(0, "Tune.mid"), 0);
    EXPECT_EQ(player.Play(0, 0, 0, 0), 0);
    player.StopAll();
    // StopAll is called both before and after Close, since neither may rely on Init having
    // succeeded.
    player.Close();
    player.StopAll();
    Sleep(100);
    // The level is 0 here instead of kLevel, so even a trace of sound fails.
    EXPECT_TRUE(SoundingSpan(Capture(), 0, FrameAtMs(100), 0).Empty());
  }
};

TEST_F(MusicWithout, AMidiPort) {
  Restart(WithFaults(static_cast<uint32_t>(platform::Fault::MusicPort)));
  ExpectHarmlessAndSilent();
}

TEST_F(MusicWithout, ASoundFont) {
  platform::dmusic::SetSoundFontCandidates({PathIn("none.sf2")});
  ExpectHarmlessAndSilent();
}

TEST_F(MusicWithout, ASoundDeviceStillPlaysOnItsOwnPort) {
  HeadlessOptions options = WithFaults(static_cast<uint32_t>(platform::Fault::SoundDevice));
  options.captureAudio = true;
  Restart(options);
  WriteBytes(PathIn("Tune.mid"), MidiWriter().Program(0, 0, kOrgan).NoteOn(0, 0, 60).NoteOff(96, 0, 60).File(96));
  SoundBank bank;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(bank.Init(reinterpret_cast<HWND>(1)), 0);
  ::testing::internal::GetCapturedStderr();
  MusicPlayer player;
  // The player gets whatever the failed bank left in directSound and must still come up and be
  // heard.
  ASSERT_EQ(player.Init(bank.directSound), 1);
  ASSERT_EQ(player.Load(0, "Tune.mid"), 1);
  ASSERT_EQ(player.Play(0, 0, 0, 0), 1);
  Sleep(300);
  EXPECT_FALSE(SoundingSpan(Capture(), 0, FrameAtMs(300), kLevel).Empty());
}

TEST_F(MusicPlayerTest, APlayerClosedAfterShutdownIsHarmless) {
  auto* player = new MusicPlayer();
  Start(*player);
  player->Play(MUSIC_TITLE, 0, 0, kForever);
  // Restarting ends the platform while the tune loops and the player still holds what it got from
  // it. Play must then report 0, and StopAll and the destructor must get by without the old
  // platform.
  Restart(options_);
  EXPECT_EQ(player->Play(MUSIC_TITLE, 0, 0, kForever), 0);
  player->StopAll();
  delete player;
}

}  // namespace
}  // namespace lockstep::testing
