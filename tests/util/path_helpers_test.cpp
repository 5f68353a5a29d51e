#include "util/path_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "support/headless_platform.h"
#include "util/support/archive_bytes.h"

namespace lockstep {
namespace {

using testing::WriteBytes;

class PathHelpersTest : public testing::HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    ASSERT_TRUE(WriteBytes(PathIn("Data.dat"), "12345"));
    ASSERT_TRUE(WriteBytes(PathIn("empty.bin"), ""));
    ASSERT_TRUE(WriteBytes(PathIn("a.b.c"), "x"));
    ASSERT_TRUE(WriteBytes(PathIn("noext"), "x"));
    ASSERT_EQ(::mkdir(PathIn("Folder.d").c_str(), 0755), 0);
    ASSERT_TRUE(WriteBytes(PathIn("Folder.d/in.txt"), "x"));
  }
};

TEST_F(PathHelpersTest, FileExistsAndFileSize) {
  struct Case {
    const char* path;
    int exists;
    long size;
  };
  const Case cases[] = {
      {".\\Data.dat", 1, 5}, {"DATA.DAT", 1, 5},  // found whatever the letter case, as on Windows
      {"empty.bin", 1, 0},   {"missing.bin", 0, -1},
      {"Folder.d", 0, -1},   // a folder is not a file
      {"", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExists(c.path), c.exists);
    EXPECT_EQ(FileSize(c.path), c.size);
  }
  EXPECT_EQ(FileExists(nullptr), 0);
  EXPECT_EQ(FileSize(nullptr), -1);
}

TEST_F(PathHelpersTest, FileNamePartAndBaseName) {
  struct Case {
    const char* path;
    int found;
    const char* namePart;
    const char* baseName;
  };
  const Case cases[] = {
      {".\\Data.dat", 1, "Data.dat", "Data"},
      {"Data.dat", 1, "Data.dat", "Data"},
      {".\\Folder.d\\in.txt", 1, "in.txt", "in"},
      {"a.b.c", 1, "a.b.c", "a"},
      {"noext", 1, "noext", "noext"},
      {".\\missing.dat", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char out[PATH_TEXT_SIZE];
    std::memset(out, 'z', sizeof(out));
    EXPECT_EQ(FileNamePart(out, c.path), c.found);
    EXPECT_STREQ(out, c.namePart);
    std::unique_ptr<char[]> base(BaseNameWithoutExtension(c.path));
    EXPECT_STREQ(base.get(), c.baseName);
    EXPECT_EQ(base[PATH_TEXT_SIZE - 1], '\0');
  }
}

TEST_F(PathHelpersTest, SetExeDirectoryCurrentGoesToTheProgramsFolder) {
  char program[PATH_MAX] = {};
  ASSERT_GT(::readlink("/proc/self/exe", program, sizeof(program) - 1), 0);
  std::string folder(program);
  folder.erase(folder.rfind('/'));
  if (folder.size() >= PATH_TEXT_SIZE) GTEST_SKIP() << "the build folder's path is too long for a path text";

  EXPECT_EQ(SetExeDirectoryCurrent(), 1);
  char now[PATH_MAX];
  ASSERT_NE(::getcwd(now, sizeof(now)), nullptr);
  EXPECT_EQ(std::string(now), folder);
}

}  // namespace
}  // namespace lockstep
