// The harness at its edges: nothing a script does can keep a run from ending, and a
// setting or script that cannot be used stops the program before it starts.
#include <gtest/gtest.h>

#include <fstream>

#include "support/headless_platform.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

// Each test runs the demo as a separate program and judges it by its exit status, its standard
// error and the files it leaves. SetUp makes a temporary folder that holds the script, the Windows
// folder and the shots, and TearDown removes it. Run writes the script there, fills in the
// headless settings and starts the program. Tests that expect a refusal look for status 2 and, in
// some cases, for the absence of a shot the script would have taken.
class HarnessLimits : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder(); }
  void TearDown() override { RemoveFolder(folder_); }

  RunResult Run(const std::string& script, const std::map<std::string, std::string>& more = {}) {
    std::ofstream(folder_ + "/script.txt") << script;
    std::map<std::string, std::string> settings = {{"LOCKSTEP_DRIVER", "headless"},
                                                   {"LOCKSTEP_SCRIPT", "script.txt"},
                                                   {"LOCKSTEP_WINDIR", folder_ + "/Windows"}};
    // Applied last, so a test's value replaces the default of the same name: passing
    // LOCKSTEP_WINDIR drops folder_/Windows.
    for (const auto& [name, value] : more) settings[name] = value;
    return RunProgram("lockstep-demo", folder_, settings);
  }
  std::string folder_;
};

TEST_F(HarnessLimits, AHeldKeyNeverKeepsTheRunFromEnding) {
  // An exit status keeps only the low eight bits, so the program's -1 arrives as 255. No script
  // here releases its key.
  EXPECT_EQ(Run("at 100 keydown 65\nat 1000 close\n").status, 255);  // closed by the script
  EXPECT_EQ(Run("at 100 keydown 65\n").status, 255);                  // closed a minute later
  EXPECT_EQ(Run("at 100 keydown 65\nat 150 keydown 66\nat 2000 key 27\n").status, 255);  // Escape
}

TEST_F(HarnessLimits, AWindowsFolderThatCannotBeUsedStopsTheRun) {
  std::ofstream(folder_ + "/file") << "x";
  // A regular file, a path beneath a regular file, and a folder in procfs, where no files can be
  // created.
  for (const std::string& windir : {folder_ + "/file", folder_ + "/file/Windows", std::string("/proc/self")}) {
    RunResult run = Run("at 10 shot x.png\n", {{"LOCKSTEP_WINDIR", windir}});
    EXPECT_EQ(run.status, 2) << windir;
    // rfind from position 0 can match only at the start, so the reason after the path is left
    // open.
    EXPECT_EQ(run.errors.rfind("lockstep: LOCKSTEP_WINDIR: " + windir, 0), 0u) << run.errors;
    EXPECT_FALSE(std::ifstream(folder_ + "/x.png")) << "the run started";
  }
}

// The files a run writes besides its shots: one that cannot be written stops the run, with
// one line that names the setting, the file and why.
TEST_F(HarnessLimits, AnOutputFileThatCannotBeWrittenStopsTheRun) {
  struct Case {
    const char* setting;
    std::string path;
    const char* reason;
  };
  // Built inside the test because the paths need folder_, which is empty until SetUp has run.
  const Case cases[] = {
      {"LOCKSTEP_TRACE", folder_, "Is a directory"},
      {"LOCKSTEP_TRACE", folder_ + "/no/trace.txt", "No such file or directory"},
      {"LOCKSTEP_AUDIO_CAPTURE", folder_, "Is a directory"},
      {"LOCKSTEP_AUDIO_CAPTURE", folder_ + "/no/capture.wav", "No such file or directory"},
  };
  for (const Case& tested : cases) {
    RunResult run = Run("at 10 shot x.png\n", {{tested.setting, tested.path}});
    EXPECT_EQ(run.status, 2) << tested.setting << " " << tested.path;
    EXPECT_EQ(run.errors, std::string("lockstep: ") + tested.setting + ": " + tested.path + ": cannot be written (" +
                              tested.reason + ")\n");
    EXPECT_FALSE(std::ifstream(folder_ + "/x.png")) << "the run started";
  }
}

TEST_F(HarnessLimits, WithoutAHomeTheRunNamesTheSettingItNeeds) {
  // The empty value replaces Run's default folder, and the expected message counts it as not set.
  RunResult run = Run("at 10 close\n", {{"LOCKSTEP_WINDIR", ""}, {"HOME", ""}, {"XDG_CACHE_HOME", ""}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors,
            "lockstep: LOCKSTEP_WINDIR: not set, and neither XDG_CACHE_HOME nor HOME names a folder to keep it in\n");
}

TEST_F(HarnessLimits, AScriptThatIsNoFileOrRunsTooLongStopsTheRun) {
  // /dev/zero has no end, so reading it to the end would never finish.
  RunResult run = Run("", {{"LOCKSTEP_SCRIPT", "/dev/zero"}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "lockstep: LOCKSTEP_SCRIPT: /dev/zero: not a regular file\n");
  run = Run("", {{"LOCKSTEP_SCRIPT", folder_}});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "lockstep: LOCKSTEP_SCRIPT: " + folder_ + ": not a regular file\n");
  // Ten hours are 10 x 3600 x 1000 = 36000000 ms; the second line is 50 ms past that.
  run = Run("at 100 move 1 1\nat 36000050 close\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "lockstep: script.txt:2: time 36000050 is past the limit of 36000000 ms (10 hours)\n");
}

}  // namespace
}  // namespace lockstep::testing
