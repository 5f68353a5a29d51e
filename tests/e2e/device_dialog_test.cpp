// `lockstep --choose-display` as a player meets it, run headless: the display device
// dialog from Wemdor_DLL.dll beside the program, answered by the script, and the game
// started on the chosen driver; a cancelled dialog and a missing library end the run
// with their lines in Error.txt, which standard error tells as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/game_data.h"
#include "support/headless_platform.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

// The error log's texts, code page 932.
// "アプリケーションの初期化に失敗しました。"
const std::string kAppFailed =
    "\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93\x82\xcc\x8f\x89\x8a\xfa"
    "\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "ダイアログテンプレートの読み込みに失敗"
const std::string kTemplateFailed =
    "\x83\x5f\x83\x43\x83\x41\x83\x8d\x83\x4f\x83\x65\x83\x93\x83\x76\x83\x8c\x81\x5b\x83\x67"
    "\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73";
// The same as the debug output shows them on standard error, UTF-8.
const std::string kAppFailedTold =
    "\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3"
    "\xE3\x81\xAE\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97"
    "\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";
const std::string kTemplateFailedTold =
    "\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0\xE3\x83\x86\xE3\x83\xB3\xE3\x83\x97"
    "\xE3\x83\xAC\xE3\x83\xBC\xE3\x83\x88\xE3\x81\xAE\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF"
    "\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97";
// Standard error, UTF-8: the box "正確に選択して下さい" with the caption "エラー".
const std::string kChooseProperlyBox =
    "messagebox: \xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc: \xe6\xad\xa3\xe7\xa2\xba\xe3\x81\xab\xe9\x81\xb8"
    "\xe6\x8a\x9e\xe3\x81\x97\xe3\x81\xa6\xe4\xb8\x8b\xe3\x81\x95\xe3\x81\x84\n";
const std::string kDialogShown = "dialog: DEVICE_DIALOG1\n";
const std::string kDisplayTaken = "display: Headless Display\n";

constexpr char kLibrary[] = "Wemdor_DLL.dll";

// Each run has its own folder with a link to the program, its archive and, unless the
// test leaves it out, the resource library beside it.
class DisplayChoiceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    Place("lockstep");
    std::string error;
    ASSERT_TRUE(WriteGameArchive(Path("Data.dat"), DefaultGameData(), error)) << error;
  }
  // LOCKSTEP_KEEP_RUNS=1 keeps each run's folder to look at.
  void TearDown() override {
    if (std::getenv("LOCKSTEP_KEEP_RUNS") != nullptr) {
      std::printf("kept %s\n", folder_.c_str());
      return;
    }
    RemoveFolder(folder_);
  }

  void Place(const std::string& name) {
    const std::string built = std::string(LOCKSTEP_BIN_DIR) + "/" + name;
    ASSERT_TRUE(fs::exists(built)) << built << " is not built";
    std::error_code failed;
    fs::create_hard_link(built, Path(name), failed);
    if (failed) fs::copy_file(built, Path(name), failed);
    ASSERT_FALSE(failed) << failed.message();
  }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  RunResult Play(const std::string& script) {
    std::ofstream(Path("script.txt")) << script;
    return RunProgram(Path("lockstep"), folder_,
                      {{"LOCKSTEP_DRIVER", "headless"},
                       {"LOCKSTEP_SCRIPT", "script.txt"},
                       {"LOCKSTEP_WINDIR", folder_ + "/Windows"},
                       {"LOCKSTEP_FAULTS", ""}},
                      {"--choose-display"});
  }

  // The messages of the log the failed start-up left in the folder it was started in
  // (each record is a time-stamp line and a message line).
  std::vector<std::string> LoggedMessages() const {
    const std::string log = ReadBytes(Path("Error.txt"));
    std::vector<std::string> messages;
    size_t start = 0;
    bool stampLine = true;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = log.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!stampLine) messages.push_back(line);
      stampLine = !stampLine;
    }
    return messages;
  }

  std::string folder_;
};

bool Says(const RunResult& run, const std::string& line) { return run.errors.find(line) != std::string::npos; }

// The messages of the log's records as standard error tells them, one line each:
// "lockstep: [YYYY/MM/DD  hh:mm:ss] <message>".
std::vector<std::string> ToldMessages(const RunResult& run) {
  std::vector<std::string> messages;
  size_t start = 0;
  for (size_t end; (end = run.errors.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = run.errors.substr(start, end - start);
    if (line.rfind("lockstep: [", 0) == 0 && line.size() > 33 && line.compare(31, 2, "] ") == 0) {
      messages.push_back(line.substr(33));
    }
  }
  return messages;
}

// Past the title, a stage, then back to the title and out.
constexpr char kPlay[] =
    "at 300 shot title.png\nat 400 click\nat 1500 shot stage.png\nat 9000 key 27\nat 9500 key 27\n";

struct ChoiceCase {
  const char* name;
  int line;           // the dialog's line: 0 the primary driver, 1 the display's, 2 the empty one
  bool displayTaken;  // the display's own driver was made, rather than the primary
};

class DisplayChoice : public DisplayChoiceRun, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DisplayChoice, StartsTheGameOnTheChosenDriver) {
  Place(kLibrary);
  const ChoiceCase& c = GetParam();
  RunResult run = Play("at 0 answer line " + std::to_string(c.line) + "\n" + kPlay);
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_TRUE(Says(run, kDialogShown)) << run.errors;
  EXPECT_EQ(Says(run, kDisplayTaken), c.displayTaken) << run.errors;
  EXPECT_FALSE(Says(run, "messagebox: ")) << run.errors;
  EXPECT_TRUE(LoggedMessages().empty());

  RgbPicture title, stage;
  ASSERT_TRUE(ReadPng(Path("title.png"), title));
  EXPECT_EQ(title.At(10, 10), kTitleColour);
  ASSERT_TRUE(ReadPng(Path("stage.png"), stage));
  EXPECT_EQ(stage.At(32 * 15 + 16, 64 + 32 * 3 + 16), kItemColour) << "the stage is played";
}

INSTANTIATE_TEST_SUITE_P(Lines, DisplayChoice,
                         ::testing::Values(ChoiceCase{"ThePrimaryDriver", 0, false},
                                           ChoiceCase{"TheDisplaysOwnDriver", 1, true},
                                           // The line after the last driver: 16 zero bytes,
                                           // the primary driver.
                                           ChoiceCase{"TheEmptyLastLine", 2, false}),
                         CaseName());

struct FailedChoiceCase {
  const char* name;
  bool withLibrary;
  const char* answers;
  bool dialogShown;
  int boxes;  // "正確に選択して下さい" boxes
  std::vector<std::string> logged;
  std::vector<std::string> told;  // the same on standard error, for the player who started it
};

class FailedChoice : public DisplayChoiceRun, public ::testing::WithParamInterface<FailedChoiceCase> {};

// The start-up fails before any window: the log gains the dialog's line, if any, and Run's;
// the entry's closing steps run and the process ends with the game's own -1.
TEST_P(FailedChoice, EndsTheRunWithItsLinesInTheLog) {
  const FailedChoiceCase& c = GetParam();
  if (c.withLibrary) Place(kLibrary);
  RunResult run = Play(std::string(c.answers) + "at 300 shot title.png\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(Says(run, kDialogShown), c.dialogShown) << run.errors;
  size_t boxes = 0;
  for (size_t at = run.errors.find(kChooseProperlyBox); at != std::string::npos;
       at = run.errors.find(kChooseProperlyBox, at + 1)) {
    ++boxes;
  }
  EXPECT_EQ(boxes, static_cast<size_t>(c.boxes)) << run.errors;
  EXPECT_FALSE(Says(run, kDisplayTaken)) << run.errors;
  EXPECT_EQ(LoggedMessages(), c.logged);
  EXPECT_EQ(ToldMessages(run), c.told) << run.errors;
  EXPECT_FALSE(fs::exists(Path("title.png"))) << "the game did not start";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FailedChoice,
    ::testing::Values(
        FailedChoiceCase{"Cancelled", true, "at 0 answer cancel\n", true, 0, {kAppFailed}, {kAppFailedTold}},
        // OK with no line selected: the box, the dialog stays open, and with no further
        // answer it is cancelled.
        FailedChoiceCase{"OkWithoutASelection", true, "at 0 answer ok\n", true, 1, {kAppFailed}, {kAppFailedTold}},
        FailedChoiceCase{"WithoutTheLibrary", false, "at 0 answer line 1\n", false, 0,
                         {kTemplateFailed, kAppFailed}, {kTemplateFailedTold, kAppFailedTold}}),
    CaseName());

struct BadLibraryCase {
  const char* name;
  void (*place)(const std::string& path);  // what stands where Wemdor_DLL.dll should be
  const char* told;                         // the refusing call's line on standard error
};

class BadLibrary : public DisplayChoiceRun, public ::testing::WithParamInterface<BadLibraryCase> {};

// Whatever is wrong with the dialog's library, the player who started the game reads the
// refusing call's reason in one line of its own, beside the log's records, and the game
// ends as a failed start does.
TEST_P(BadLibrary, IsToldWithTheRefusingCallsReason) {
  const BadLibraryCase& c = GetParam();
  if (c.place) c.place(Path("Wemdor_DLL.dll"));
  RunResult run = Play("at 0 answer line 1\nat 300 shot title.png\n");
  EXPECT_EQ(run.status, 255) << run.errors;
  std::vector<std::string> own;  // the lines that are not the log's records
  size_t start = 0;
  for (size_t end; (end = run.errors.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = run.errors.substr(start, end - start);
    if (line.rfind("lockstep: [", 0) != 0) own.push_back(line);
  }
  ASSERT_EQ(own.size(), 1u) << run.errors;
  EXPECT_EQ(own[0].rfind(std::string("lockstep: ") + c.told, 0), 0u) << own[0];
  EXPECT_EQ(ToldMessages(run), (std::vector<std::string>{kTemplateFailedTold, kAppFailedTold}));
  EXPECT_FALSE(fs::exists(Path("title.png"))) << "the game did not start";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadLibrary,
    ::testing::Values(
        BadLibraryCase{"Missing", nullptr, "LoadLibraryA Wemdor_DLL.dll: not found in the program's folder "},
        BadLibraryCase{"AFolder", [](const std::string& path) { fs::create_directory(path); },
                       "LoadLibraryA Wemdor_DLL.dll: not a regular file"},
        BadLibraryCase{"NoWindowsLibrary", [](const std::string& path) { std::ofstream(path) << "MZ but nothing more"; },
                       "LoadLibraryA Wemdor_DLL.dll: not a resource library that can be read: "},
        BadLibraryCase{"WithoutTheDialog",
                       [](const std::string& path) {
                         fs::copy_file(std::string(LOCKSTEP_BIN_DIR) + "/test_library.dll", path);
                       },
                       "FindResourceA DEVICE_DIALOG1: Wemdor_DLL.dll holds no such resource of type #5"}),
    CaseName());

}  // namespace
}  // namespace lockstep::testing
