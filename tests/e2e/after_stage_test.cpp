// The screens after a stage in whole-game runs on a small archive: five stages cleared
// lead to the ending, whose lines come one after the other; a time-out leads to the
// game-over screen and its nine landing sounds; a key during the third letter leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_data.h"
#include "support/headless_platform.h"
#include "support/program_run.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kCaptureRate = 44100;

// A sound in the capture: where it starts and how long it lasts, in ms.
struct Heard {
  int atMs;
  int lengthMs;
};

class AfterStageRun : public ProgramRun {
 protected:
  // Sounds only: without tunes the capture holds nothing but the sound effects.
  void WriteData(GameData data) {
    data.withMusic = false;
    std::string error;
    ASSERT_TRUE(WriteGameArchive(Path("Data.dat"), data, error)) << error;
  }
  RunResult Play(const std::string& script) {
    std::ofstream(Path("script.txt")) << script;
    return RunProgram(Path("lockstep"), folder_,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                       {"LOCKSTEP_AUDIO_CAPTURE", Path("capture.wav")},
                       {"LOCKSTEP_FAULTS", ""}},
                      {});
  }
  RgbPicture Shot(const std::string& name) {
    RgbPicture picture;
    EXPECT_TRUE(ReadPng(Path(name), picture)) << name << " was not taken";
    if (picture.width != 640 || picture.height != 480) {
      ADD_FAILURE() << name << " is " << picture.width << " x " << picture.height;
      picture = RgbPicture{640, 480, std::vector<uint32_t>(640 * 480, 0)};
    }
    return picture;
  }
  // Every sound of the capture from fromMs on: a sound ends when 5 ms pass in silence.
  std::vector<Heard> Sounds(int fromMs = 0) const {
    std::ifstream file(Path("capture.wav"), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    std::vector<Heard> heard;
    if (data.size() < 44) return heard;
    const size_t frames = (data.size() - 44) / 4;
    const size_t gap = kCaptureRate / 200;
    size_t start = 0;
    size_t last = 0;
    bool sounding = false;
    auto close = [&] {
      heard.push_back({static_cast<int>(start * 1000 / kCaptureRate),
                       static_cast<int>((last + 1 - start) * 1000 / kCaptureRate)});
    };
    for (size_t frame = static_cast<size_t>(fromMs) * kCaptureRate / 1000; frame < frames; ++frame) {
      int loudest = 0;
      for (size_t channel = 0; channel < 2; ++channel) {
        const size_t at = 44 + frame * 4 + channel * 2;
        const auto sample = static_cast<int16_t>(
            static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
      }
      if (loudest <= 256) continue;
      if (sounding && frame - last > gap) close();
      if (!sounding || frame - last > gap) start = frame;
      sounding = true;
      last = frame;
    }
    if (sounding) close();
    return heard;
  }
};

// Pixels of the ending's line band that are lit, and the rightmost of them (-1 for none).
struct Band {
  int lit = 0;
  int right = -1;
};
Band LineBand(const RgbPicture& picture) {
  Band band;
  for (int y = 200; y < 260; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (picture.At(x, y) == 0) continue;
      ++band.lit;
      band.right = std::max(band.right, x);
    }
  }
  return band;
}
int LitOutsideBand(const RgbPicture& picture) {
  int lit = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) lit += (y < 200 || y >= 260) && picture.At(x, y) != 0;
  }
  return lit;
}

// Clicks every 2 s from 2 s on: on each stage-clear screen the first completes the banner
// and the second leaves; each stage clears within a few frames of its start. The fifth
// clear is left at 20 s, and the ending begins 1.4 s later (wipe and pause).
// A shot of the fifth clear screen is taken at 19 s, just before it is left.
std::string FiveClears() {
  std::string script = "at 500 click\n";
  for (int t = 2000; t <= 20000; t += 2000) {
    if (t == 20000) script += "at 19000 shot clear5.png\n";
    script += "at " + std::to_string(t) + " click\n";
  }
  return script;
}

TEST_F(AfterStageRun, TheFifthClearLeadsToTheEndingWhoseLinesComeInTurn) {
  GameData data = DefaultGameData();
  for (StageData& stage : data.stages) stage = QuickClearStage();
  data.ending = "HOME\nTHANK YOU FOR PLAYING TO THE VERY END\nTHE END\n";
  WriteData(data);
  // The ending starts at about 21.4 s; line 1 is read 2 s later and sharp 2.6 s after
  // that; each further line 5 s after the one before; a fourth read finds the end.
  RunResult run = Play(FiveClears() +
                       "at 23000 shot before.png\n"
                       "at 24800 shot blocks.png\n"
                       "at 27000 shot line1.png\n"
                       "at 28200 shot line1late.png\n"
                       "at 32000 shot line2.png\n"
                       "at 37000 shot line3.png\n"
                       "at 43000 shot line3again.png\n"
                       "at 43500 close\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  // The fifth stage's clear screen, banner and bonus shown, before the last click.
  RgbPicture clear = Shot("clear5.png");
  EXPECT_GT(LitOutsideBand(clear), 10000) << "the stage's picture under the banner";

  EXPECT_EQ(LineBand(Shot("before.png")).lit, 0) << "black until the first line";
  EXPECT_EQ(LitOutsideBand(Shot("before.png")), 0);
  const Band blocks = LineBand(Shot("blocks.png"));
  const Band line1 = LineBand(Shot("line1.png"));
  const Band line1late = LineBand(Shot("line1late.png"));
  const Band line2 = LineBand(Shot("line2.png"));
  const Band line3 = LineBand(Shot("line3.png"));
  const Band again = LineBand(Shot("line3again.png"));
  EXPECT_GT(line1.lit, 50);
  EXPECT_EQ(line1late.lit, line1.lit) << "line 1 stays until 5 s after it was read";
  EXPECT_GT(line2.right, line1.right + 200) << "the long second line";
  EXPECT_GT(line3.right, line1.right) << "the third line";
  EXPECT_LT(line3.right, line2.right);
  EXPECT_EQ(again.lit, line3.lit) << "the end of the file draws the last line again";
  EXPECT_NE(blocks.lit, line1.lit) << "line 1 still coarse while it resolves";
  for (const char* name : {"line1.png", "line2.png", "line3.png", "line3again.png"}) {
    EXPECT_EQ(LitOutsideBand(Shot(name)), 0) << name;
  }
}

// A stage without items is lost when its 50 s have run out; it has no clicks either, so
// the capture holds the title's press and then only what the game-over screen plays.
GameData TimeOutData() {
  GameData data = DefaultGameData();
  StageData stage;
  stage.tiles = WalledMap();
  stage.walkers = {WalkerStart{kWalkerSprite, 2, 2, 1, 0}};
  data.stages[0] = stage;
  return data;
}

TEST_F(AfterStageRun, ATimeOutLeadsToTheGameOverScreenWithNineLandingSounds) {
  WriteData(TimeOutData());
  RunResult run = Play("at 500 click\nat 50000 shot stage.png\nat 62000 shot gameover.png\nat 63000 close\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  const std::vector<Heard> heard = Sounds(1000);
  ASSERT_EQ(heard.size(), 9u) << "one landing sound for each character, the space's included";
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_GT(heard[i].atMs, 51000) << "after the stage's 50 s";
    EXPECT_NEAR(heard[i].lengthMs, 90, 10) << "gameover.wav's own length";
    if (i > 0) {
      EXPECT_NEAR(heard[i].atMs - heard[i - 1].atMs, 400, 20) << "24 frames apart";
    }
  }
  RgbPicture over = Shot("gameover.png");
  RgbPicture stage = Shot("stage.png");
  // The frozen stage picture under the letters: its top rows are unchanged.
  int same = 0;
  for (int x = 0; x < 640; ++x) same += over.At(x, 100) == stage.At(x, 100);
  EXPECT_GT(same, 600);
  int glyphs = 0;
  for (int y = 230; y < 280; ++y) {
    for (int x = 100; x < 550; ++x) glyphs += over.At(x, y) == kGlyphColour;
  }
  EXPECT_GT(glyphs, 1000) << "GAME OVER landed";
}

TEST_F(AfterStageRun, AKeyDuringTheThirdLetterLeavesAtOnce) {
  WriteData(TimeOutData());
  RunResult first = Play("at 500 click\nat 63000 close\n");
  ASSERT_EQ(first.status, 255) << first.errors;
  const std::vector<Heard> landings = Sounds(1000);
  ASSERT_EQ(landings.size(), 9u);
  // The same run again, with a key while the third character falls.
  const int keyAt = (landings[1].atMs + landings[2].atMs) / 2;
  RunResult second = Play("at 500 click\nat " + std::to_string(keyAt) + " key 65\n" + "at " +
                          std::to_string(keyAt + 1500) + " shot title.png\nat " +
                          std::to_string(keyAt + 2000) + " close\n");
  ASSERT_EQ(second.status, 255) << second.errors;
  const std::vector<Heard> heard = Sounds(1000);
  ASSERT_EQ(heard.size(), 3u) << "two landings, then the press of leaving";
  EXPECT_EQ(heard[0].atMs, landings[0].atMs) << "the runs agree up to the key";
  EXPECT_EQ(heard[1].atMs, landings[1].atMs);
  EXPECT_GE(heard[2].atMs, keyAt);
  EXPECT_LE(heard[2].atMs, keyAt + 40) << "left at once";
  EXPECT_LT(heard[2].lengthMs, 60) << "press.wav, shorter than a landing";
  EXPECT_EQ(Shot("title.png").At(10, 10), kTitleColour) << "back on the title";
}

}  // namespace
}  // namespace lockstep::testing
