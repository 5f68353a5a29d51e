#include "support/headless_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/runtime.h"

namespace lockstep::testing {

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lockstep-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
}

void RemoveFolder(const std::string& path) {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

void HeadlessPlatform::SetUp() {
  char cwd[4096];
  previousFolder_ = ::getcwd(cwd, sizeof(cwd)) ? cwd : "/";
  folder_ = MakeTempFolder();
  ASSERT_FALSE(folder_.empty());
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  Restart(options_);
}

void HeadlessPlatform::Restart(const HeadlessOptions& options) {
  platform::Shutdown();
  ASSERT_EQ(::chdir(folder_.c_str()), 0);
  options_ = options;
  platform::Settings settings;
  settings.driver = "headless";
  settings.windowsDir = folder_ + "/Windows";
  settings.faults = options.faults;
  settings.clockStart = options.clockStart;
  if (options.captureAudio) settings.audioCapture = CapturePath();
  if (options.trace) settings.tracePath = PathIn("trace.txt");
  if (!options.script.empty()) {
    settings.scriptPath = PathIn("script.txt");
    std::ofstream(settings.scriptPath) << options.script;
  }
  std::string error;
  ASSERT_TRUE(platform::Startup(settings, error)) << error;
}

void HeadlessPlatform::TearDown() {
  platform::Shutdown();
  if (::chdir(previousFolder_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previousFolder_;
  RemoveFolder(folder_);
}

std::string HeadlessPlatform::ReadFile(const std::string& name) const {
  std::ifstream file(PathIn(name), std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace lockstep::testing
