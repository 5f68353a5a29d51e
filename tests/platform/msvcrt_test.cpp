/*
 * Runs the C runtime's file calls on real files in the headless platform's folder. Plain streams
 * write each file under its exact name, then the calls under test open it by a differently spelled
 * Windows path.
 */
#include <windows.h>
#include <io.h>
#include <share.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_bytes.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using Msvcrt = testing::HeadlessPlatform;
using testing::ReadBytes;

// The runtime's open takes the program's Windows path texts, whatever their letter case,
// and opens regular files only.
TEST_F(Msvcrt, SharedOpenTakesWindowsNamesAndRegularFilesOnly) {
  ASSERT_TRUE(CreateDirectoryA(".\\Temp", nullptr));
  std::ofstream(PathIn("Temp/Stage01.mpd")) << "map";
  // Folder and file are both spelled in another letter case than they were made with, so matching
  // only the last part would not do.
  std::FILE* file = _fsopen(".\\temp\\STAGE01.mpd", "rb", _SH_DENYNO);
  ASSERT_NE(file, nullptr);
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 3, file), 3u);
  EXPECT_STREQ(bytes, "map");
  std::fclose(file);

  EXPECT_EQ(_fsopen(".\\Temp", "rb", _SH_DENYNO), nullptr) << "a folder is no file";
  EXPECT_EQ(_fsopen("Missing.dat", "rb", _SH_DENYNO), nullptr);
  // The x mode creates and never reuses, so the same call succeeds once and then fails.
  std::FILE* made = _fsopen("Temp\\New.txt", "wbx", _SH_DENYNO);
  ASSERT_NE(made, nullptr);
  std::fclose(made);
  EXPECT_EQ(_fsopen("Temp\\New.txt", "wbx", _SH_DENYNO), nullptr) << "x never takes over a file";
}

TEST_F(Msvcrt, ChangeSizeCutsAnOpenFileBack) {
  std::ofstream(PathIn("log.txt")) << "kept|cut away";
  std::FILE* file = _fsopen("LOG.TXT", "a", _SH_DENYNO);
  ASSERT_NE(file, nullptr);
  ASSERT_GE(_fileno(file), 0);
  // Append mode keeps the 13 bytes already there; the cut leaves the first 4, "kept".
  EXPECT_EQ(_chsize_s(_fileno(file), 4), 0);
  std::fclose(file);
  EXPECT_EQ(ReadBytes(PathIn("log.txt")), "kept");
  EXPECT_NE(_chsize_s(-1, 0), 0) << "no descriptor";
  EXPECT_EQ(_fileno(nullptr), -1);
}

}  // namespace
}  // namespace lockstep
