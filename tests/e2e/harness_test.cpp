// The harness as a player's tools see it: scripts drive the demo, shots save what is on
// screen, and runs repeat exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/headless_platform.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

class Harness : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(folder_); }

  RunResult RunDemo(const std::string& script, const std::string& faults = "") {
    std::ofstream(folder_ + "/script.txt") << script;
    return RunProgram("lockstep-demo", folder_,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                       {"LOCKSTEP_FAULTS", faults}});
  }
  std::string Bytes(const std::string& name) {
    std::ifstream file(folder_ + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }
  std::string folder_;
};

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0, kGrid = 0x28283C;

TEST_F(Harness, ScriptDrivesInputAndShotsShowTheVisiblePage) {
  RunResult run = RunDemo(
      "at 100 move 100 100\n"
      "at 200 shot pointer.png\n"
      "at 300 down left\n"
      "at 400 shot held.png\n"
      "at 500 up left\n"
      "at 500 move 5 470\n"
      "at 600 rclick\n"
      "at 640 shot corner.png\n"
      "at 700 key 65\n"
      "at 800 shot key.png\n"
      "at 900 key 27\n");
  EXPECT_EQ(run.status, 255) << run.errors;  // the program's own -1
  RgbPicture picture;
  ASSERT_TRUE(ReadPng(folder_ + "/pointer.png", picture));
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  EXPECT_EQ(picture.At(100, 100), kWhite);
  EXPECT_EQ(picture.At(84, 84), kWhite);
  EXPECT_EQ(picture.At(83, 84), kBlack);
  EXPECT_EQ(picture.At(64, 50), kGrid);
  ASSERT_TRUE(ReadPng(folder_ + "/held.png", picture));
  EXPECT_EQ(picture.At(100, 100), kRed);
  // Near the corner the square is cut by the display's edge, not wrapped or lost.
  ASSERT_TRUE(ReadPng(folder_ + "/corner.png", picture));
  EXPECT_EQ(picture.At(0, 479), kGreen);
  EXPECT_EQ(picture.At(20, 479), kGreen);
  EXPECT_EQ(picture.At(21, 479), kBlack);
  ASSERT_TRUE(ReadPng(folder_ + "/key.png", picture));
  EXPECT_EQ(picture.At(129, 475), kBlue);  // the bar is 2 x 65 pixels wide
  EXPECT_EQ(picture.At(130, 475), kBlack);
}

TEST_F(Harness, TwoRunsOfOneScriptGiveIdenticalFiles) {
  const std::string script = "at 50 move 300 200\nat 120 click\nat 150 shot a.png\nat 400 move 10 10\nat 450 shot b.png\n";
  ASSERT_EQ(RunDemo(script).status, 255);
  std::string firstA = Bytes("a.png"), firstB = Bytes("b.png");
  ASSERT_FALSE(firstA.empty());
  ASSERT_EQ(RunDemo(script).status, 255);
  EXPECT_EQ(Bytes("a.png"), firstA);
  EXPECT_EQ(Bytes("b.png"), firstB);
  EXPECT_TRUE(firstA != firstB) << "the two shots should differ";
}

TEST_F(Harness, AMalformedScriptStopsTheRunBeforeItStarts) {
  RunResult run = RunDemo("at 10 move 1 1\nat 20 shot x.png\nat 30 press left\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "lockstep: script.txt:3: unknown command 'press'\n");
  EXPECT_TRUE(Bytes("x.png").empty());  // nothing ran
}

TEST_F(Harness, ASettingThatCannotBeUsedStopsTheRun) {
  RunResult run = RunDemo("", "window,lightning");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "lockstep: LOCKSTEP_FAULTS: unknown fault 'lightning'\n");
}

TEST_F(Harness, AnUnclosedRunEndsByItself) {
  RunResult run = RunDemo("at 10 move 1 1\n");
  EXPECT_EQ(run.status, 255) << run.errors;
}

// The demo's M opens its message box, which waits for the script's answer at 5000 ms. A
// close request before then ends the box on the spot and then the run, as it ends the run
// with no box open: the same status, no word but the box's own line, and nothing of the
// script after the close (the shot at 4000 ms) done.
struct CloseCase {
  const char* name;
  const char* script;
  const char* errors;
};

class HarnessClose : public Harness, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(HarnessClose, EndsTheRunWhetherOrNotABoxIsOpen) {
  std::ofstream(folder_ + "/script.txt") << GetParam().script << "at 400 close\nat 4000 shot late.png\nat 5000 answer ok\n";
  // The box lays itself out in the layer's fonts; under the sanitizers the font library's
  // kept caches are left unreported, so that standard error holds the run's own words.
  RunResult run = RunProgram("lockstep-demo", folder_,
                             {{"LOCKSTEP_DRIVER", "headless"},
                              {"LOCKSTEP_SCRIPT", "script.txt"},
                              {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                              {"LSAN_OPTIONS", "print_suppressions=0"}});
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.errors, GetParam().errors);
  RgbPicture picture;
  EXPECT_FALSE(ReadPng(folder_ + "/late.png", picture)) << "the run went on after the close";
}

INSTANTIATE_TEST_SUITE_P(
    Table, HarnessClose,
    ::testing::Values(CloseCase{"NoBoxOpen", "", ""},
                      // "メッセージ: 残りクリック回数がありません。\n移動できません。\n..."
                      CloseCase{"WhileTheMessageBoxWaits", "at 300 key 77\n",
                                "messagebox: \xe3\x83\xa1\xe3\x83\x83\xe3\x82\xbb\xe3\x83\xbc\xe3\x82\xb8: \xe6\xae"
                                "\x8b\xe3\x82\x8a\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe5\x9b\x9e\xe6"
                                "\x95\xb0\xe3\x81\x8c\xe3\x81\x82\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93"
                                "\xe3\x80\x82\\n\xe7\xa7\xbb\xe5\x8b\x95\xe3\x81\xa7\xe3\x81\x8d\xe3\x81\xbe\xe3\x81"
                                "\x9b\xe3\x82\x93\xe3\x80\x82\\n\xe3\x82\xaf\xe3\x83\xaa\xe3\x82\xa2\xe4\xb8\x8d\xe5"
                                "\x8f\xaf\xe8\x83\xbd\xe3\x81\xae\xe5\xa0\xb4\xe5\x90\x88\xe3\x81\xaf\xe5\x8f\xb3"
                                "\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x83\xe3\x82\xaf\xe3\x81\xa7\xe3\x82\x84\xe3\x82"
                                "\x8a\xe7\x9b\xb4\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3"
                                "\x81\x84\xe3\x80\x82\n"}),
    [](const ::testing::TestParamInfo<CloseCase>& tested) { return std::string(tested.param.name); });

TEST_F(Harness, AWindowFaultIsToldOnStandardError) {
  RunResult run = RunDemo("", "window");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "lockstep: CreateWindowExA: no window (fault 'window')\n");
}

TEST_F(Harness, TheRealDriverShowsThePageAndTakesScriptedInput) {
  // SDL's own off-screen video and dummy audio stand in for a display and a sound card.
  // Real time: the shot waits long enough for the move to be drawn even on a busy machine,
  // where start-up alone can take most of a second.
  std::ofstream(folder_ + "/script.txt") << "at 300 move 100 100\nat 2500 shot real.png\nat 2700 key 27\n";
  RunResult run = RunProgram("lockstep-demo", folder_,
                             {{"LOCKSTEP_DRIVER", "sdl"},
                              {"LOCKSTEP_SCRIPT", "script.txt"},
                              {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                              {"SDL_VIDEODRIVER", "offscreen"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              // LeakSanitizer's end-of-run scan trips over SDL's threads.
                              {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.status, 255) << run.errors;
  RgbPicture picture;
  ASSERT_TRUE(ReadPng(folder_ + "/real.png", picture));
  EXPECT_EQ(picture.At(100, 100), kWhite);
  EXPECT_EQ(picture.At(300, 300), kBlack);
}

TEST_F(Harness, WithoutADisplayTheRealDriverSaysSoInsteadOfRunningUnseen) {
  // A console with a graphics card is a display of its own (SDL's KMSDRM).
  if (std::ifstream("/dev/dri/card0")) GTEST_SKIP() << "this machine has a graphics card console";
  RunResult run = RunProgram("lockstep-demo", folder_,
                             {{"LOCKSTEP_DRIVER", "sdl"},
                              {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                              {"DISPLAY", ""},
                              {"WAYLAND_DISPLAY", ""},
                              {"SDL_VIDEODRIVER", ""},
                              {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("lockstep: CreateWindowExA: no display to show the game on"), std::string::npos)
      << run.errors;
}

}  // namespace
}  // namespace lockstep::testing
