#include "audio/sound_bank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/support/audio_platform.h"

namespace lockstep::testing {
namespace {

constexpr int kSoundMs = 100;

class SoundBankTest : public AudioPlatform {
 protected:
  // A 100 ms square wave of the given loudness, 22050 Hz mono (converted on load).
  void MakeSound(const std::string& name, int amplitude, WaveSpec format = WaveSpec{}) {
    WriteBytes(PathIn(name), WaveFile(format, SquareSamples(format, format.sampleRate * kSoundMs / 1000, amplitude)));
  }
  void SetUp() override {
    AudioPlatform::SetUp();
    MakeSound("loud.wav", 12000);
    MakeSound("soft.wav", 3000);
    ASSERT_EQ(bank_.Init(Window()), 1);
  }
  // Where the capture sounds, in frames, from `fromMs` on.
  Span Sounding(int fromMs = 0, int toMs = 100000) {
    return SoundingSpan(Capture(), FrameAtMs(fromMs), FrameAtMs(toMs));
  }
  SoundBank bank_;
};

// The resampler may smear the edges of a sound by a few frames.
constexpr double kEdgeFrames = 24;

TEST_F(SoundBankTest, SoundsAtTheMomentAskedAndEndsAtItsLength) {
  ASSERT_EQ(bank_.Load(SOUND_CURSOR, "loud.wav"), 1);
  Sleep(200);
  bank_.Play(SOUND_CURSOR, 0);
  Sleep(300);
  Span span = Sounding();
  ASSERT_FALSE(span.Empty());
  EXPECT_NEAR(static_cast<double>(span.first), static_cast<double>(FrameAtMs(200)), kEdgeFrames);
  EXPECT_NEAR(static_cast<double>(span.end - span.first), static_cast<double>(FrameAtMs(kSoundMs)), kEdgeFrames);
  EXPECT_NEAR(LevelIn(Capture(), span.first, span.end), 12000, 1000);
}

TEST_F(SoundBankTest, APlayWhileSoundingGoesOnAndAnEndedSoundStartsAgain) {
  ASSERT_EQ(bank_.Load(SOUND_GET, "loud.wav"), 1);
  bank_.Play(SOUND_GET, 0);
  Sleep(60);
  bank_.Play(SOUND_GET, 0);  // still sounding: not restarted, no second sound
  Sleep(240);
  Span first = Sounding(0, 300);
  EXPECT_NEAR(static_cast<double>(first.end), static_cast<double>(FrameAtMs(kSoundMs)), kEdgeFrames);
  EXPECT_LE(LevelIn(Capture(), FrameAtMs(60), FrameAtMs(100)), 13000) << "two copies overlapped";
  bank_.Play(SOUND_GET, 0);
  Sleep(200);
  Span again = Sounding(300);
  EXPECT_NEAR(static_cast<double>(again.first), static_cast<double>(FrameAtMs(300)), kEdgeFrames);
  EXPECT_NEAR(static_cast<double>(again.end - again.first), static_cast<double>(FrameAtMs(kSoundMs)), kEdgeFrames);
}

// Headless without a capture nobody hears the sounds, so they are not mixed; each still
// plays for its length, loops and ends, at the moments a heard one does.
TEST_F(SoundBankTest, ASoundNobodyHearsEndsWhenAHeardOneDoes) {
  auto watch = [&](bool capture) {
    HeadlessOptions options = options_;
    options.captureAudio = capture;
    Restart(options);
    SoundBank bank;
    EXPECT_EQ(bank.Init(Window()), 1);
    EXPECT_EQ(bank.Load(SOUND_GET, "loud.wav"), 1);
    EXPECT_EQ(bank.Load(SOUND_CURSOR, "soft.wav"), 1);
    std::vector<DWORD> seen;  // every 5 ms: the once-only sound's status, the looping one's
    for (int ms = 0; ms < 400; ms += 5) {
      if (ms == 20) bank.Play(SOUND_GET, 0);
      if (ms == 40) bank.Play(SOUND_CURSOR, 1);
      if (ms == 250) bank.Play(SOUND_GET, 0);
      DWORD once = 0, looping = 0;
      EXPECT_EQ(bank.buffers[SOUND_GET]->GetStatus(&once), DS_OK);
      EXPECT_EQ(bank.buffers[SOUND_CURSOR]->GetStatus(&looping), DS_OK);
      seen.push_back(once);
      seen.push_back(looping);
      Sleep(5);
    }
    return seen;
  };
  const std::vector<DWORD> heard = watch(true);
  ASSERT_FALSE(Sounding().Empty()) << "the heard run made no sound to compare with";
  const std::vector<DWORD> unheard = watch(false);
  // The once-only sound plays 100 ms from 20 ms: playing at 25 to 115, stopped by 125.
  EXPECT_EQ(heard[2 * 5], DWORD{DSBSTATUS_PLAYING});
  EXPECT_EQ(heard[2 * 25], DWORD{0});
  EXPECT_EQ(heard[2 * 79 + 1], DWORD{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  EXPECT_EQ(unheard, heard);
}

TEST_F(SoundBankTest, TwoSlotsSoundTogether) {
  ASSERT_EQ(bank_.Load(SOUND_PRESS, "loud.wav"), 1);
  ASSERT_EQ(bank_.Load(SOUND_GAMEOVER, "soft.wav"), 1);
  bank_.Play(SOUND_PRESS, 0);
  bank_.Play(SOUND_GAMEOVER, 0);
  Sleep(200);
  bank_.Play(SOUND_PRESS, 0);
  Sleep(200);
  std::vector<int16_t> capture = Capture();
  // Together (the square waves start in step, so their levels add up), then alone.
  EXPECT_NEAR(LevelIn(capture, FrameAtMs(10), FrameAtMs(90)), 15000, 1000);
  EXPECT_NEAR(LevelIn(capture, FrameAtMs(210), FrameAtMs(290)), 12000, 1000);
}

TEST_F(SoundBankTest, LoudSoundsTogetherAreClippedNotWrapped) {
  // Device format already: the samples reach the mix unchanged.
  MakeSound("full.wav", 30000, WaveSpec{1, 2, 44100, 16});
  ASSERT_EQ(bank_.Load(0, "full.wav"), 1);
  ASSERT_EQ(bank_.Load(1, "full.wav"), 1);
  bank_.Play(0, 0);
  bank_.Play(1, 0);
  Sleep(150);
  std::vector<int16_t> capture = Capture();
  EXPECT_EQ(PeakIn(capture, FrameAtMs(10), FrameAtMs(90)), 32768);
  // A wrapped sum would change sign: the clipped one keeps each half-wave's sign.
  for (size_t frame = FrameAtMs(10); frame < FrameAtMs(90); ++frame) {
    ASSERT_GE(std::abs(capture[frame * 2]), 32767) << frame;
  }
}

TEST_F(SoundBankTest, SlotsPast511AreRefused) {
  struct Case {
    uint32_t slot;
    int loads;
  } cases[] = {{0, 1}, {511, 1}, {512, 0}, {0xFFFFFFFF, 0}, {0x80000000, 0}};
  for (const Case& c : cases) EXPECT_EQ(bank_.Load(c.slot, "soft.wav"), c.loads) << c.slot;
  bank_.Play(512, 0);
  bank_.Play(0xFFFFFFFF, 1);
  bank_.Play(7, 0);  // empty
  Sleep(150);
  EXPECT_TRUE(Sounding().Empty());
  bank_.Play(511, 0);
  Sleep(150);
  EXPECT_FALSE(Sounding(150).Empty());
}

TEST_F(SoundBankTest, FailedLoadsKeepOrEmptyTheSlotAsTheCaseMay) {
  WaveSpec adpcm;
  adpcm.formatTag = 2;
  MakeSound("adpcm.wav", 9000, adpcm);
  WriteBytes(PathIn("header.wav"), WaveFile(WaveSpec{}, ""));
  WriteBytes(PathIn("short.wav"), WaveFile(WaveSpec{}, "").substr(0, 43));
  struct Case {
    const char* name;
    const char* file;
    int loads;
    int levelAfter;  // what slot 0 then plays: loud 12000, soft 3000 or nothing
  } cases[] = {
      {"a replaced sound", "soft.wav", 1, 3000},
      {"a missing file keeps the old sound", "missing.wav", 0, 12000},
      {"a short file keeps the old sound", "short.wav", 0, 12000},
      {"a refused format empties the slot", "adpcm.wav", 0, 0},
      {"a header without samples empties the slot", "header.wav", 0, 0},
  };
  int at = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(bank_.Load(0, "loud.wav"), 1);
    EXPECT_EQ(bank_.Load(0, c.file), c.loads) << c.name;
    bank_.Play(0, 0);
    Sleep(200);
    EXPECT_NEAR(LevelIn(Capture(), FrameAtMs(at + 10), FrameAtMs(at + 90)), c.levelAfter, c.levelAfter / 10 + 20)
        << c.name;
    at += 200;
  }
}

TEST_F(SoundBankTest, StopPrimaryLeavesTheSlotsPlayable) {
  ASSERT_EQ(bank_.Load(0, "loud.wav"), 1);
  bank_.StopPrimary();
  bank_.Play(0, 0);
  Sleep(150);
  EXPECT_FALSE(Sounding().Empty());
}

class SoundBankWithoutDevice : public AudioPlatform {
 protected:
  SoundBankWithoutDevice() { options_.faults = static_cast<uint32_t>(platform::Fault::SoundDevice); }
};

TEST_F(SoundBankWithoutDevice, EveryCallIsHarmlessAndSilent) {
  WriteBytes(PathIn("s.wav"), WaveFile(WaveSpec{}, SquareSamples(WaveSpec{}, 2205, 9000)));
  SoundBank bank;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(bank.Init(Window()), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(bank.directSound, nullptr);
  EXPECT_EQ(bank.primaryBuffer, nullptr);
  EXPECT_EQ(bank.Load(0, "s.wav"), 0);
  bank.Play(0, 0);
  bank.StopPrimary();
  Sleep(200);
  EXPECT_TRUE(SoundingSpan(Capture(), 0, FrameAtMs(200)).Empty());
}

TEST_F(SoundBankTest, ABankReleasedAfterShutdownIsHarmless) {
  auto* bank = new SoundBank();
  ASSERT_EQ(bank->Init(Window()), 1);
  ASSERT_EQ(bank->Load(0, "loud.wav"), 1);
  bank->Play(0, 1);
  Restart(options_);
  bank->Play(0, 0);
  bank->StopPrimary();
  delete bank;  // the game's globals go after the platform does
}

}  // namespace
}  // namespace lockstep::testing
