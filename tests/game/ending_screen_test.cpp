// The ending: the lines of ".\Ending.dat" one after the other, each wiped in and resolving
// out of the mosaic, five seconds apart; the end of the file; a missing file; leaving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draw/graphics.h"
#include "game/after_stage.h"
#include "game/game_values.h"
#include "game/pictures.h"
#include "game/screens.h"
#include "game/support/screen_fixture.h"
#include "shell/game_app.h"
#include "shell/input_state.h"
#include "support/shipped_ending.h"

namespace screen_test {
namespace {

// A new line: the moment of the pass that read it, and what it read.
struct LineShown {
  uint32_t at;
  std::string text;
};

class EndingScreenTest : public ScreenFixture {
 protected:
  EndingScreenTest() { options_.captureAudio = true; }
  void SetUp() override {
    ScreenFixture::SetUp();
    StartSounds();
    gameApp.currentState = STATE_ENDING;
    stateEntered = 1;
    entered_ = Now();
  }
  // Runs passes for ms milliseconds of the clock, noting every line that is wiped in.
  void RunFor(uint32_t ms) {
    const uint32_t until = Now() + ms;
    while (Now() < until && gameApp.currentState == STATE_ENDING) PassNoting();
  }
  void PassNoting() {
    const int32_t before = mosaicLevel;
    const uint32_t at = Now();
    Pass();
    if (before <= 0 && mosaicLevel == 20) lines_.push_back({at, endingLine});
  }
  // Every block x block square of the visible page is one value.
  static bool InBlocks(int block) {
    Picture visible = Visible();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (visible.At(x, y) != visible.At(x / block * block, y / block * block)) return false;
      }
    }
    return true;
  }
  static bool ShowsScratchPicture() { return Visible().pixels == ReadPicture(scratchSurface).pixels; }
  // Grey pixels of the line band.
  static int LineInk() { return Visible().Count(0, 220, 640, 240, 155); }

  uint32_t entered_ = 0;
  std::vector<LineShown> lines_;
};

TEST_F(EndingScreenTest, ThreeLinesComeOneAfterTheOtherAndTheLastIsDrawnAgainAtTheEnd) {
  WriteEnding("FIRST LINE\nSECOND LINE\nTHIRD\n");
  RunFor(25000);
  ASSERT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_[0].text, "FIRST LINE ");
  EXPECT_EQ(lines_[1].text, "SECOND LINE ");
  EXPECT_EQ(lines_[2].text, "THIRD ");
  EXPECT_EQ(lines_[3].text, "THIRD ") << "the read that finds the end keeps the last line";
  // 21 mosaic steps of 100 ms (counted from a long-due timer) before the first line.
  EXPECT_GE(lines_[0].at - entered_, 2000u);
  EXPECT_LE(lines_[0].at - entered_, 2150u);
  for (size_t i = 1; i < lines_.size(); ++i) {
    EXPECT_GE(lines_[i].at - lines_[i - 1].at, 5000u) << i;
    EXPECT_LE(lines_[i].at - lines_[i - 1].at, 5150u) << i;
  }
  EXPECT_EQ(mosaicLevel, 0) << "held at 0 once the end is reached";
  EXPECT_TRUE(ShowsScratchPicture()) << "the last picture stays, sharp";
  EXPECT_GT(LineInk(), 20);
  EXPECT_EQ(gameApp.currentState, STATE_ENDING) << "until a key or click";
}

// Each new line is drawn over the band the screen clears, y 220 to 239, and nowhere
// else: whatever a longer line before it painted must be gone with the band.
TEST_F(EndingScreenTest, TheShippedLinesLeaveNothingOutsideTheBandTheyClear) {
  std::vector<std::string> shipped;
  std::string error;
  ASSERT_TRUE(lockstep::testing::ReadShippedEnding(LOCKSTEP_GAME_DATA, shipped, error)) << error;
  std::string file;
  for (const std::string& line : shipped) file += line + "\r\n";
  WriteEnding(file);
  const uint32_t until = Now() + 2500 + 5100 * static_cast<uint32_t>(shipped.size() + 1);
  while (Now() < until && gameApp.currentState == STATE_ENDING) {
    const size_t before = lines_.size();
    PassNoting();
    if (lines_.size() == before) continue;
    SCOPED_TRACE("line " + std::to_string(lines_.size()));
    const Picture picture = ReadPicture(scratchSurface);
    EXPECT_TRUE(picture.All(0, 0, 640, 220, 0)) << picture.Count(0, 0, 640, 220, 155) << " grey pixels above";
    EXPECT_TRUE(picture.All(0, 240, 640, 480, 0)) << picture.Count(0, 240, 640, 480, 155) << " grey pixels below";
    EXPECT_GT(picture.Count(0, 220, 640, 240, 155), 100);
    EXPECT_EQ(picture.Count(0, 220, 640, 240, 155) + picture.Count(0, 220, 640, 240, 0), 640 * 20)
        << "the band holds the grey text on black";
  }
  // Every line, then the read that finds the end and draws the last line again.
  ASSERT_EQ(lines_.size(), shipped.size() + 1);
  EXPECT_EQ(lines_.back().text, shipped.back() + " ");
  EXPECT_EQ(mosaicLevel, 0);
  EXPECT_TRUE(ShowsScratchPicture());
  Shot("ending_last");
}

TEST_F(EndingScreenTest, WindowsLineEndsReadAsOneNewline) {
  WriteEnding("FIRST LINE\r\nSECOND\r\n");
  RunFor(8000);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].text, "FIRST LINE ");
  EXPECT_EQ(lines_[1].text, "SECOND ");
}

TEST_F(EndingScreenTest, ALineResolvesOutOfTheMosaicFrom20To0) {
  WriteEnding("THE END OF THE STORY\n");
  while (lines_.empty() && Now() - entered_ < 5000) PassNoting();
  ASSERT_EQ(lines_.size(), 1u);
  // Before the first line the screen was black.
  EXPECT_EQ(mosaicLevel, 20);
  EXPECT_TRUE(InBlocks(20));
  EXPECT_FALSE(ShowsScratchPicture()) << "blocks, not the line itself";
  Shot("ending_level20");
  while (mosaicLevel > 10) PassNoting();
  EXPECT_TRUE(InBlocks(10));
  Shot("ending_level10");
  EXPECT_FALSE(ShowsScratchPicture());
  while (mosaicLevel > 0) PassNoting();
  EXPECT_TRUE(ShowsScratchPicture());
  EXPECT_GT(LineInk(), 50);
  Shot("ending_level0");
  const uint32_t sharp = Now();
  // The wipe (21 x 30 ms), then the first step at once (the timer fired before the wipe)
  // and 19 more of at least 100 ms each.
  EXPECT_GE(sharp - lines_[0].at, 630u + 1900u);
  EXPECT_LE(sharp - lines_[0].at, 630u + 20u * 117u);
}

TEST_F(EndingScreenTest, ALongLineComesIn255ByteParts) {
  WriteEnding(std::string(300, 'A') + "\n");
  RunFor(9000);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].text, std::string(254, 'A') + " ");
  EXPECT_EQ(lines_[1].text, std::string(45, 'A') + " ");
  EXPECT_GE(lines_[1].at - lines_[0].at, 5000u);
}

TEST_F(EndingScreenTest, ALastLineWithoutANewlineLosesItsLastByteAndEndsTheText) {
  WriteEnding("ONE\nLAST");
  RunFor(20000);
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[1].text, "LAS ");
  EXPECT_EQ(mosaicLevel, 0);
  EXPECT_TRUE(ShowsScratchPicture());
}

TEST_F(EndingScreenTest, TheLastLineWithoutANewlineIsSharpFromTheNextPass) {
  WriteEnding("ONLY");
  while (lines_.empty() && Now() - entered_ < 5000) PassNoting();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "ONL ");
  EXPECT_TRUE(InBlocks(20)) << "one frame at level 20";
  PassNoting();
  EXPECT_EQ(mosaicLevel, 0);
  EXPECT_TRUE(ShowsScratchPicture());
}

TEST_F(EndingScreenTest, AMissingFileLeavesTheScreenBlackUntilAKey) {
  RunFor(12000);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(endingLine[0], '\0');
  EXPECT_EQ(mosaicLevel, 0);
  EXPECT_TRUE(Visible().All(0, 0, 640, 480, 0));
  key = 'X';
  Pass();
  EXPECT_EQ(gameApp.currentState, STATE_TITLE);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(stateEntered, 1);
  EXPECT_EQ(scratchSurface, nullptr);
  Sleep(100);
  EXPECT_EQ(LoudOnsetsMs(1000).size(), 1u) << "the press sound";
}

TEST_F(EndingScreenTest, AnEmptyFileWipesOnceAndDrawsAnEmptyBand) {
  WriteEnding("");
  RunFor(12000);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "");
  EXPECT_TRUE(Visible().All(0, 0, 640, 480, 0));
}

TEST_F(EndingScreenTest, AClickStillRecordedFromTheClearScreenEndsItOnItsFirstPass) {
  WriteEnding("NEVER SHOWN\n");
  leftButton = 1;
  Pass();
  EXPECT_EQ(gameApp.currentState, STATE_TITLE);
  EXPECT_EQ(leftButton, 0);
  EXPECT_EQ(endingFile, nullptr) << "closed on the way out";
  EXPECT_EQ(endingLine[0], '\0');
  EXPECT_EQ(mosaicLevel, 20);
  EXPECT_EQ(scratchSurface, nullptr);
  EXPECT_TRUE(Visible().All(0, 0, 640, 480, 0));
}

TEST_F(EndingScreenTest, AKeyWhileALineShowsLeavesAndTheNextVisitStartsAfresh) {
  WriteEnding("FIRST\nSECOND\n");
  RunFor(3000);
  ASSERT_EQ(lines_.size(), 1u);
  key = ' ';
  Pass();
  EXPECT_EQ(gameApp.currentState, STATE_TITLE);
  EXPECT_EQ(mosaicLevel, 20);
  EXPECT_EQ(endingFile, nullptr);

  lines_.clear();
  gameApp.currentState = STATE_ENDING;
  stateEntered = 1;
  Sleep(6000);
  entered_ = Now();
  RunFor(3000);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, "FIRST ") << "the file is read again from its start";
}

}  // namespace
}  // namespace screen_test
