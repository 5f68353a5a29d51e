// A test of the built program, each in a run folder of its own with its own link to the
// program, since the game looks for Data.dat beside its own file. LOCKSTEP_KEEP_RUNS=1
// keeps each run's folder (data, script, shots, capture) to look at.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/headless_platform.h"
#include "support/run_program.h"

namespace lockstep::testing {

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    std::string why;
    ASSERT_TRUE(PlaceProgramIn(folder_, "lockstep", why)) << why;
  }
  void TearDown() override { KeepOrRemoveRunFolder(folder_); }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

}  // namespace lockstep::testing
