// The run's trace (LOCKSTEP_TRACE): a line for each file the program opens, with the time
// as script times count it, nothing for a file that does not open, and a trace file that
// cannot be written refused before the run starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/hostpath.h"
#include "platform/core/runtime.h"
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

TEST(RunTraceSetting, ATraceThatCannotBeWrittenStopsTheStart) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = folder + "/Windows";
  settings.tracePath = folder;  // a folder is no trace file
  std::string error;
  EXPECT_FALSE(platform::Startup(settings, error));
  EXPECT_FALSE(platform::IsStarted()) << "nothing is left running";
  EXPECT_EQ(error.rfind("LOCKSTEP_TRACE: " + folder + ": cannot be written", 0), 0u) << error;
  platform::Shutdown();
  RemoveFolder(folder);
}

}  // namespace
}  // namespace lockstep::testing
