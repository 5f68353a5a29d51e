// The command line as the entry hands it over: what goes on to WinMain, what is printed
// and with which status the run ends at once.
#include "game/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

struct ArgumentsCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;                // -1: the game goes on
  const char* commandLine;   // what WinMain gets when it does
  const char* output;        // the start of standard output
  const char* errors;        // a part of standard error
};

class CommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLine, GoesOnOrEndsAsAsked) {
  const ArgumentsCase& tested = GetParam();
  std::vector<std::string> words = {"lockstep"};
  words.insert(words.end(), tested.arguments.begin(), tested.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  char commandLine[64];
  std::memset(commandLine, 'x', sizeof(commandLine));
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = ProgramArguments(static_cast<int>(words.size()), argv.data(), commandLine, sizeof(commandLine));
  std::string output = ::testing::internal::GetCapturedStdout();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, tested.status);
  if (status == -1) {
    EXPECT_STREQ(commandLine, tested.commandLine);
  }
  EXPECT_EQ(output.rfind(tested.output, 0), 0u) << output;
  if (tested.errors[0] == '\0') {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_NE(errors.find(tested.errors), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(ArgumentsCase{"None", {}, -1, "", "", ""},
                      ArgumentsCase{"DisplayChoice", {"--choose-display"}, -1, "--choose-display", "", ""},
                      ArgumentsCase{"Help", {"--help"}, 0, "", "Usage: lockstep", ""},
                      ArgumentsCase{"ShortHelp", {"-h"}, 0, "", "Usage: lockstep", ""},
                      ArgumentsCase{"ShortHelpAfterDisplayChoice", {"--choose-display", "-h"}, 0, "", "Usage", ""},
                      ArgumentsCase{"Version", {"--version"}, 0, "", "lockstep 1.", ""},
                      ArgumentsCase{"HelpBeforeVersion", {"--help", "--version"}, 0, "", "Usage", ""},
                      ArgumentsCase{"Unknown", {"--windowed"}, 2, "", "", "unknown argument '--windowed'"},
                      ArgumentsCase{"UnknownAfterHelp", {"--help", "-v"}, 2, "", "", "'-v'"},
                      ArgumentsCase{"Empty", {""}, 2, "", "", "unknown argument ''"},
                      ArgumentsCase{"CaseMatters", {"--HELP"}, 2, "", "", "'--HELP'"},
                      ArgumentsCase{"ShortHelpCaseMatters", {"-H"}, 2, "", "", "'-H'"},
                      ArgumentsCase{"NoOtherShortForm", {"-v"}, 2, "", "", "'-v'"}),
    lockstep::testing::CaseName());

// The settings a player may want, as the README's table of them names them.
std::vector<std::string> ReadmeSettings() {
  std::ifstream readme(LOCKSTEP_README);
  std::vector<std::string> names;
  bool inSection = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## Settings a player may want";
    if (inSection && line.rfind("| `LOCKSTEP_", 0) == 0) names.push_back(line.substr(3, line.find('`', 3) - 3));
  }
  return names;
}

TEST(CommandLineHelp, FitsOneScreenAndNamesEverySettingTheReadmeLists) {
  std::string help = HelpText();
  std::istringstream lines(help);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_LE(count, 24);
  std::vector<std::string> settings = ReadmeSettings();
  ASSERT_FALSE(settings.empty()) << "no settings table in " << LOCKSTEP_README;
  for (const std::string& setting : settings) {
    EXPECT_NE(help.find("  " + setting + "="), std::string::npos) << setting;
  }
  // The display device dialog is offered.
  EXPECT_NE(help.find("--choose-display"), std::string::npos);
}

}  // namespace
