// Files made by tools nobody here wrote: the loaders must take them as they come.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio/music_player.h"
#include "audio/sound_bank.h"
#include "audio/support/audio_platform.h"

namespace lockstep::testing {
namespace {

// Has command-line tools make the files and gives them to the same loaders the game's sounds and
// tunes go through. A test is skipped, not failed, where its tool is not installed.
class RealFiles : public AudioPlatform {
 protected:
  // Runs a tool in the test folder; false when it failed.
  bool Run(const std::string& command) {
    // The change of folder comes first so that commands can use bare file names, the same ones
    // later given to Load. A failed cd counts as a failure too.
    return std::system(("cd '" + Folder() + "' && " + command + " >/dev/null 2>&1").c_str()) == 0;
  }
  bool Sounds(int fromMs, int toMs, int level = 200) {
    return !SoundingSpan(Capture(), FrameAtMs(fromMs), FrameAtMs(toMs), level).Empty();
  }
};

TEST_F(RealFiles, SoxWavesInEveryFormatLoadAndSound) {
  if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
  struct Case {
    const char* file;
    const char* options;
  } cases[] = {
      {"s8m.wav", "-r 11025 -b 8 -c 1"},
      {"s16m.wav", "-r 22050 -b 16 -c 1"},
      {"s16s.wav", "-r 44100 -b 16 -c 2"},
      {"s8s.wav", "-r 48000 -b 8 -c 2"},
  };
  SoundBank bank;
  ASSERT_EQ(bank.Init(Window()), 1);
  // When the current wave starts, in ms. Each round takes 300: the second wave starts at 300, must
  // sound within 320 to 480 and be silent from 530 to 600.
  int at = 0;
  uint32_t slot = 0;
  for (const Case& c : cases) {
    // With -n sox reads no input and makes the 0.2 second tone itself, 3 dB below full scale.
    ASSERT_TRUE(Run(std::string("sox -n ") + c.options + " " + c.file + " synth 0.2 sine 440 gain -3")) << c.file;
    ASSERT_EQ(bank.Load(slot, c.file), 1) << c.file;
    bank.Play(slot++, 0);
    Sleep(300);
    EXPECT_TRUE(Sounds(at + 20, at + 180, 2000)) << c.file;
    EXPECT_FALSE(Sounds(at + 230, at + 300, 300)) << c.file << " goes on past its length";
    at += 300;
  }
}

TEST_F(RealFiles, EspeakSpeechLoadsAndSounds) {
  if (!HaveTool("espeak-ng")) GTEST_SKIP() << "espeak-ng is not installed";
  ASSERT_TRUE(Run("espeak-ng -w speech.wav 'press start'"));
  SoundBank bank;
  ASSERT_EQ(bank.Init(Window()), 1);
  ASSERT_EQ(bank.Load(SOUND_PRESS, "speech.wav"), 1);
  bank.Play(SOUND_PRESS, 0);
  Sleep(1500);
  EXPECT_TRUE(Sounds(0, 1500, 1000));
}

TEST_F(RealFiles, Abc2midiTuneLoadsLoopsAndSounds) {
  if (!HaveTool("abc2midi")) GTEST_SKIP() << "abcmidi is not installed";
  // Each bar holds eight eighth notes, which is four beats.
  WriteBytes(PathIn("tune.abc"),
             "X:1\nT:Title\nM:4/4\nL:1/8\nQ:1/4=180\n%%MIDI program 19\nK:C\nCDEF GABc|c2G2 E2C2|\n");
  ASSERT_TRUE(Run("abc2midi tune.abc -o Title.mid"));
  MusicPlayer player;
  ASSERT_EQ(player.Init(nullptr), 1);
  ASSERT_EQ(player.Load(MUSIC_TITLE, ".\\Title.mid"), 1);
  MUSIC_TIME length = 0;
  player.segments[MUSIC_TITLE]->GetLength(&length);
  EXPECT_GE(length, 8 * DMUS_PPQ) << "two bars of four beats";
  ASSERT_EQ(player.Play(MUSIC_TITLE, 0, 0, DMUS_SEG_REPEAT_INFINITE), 1);
  Sleep(8000);  // past two passes at 180 beats a minute
  EXPECT_TRUE(Sounds(100, 2500));
  // Eight beats at 180 a minute take about 2.67 seconds, so a third pass begins near 5.3 seconds
  // and this span lies inside it.
  EXPECT_TRUE(Sounds(6000, 8000)) << "the loop did not go on";
}

}  // namespace
}  // namespace lockstep::testing
