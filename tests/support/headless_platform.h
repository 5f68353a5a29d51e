// A test fixture that runs the platform layer headless in a fresh temporary folder,
// which is also the current directory (so ".\Error.txt" lands there), and shuts it down
// afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/settings.h"

namespace lockstep::testing {

struct HeadlessOptions {
  uint32_t faults = 0;           // lockstep::platform::Fault bits
  std::string script;            // input script text; empty for none
  uint32_t clockStart = 60000;   // timeGetTime at start
  bool captureAudio = false;     // capture to <folder>/capture.wav
  bool trace = false;            // the run's trace to <folder>/trace.txt
};

inline HeadlessOptions WithScript(const std::string& script) {
  HeadlessOptions options;
  options.script = script;
  return options;
}
inline HeadlessOptions WithFaults(uint32_t faults) {
  HeadlessOptions options;
  options.faults = faults;
  return options;
}

class HeadlessPlatform : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Restarts the platform with other options (the folder stays).
  void Restart(const HeadlessOptions& options);

  const std::string& Folder() const { return folder_; }
  std::string PathIn(const std::string& name) const { return folder_ + "/" + name; }
  std::string CapturePath() const { return PathIn("capture.wav"); }
  // The bytes of a file in the folder ("" when missing).
  std::string ReadFile(const std::string& name) const;
  std::string ErrorLog() const { return ReadFile("Error.txt"); }

  HeadlessOptions options_;

 private:
  std::string folder_;
  std::string previousFolder_;
};

// Makes and removes a fresh temporary folder.
std::string MakeTempFolder();
void RemoveFolder(const std::string& path);

}  // namespace lockstep::testing
