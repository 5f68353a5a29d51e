// One running copy to a Windows folder: a copy that finds the folder held by another takes
// the next free copy folder beside it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/folder_claim.h"
#include "support/headless_platform.h"

namespace lockstep::platform {
namespace {

class FolderClaim : public lockstep::testing::HeadlessPlatform {
 protected:
  void TearDown() override {
    ReleaseWindowsFolder();
    for (int fd : others_) ::close(fd);
    HeadlessPlatform::TearDown();
  }
  // Another running copy's hold on a folder, as that copy takes it.
  void HeldElsewhere(const std::string& folder) {
    std::string claimed, error;
    ASSERT_TRUE(ClaimWindowsFolder(folder, claimed, error)) << error;
    ASSERT_EQ(claimed, folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ReleaseWindowsFolder();
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    others_.push_back(fd);
  }
  std::vector<int> others_;
};

TEST_F(FolderClaim, AFreeFolderIsTakenAsItIs) {
  const std::string folder = PathIn("SharedWindows");
  std::string claimed, error;
  ASSERT_TRUE(ClaimWindowsFolder(folder, claimed, error)) << error;
  EXPECT_EQ(claimed, folder);
  EXPECT_EQ(::access((folder + "/Temp").c_str(), W_OK), 0);
}

TEST_F(FolderClaim, AHeldFolderSendsTheNextCopyToAFolderOfItsOwn) {
  const std::string folder = PathIn("SharedWindows");
  HeldElsewhere(folder);
  std::string claimed, error;
  ASSERT_TRUE(ClaimWindowsFolder(folder, claimed, error)) << error;
  EXPECT_EQ(claimed, folder + "/Copy2");
  EXPECT_EQ(::access((claimed + "/Temp").c_str(), W_OK), 0);
  // A third copy beside both.
  HeldElsewhere(folder + "/Copy2");
  ASSERT_TRUE(ClaimWindowsFolder(folder, claimed, error)) << error;
  EXPECT_EQ(claimed, folder + "/Copy3");
  // Once the first copy has ended, its folder is free again.
  ::close(others_.front());
  others_.erase(others_.begin());
  ASSERT_TRUE(ClaimWindowsFolder(folder, claimed, error)) << error;
  EXPECT_EQ(claimed, folder);
}

TEST_F(FolderClaim, WithEveryFolderHeldTheRunIsRefused) {
  const std::string folder = PathIn("SharedWindows");
  HeldElsewhere(folder);
  for (int copy = 2; copy <= 9; ++copy) HeldElsewhere(folder + "/Copy" + std::to_string(copy));
  std::string claimed = "unchanged", error;
  EXPECT_FALSE(ClaimWindowsFolder(folder, claimed, error));
  EXPECT_EQ(claimed, "unchanged");
  EXPECT_EQ(error, "LOCKSTEP_WINDIR: " + folder + ": 9 copies of the game already use it");
}

}  // namespace
}  // namespace lockstep::platform
