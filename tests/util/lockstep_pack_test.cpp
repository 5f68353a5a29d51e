// lockstep-pack, run as its users run it: the exit status and what it says.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "support/headless_platform.h"
#include "util/support/archive_bytes.h"

extern char** environ;

namespace lockstep {
namespace {

using testing::ArchiveOf;
using testing::FilesUnder;
using testing::ReadBytes;
using testing::WriteBytes;

// Every program of the build sits in one folder.
std::string ToolPath() {
  char self[PATH_MAX] = {};
  if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return {};
  std::string path(self);
  return path.substr(0, path.rfind('/') + 1) + "lockstep-pack";
}

class LockstepPackTest : public testing::HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    ASSERT_EQ(::access(ToolPath().c_str(), X_OK), 0) << ToolPath() << " is missing: build lockstep-pack";
  }

  // Runs the tool in the test folder; its standard output and error land in out and err.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ToolPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, PathIn("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, PathIn("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    out = ReadBytes(PathIn("out.txt"));
    err = ReadBytes(PathIn("err.txt"));
    std::remove(PathIn("out.txt").c_str());
    std::remove(PathIn("err.txt").c_str());
    return WEXITSTATUS(status);
  }

  std::string out;
  std::string err;
};

TEST_F(LockstepPackTest, CreateListAndExtract) {
  ASSERT_EQ(::mkdir(PathIn("in").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(PathIn("in/Image.bmp"), "BM picture"));
  ASSERT_TRUE(WriteBytes(PathIn("in/empty.dat"), ""));
  ASSERT_EQ(Run({"create", "Data.dat", "in/Image.bmp", "in/empty.dat"}), 0) << err;
  EXPECT_EQ(ReadBytes(PathIn("Data.dat")), ArchiveOf({{"Image.bmp", "BM picture"}, {"empty.dat", ""}}));

  ASSERT_EQ(Run({"list", "Data.dat"}), 0) << err;
  EXPECT_EQ(out, "          10  Image.bmp\n           0  empty.dat\n");

  ASSERT_EQ(Run({"extract", "Data.dat", "Out"}), 0) << err;
  EXPECT_EQ(FilesUnder(PathIn("Out")), (std::vector<std::string>{"Image.bmp", "empty.dat"}));
  EXPECT_EQ(ReadBytes(PathIn("Out/Image.bmp")), "BM picture");
}

// 0 done, 1 archive refused or not made, 2 wrong arguments, 3 entries refused.
TEST_F(LockstepPackTest, ExitStatuses) {
  ASSERT_EQ(::mkdir(PathIn("x").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(PathIn("y").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(PathIn("x/Image.bmp"), "1"));
  ASSERT_TRUE(WriteBytes(PathIn("y/image.bmp"), "2"));
  ASSERT_TRUE(WriteBytes(PathIn("a:b"), "3"));
  ASSERT_TRUE(WriteBytes(PathIn("Bad.dat"), "QMV VolumeFile v.0.2" "0000"));
  ASSERT_TRUE(WriteBytes(PathIn("Unsafe.dat"), ArchiveOf({{"good.txt", "g"}, {"..\\evil", "evil"}})));
  std::vector<std::string> tooMany = {"create", "Many.dat"};
  for (int i = 0; i < 257; ++i) {
    tooMany.push_back(testing::NumberedName("f", i));
    ASSERT_TRUE(WriteBytes(PathIn(tooMany.back()), ""));
  }

  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string saysOnError;
  };
  const Case cases[] = {
      {"no arguments", {}, 2, "usage"},
      {"unknown command", {"pack", "Data.dat"}, 2, "usage"},
      {"extract without a folder", {"extract", "Unsafe.dat"}, 2, "usage"},
      {"257 files", tooMany, 1, "257"},
      {"a name with a colon", {"create", "New.dat", "a:b"}, 1, "a:b"},
      {"names apart only by case", {"create", "New.dat", "x/Image.bmp", "y/image.bmp"}, 1, "image.bmp"},
      {"a missing file", {"create", "New.dat", "missing.bin"}, 1, "missing.bin"},
      {"list a bad header", {"list", "Bad.dat"}, 1, "bad header"},
      {"extract a bad header", {"extract", "Bad.dat", "Out"}, 1, "bad header"},
      {"list a missing archive", {"list", "Missing.dat"}, 1, "cannot be opened"},
      {"list an unsafe entry", {"list", "Unsafe.dat"}, 3, "\"..\\evil\""},
      {"extract an unsafe entry", {"extract", "Unsafe.dat", "Safe"}, 3, "\"..\\evil\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_NE(err.find(c.saysOnError), std::string::npos) << err;
  }
  EXPECT_EQ(ReadBytes(PathIn("Many.dat")), "<missing>");
  EXPECT_EQ(ReadBytes(PathIn("New.dat")), "<missing>");
  EXPECT_EQ(FilesUnder(PathIn("Safe")), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(ReadBytes(PathIn("evil")), "<missing>");
}

}  // namespace
}  // namespace lockstep
