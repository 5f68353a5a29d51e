#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "platform/core/script.h"
#include "support/headless_platform.h"

namespace lockstep::platform {
namespace {

using Kind = ScriptCommand::Kind;

std::vector<ScriptCommand> Parse(const std::string& text) {
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_TRUE(ParseScript(text, "s.txt", "/start", commands, error)) << error;
  return commands;
}

TEST(ScriptParse, ExpandsPressesAndKeepsTimeOrder) {
  auto commands = Parse(
      "# a comment line\n"
      "\n"
      "at 100 click   # pressed at 100, released at 150\n"
      "at 120 move 5 6\n"
      "at 200 key 27\n"
      "at 300 rclick\n"
      "at 400 shot out/a b.png\n"
      "at 500 shot /abs.png\n"
      "at 600 answer line 3\n"
      "at 700 close\n");
  ASSERT_EQ(commands.size(), 11u);
  EXPECT_EQ(commands[0].kind, Kind::ButtonDown);
  EXPECT_EQ(commands[0].timeMs, 100u);
  EXPECT_EQ(commands[1].kind, Kind::Move);
  EXPECT_EQ(commands[1].x, 5);
  EXPECT_EQ(commands[1].y, 6);
  EXPECT_EQ(commands[2].kind, Kind::ButtonUp);
  EXPECT_EQ(commands[2].timeMs, 150u);
  EXPECT_FALSE(commands[2].rightButton);
  EXPECT_EQ(commands[3].kind, Kind::KeyDown);
  EXPECT_EQ(commands[3].virtualKey, 27u);
  EXPECT_EQ(commands[4].kind, Kind::KeyUp);
  EXPECT_EQ(commands[4].timeMs, 250u);
  EXPECT_TRUE(commands[5].rightButton);
  EXPECT_EQ(commands[7].file, "/start/out/a b.png");
  EXPECT_EQ(commands[8].file, "/abs.png");
  EXPECT_EQ(commands[9].answer, ScriptCommand::Answer::Line);
  EXPECT_EQ(commands[9].line, 3);
  EXPECT_EQ(commands[10].kind, Kind::Close);
}

TEST(ScriptParse, ReadsTheHeapSample) {
  auto commands = Parse("at 100 heap\nat 100 heap   # twice at one time\n");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].kind, Kind::Heap);
  EXPECT_EQ(commands[0].timeMs, 100u);
  std::vector<ScriptCommand> refused;
  std::string error;
  EXPECT_FALSE(ParseScript("at 5 heap now\n", "s.txt", "/start", refused, error));
  EXPECT_EQ(error, "s.txt:1: 'heap' takes 0 argument(s)");
}

TEST(ScriptParse, RefusesMalformedLinesNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;  // the start of the error
  };
  const Case cases[] = {
      {"at 10 jump\n", "s.txt:1: unknown command 'jump'"},
      {"\n\nmove 1 2\n", "s.txt:3: a command starts with 'at <ms>'"},
      {"at -5 close\n", "s.txt:1: '-5' is not a time"},
      {"at 1x close\n", "s.txt:1: '1x' is not a time"},
      {"at 10 move 1\n", "s.txt:1: 'move' takes 2 argument(s)"},
      {"at 10 move 1 70000\n", "s.txt:1: move needs two pixel coordinates"},
      {"at 10 down middle\n", "s.txt:1: the button is 'left' or 'right'"},
      {"at 10 key 0\n", "s.txt:1: '0' is not a virtual-key code"},
      {"at 10 key 300\n", "s.txt:1: '300' is not a virtual-key code"},
      {"at 10 shot\n", "s.txt:1: shot needs a file name"},
      {"at 10 answer maybe\n", "s.txt:1: answer is 'ok', 'cancel' or 'line N'"},
      {"at 10 close now\n", "s.txt:1: 'close' takes 0 argument(s)"},
      {"at 20 close\nat 10 close\n", "s.txt:2: time 10 comes before the line above (20)"},
      {"at 10 close\nat 36000001 close\n", "s.txt:2: time 36000001 is past the limit of 36000000 ms"},
      {"at 99999999999999999999 close\n", "s.txt:1: time 99999999999999999999 is past the limit"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_FALSE(ParseScript(c.text, "s.txt", "/start", commands, error)) << c.text;
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error;
  }
}

TEST(ScriptParse, TakesTimesUpToTenHours) {
  auto commands = Parse("at 36000000 close\n");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].timeMs, kScriptTimeLimitMs);
}

TEST(ScriptFile, ReadsARegularFileAndRefusesAnythingElse) {
  std::string folder = testing::MakeTempFolder();
  std::ofstream(folder + "/script.txt") << "at 10 close\n";
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0644), 0);
  std::string text, error;
  ASSERT_TRUE(ReadScriptFile(folder + "/script.txt", text, error)) << error;
  EXPECT_EQ(text, "at 10 close\n");
  const std::pair<std::string, const char*> refused[] = {
      {folder, "not a regular file"},
      {"/dev/zero", "not a regular file"},  // would read without end
      {folder + "/pipe", "not a regular file"},  // would wait for a writer
      {folder + "/missing.txt", "cannot be read (No such file or directory)"},
  };
  for (const auto& [path, reason] : refused) {
    EXPECT_FALSE(ReadScriptFile(path, text, error)) << path;
    EXPECT_EQ(error, "LOCKSTEP_SCRIPT: " + path + ": " + reason);
  }
  testing::RemoveFolder(folder);
}

}  // namespace
}  // namespace lockstep::platform
