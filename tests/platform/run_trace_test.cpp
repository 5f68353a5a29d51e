// The run's trace (LOCKSTEP_TRACE): a line for each file the program opens, with the time
// as script times count it, nothing for a file that does not open, and a trace or audio
// capture file that cannot be written refused before the run starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/hostpath.h"
#include "platform/core/runtime.h"
#include "platform/core/trace.h"
#include "support/headless_platform.h"

namespace lockstep::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class RunTrace : public HeadlessPlatform {
 protected:
  void SetUp() override {
    options_.trace = true;
    HeadlessPlatform::SetUp();
  }
};

TEST_F(RunTrace, NamesEachFileOpenedAsTheProgramNamedIt) {
  std::ofstream(PathIn("Stage03.mpd")) << "map";
  std::FILE* first = platform::HostOpen(".\\stage03.MPD", "rb");
  ASSERT_NE(first, nullptr);
  std::fclose(first);
  EXPECT_EQ(platform::HostOpen("Missing.dat", "rb"), nullptr);
  Sleep(1500);
  std::FILE* second = platform::HostOpen("Stage03.mpd", "rb");
  ASSERT_NE(second, nullptr);
  std::fclose(second);

  const std::vector<std::string> lines = Lines(ReadFile("trace.txt"));  // flushed line by line
  ASSERT_EQ(lines.size(), 2u) << ReadFile("trace.txt");
  long long before = -1;
  long long after = -1;
  char name[64] = {};
  ASSERT_EQ(std::sscanf(lines[0].c_str(), "%lld open %63s", &before, name), 2) << lines[0];
  EXPECT_STREQ(name, ".\\stage03.MPD");
  ASSERT_EQ(std::sscanf(lines[1].c_str(), "%lld open %63s", &after, name), 2) << lines[1];
  EXPECT_STREQ(name, "Stage03.mpd");
  EXPECT_GE(after - before, 1500) << "the virtual clock moved on by the Sleep";
}

// The trace and the audio capture alike: a file that cannot be written stops the start,
// with the setting, the path and the reason, and leaves nothing running or open.
TEST(RunTraceSetting, AnOutputFileThatCannotBeWrittenStopsTheStart) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  struct Case {
    const char* setting;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"LOCKSTEP_TRACE", folder, "Is a directory"},
      {"LOCKSTEP_TRACE", folder + "/no/trace.txt", "No such file or directory"},
      {"LOCKSTEP_AUDIO_CAPTURE", folder, "Is a directory"},
      {"LOCKSTEP_AUDIO_CAPTURE", folder + "/no/capture.wav", "No such file or directory"},
  };
  for (const Case& tested : cases) {
    platform::Settings settings;
    settings.driver = "headless";
    settings.windowsDir = folder + "/Windows";
    (std::string(tested.setting) == "LOCKSTEP_TRACE" ? settings.tracePath : settings.audioCapture) = tested.path;
    std::string error;
    EXPECT_FALSE(platform::Startup(settings, error)) << tested.setting;
    EXPECT_FALSE(platform::IsStarted()) << "nothing is left running";
    EXPECT_EQ(error, std::string(tested.setting) + ": " + tested.path + ": cannot be written (" + tested.reason + ")");
    platform::Shutdown();
  }
  // A trace opened before a capture that fails is closed again, not left taking lines.
  platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = folder + "/Windows";
  settings.tracePath = folder + "/trace.txt";
  settings.audioCapture = folder;
  std::string error;
  EXPECT_FALSE(platform::Startup(settings, error));
  platform::TraceEvent("open", "Stage01.mpd");
  std::ifstream trace(folder + "/trace.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << trace.rdbuf();
  EXPECT_EQ(bytes.str(), "");
  RemoveFolder(folder);
}

}  // namespace
}  // namespace lockstep::testing
