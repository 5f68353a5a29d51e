// lockstep-pack, run as its users run it: the exit status and what it says.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "support/headless_platform.h"
#include "util/support/archive_bytes.h"

// posix_spawn takes the environment explicitly; passing this one gives the tool the same
// environment as the test.
extern char** environ;

namespace lockstep {
namespace {

using testing::ArchiveFile;
using testing::ArchiveOf;
using testing::ArchiveStart;
using testing::EntryHeader;
using testing::FilesUnder;
using testing::ReadBytes;
using testing::WriteBytes;

// Every program of the build sits in one folder.
std::string ToolPath() {
  // readlink writes no terminating zero. The zeroed array and the size reduced by one guarantee
  // that one follows the path.
  char self[PATH_MAX] = {};
  if (::readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return {};
  std::string path(self);
  // Keeps the path up to and including its last slash: "/build/bin/tests" gives
  // "/build/bin/lockstep-pack".
  return path.substr(0, path.rfind('/') + 1) + "lockstep-pack";
}

// Runs the real program as a child process and keeps what the latest run printed. The tests pass
// relative names to the tool and use PathIn to look at the same files from outside.
class LockstepPackTest : public testing::HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    // A failed assertion here skips the test body, so a tool that was not built gives this message
    // instead of a string of puzzling exit statuses.
    ASSERT_EQ(::access(ToolPath().c_str(), X_OK), 0) << ToolPath() << " is missing: build lockstep-pack";
  }

  // Runs the tool in the test folder; its standard output and error land in out and err.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {ToolPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must be complete before this loop and stay
    // unchanged until the spawn; growing it could move the strings. The list has to end with a
    // null pointer.
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens both files as its descriptors 1 and 2 before the tool starts, so the test's
    // own output is not redirected. Truncating keeps text of an earlier run out.
    posix_spawn_file_actions_addopen(&actions, 1, PathIn("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, PathIn("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: there is a child to wait for only if the spawn succeeded. A tool killed
    // by a signal also gives -1, which no exit status can equal; out and err then still hold the
    // text of the run before.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    out = ReadBytes(PathIn("out.txt"));
    err = ReadBytes(PathIn("err.txt"));
    // Removed at once, so that tests listing the whole folder see what the tool left there and not
    // these captures.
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
  // The whole archive is compared byte for byte. The entries carry the bare file names, without
  // the "in/" of the arguments.
  EXPECT_EQ(ReadBytes(PathIn("Data.dat")), ArchiveOf({{"Image.bmp", "BM picture"}, {"empty.dat", ""}}));

  ASSERT_EQ(Run({"list", "Data.dat"}), 0) << err;
  // Sizes are right-aligned in a column of 12, followed by two spaces and the name, in archive
  // order.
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
  // One good name beside one that climbs out of the folder: the tool has to go on past the
  // refusal, which makes the status 3 and not 1.
  ASSERT_TRUE(WriteBytes(PathIn("Unsafe.dat"), ArchiveOf({{"good.txt", "g"}, {"..\\evil", "evil"}})));
  std::vector<std::string> tooMany = {"create", "Many.dat"};
  for (int i = 0; i < 257; ++i) {
    tooMany.push_back(testing::NumberedName("f", i));
    // The files really exist, so the refusal must come from their number and not from a missing
    // file.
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
      {"a folder as a file", {"create", "New.dat", "x"}, 1, "x: not a file"},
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
  // ReadBytes gives "<missing>" for a file that is not there: a refused create leaves no archive
  // behind, not even an empty one.
  EXPECT_EQ(ReadBytes(PathIn("Many.dat")), "<missing>");
  EXPECT_EQ(ReadBytes(PathIn("New.dat")), "<missing>");
  EXPECT_EQ(FilesUnder(PathIn("Safe")), std::vector<std::string>{"good.txt"});
  // With the backslash taken as a separator, "..\evil" unpacked into Safe would land here, one
  // level up.
  EXPECT_EQ(ReadBytes(PathIn("evil")), "<missing>");
}

TEST_F(LockstepPackTest, HelpGoesToStandardOutputWithTheExitStatuses) {
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    EXPECT_EQ(Run({flag}), 0);
    EXPECT_EQ(err, "");
    // rfind with position 0 can match at the start only, so this tests that the output begins with
    // the text.
    EXPECT_EQ(out.rfind("usage: lockstep-pack create", 0), 0u) << out;
    for (const char* status : {"0  done", "1  the archive is refused", "2  wrong arguments", "3  some entries"}) {
      EXPECT_NE(out.find(status), std::string::npos) << status;
    }
  }
  EXPECT_EQ(Run({"--version"}), 2);  // anything else is still wrong arguments, on standard error
  EXPECT_EQ(out, "");
  EXPECT_EQ(err.rfind("usage:", 0), 0u) << err;
}

TEST_F(LockstepPackTest, ArgumentsAreHostPathsTakenAsTheyStand) {
  ASSERT_TRUE(WriteBytes(PathIn("f"), "data"));
  // Its name differs from the later Data.dat by case alone. A tool that matched names without
  // regard to case would overwrite this file instead of making a second one.
  ASSERT_TRUE(WriteBytes(PathIn("data.dat"), "other"));
  // Read before and compared after the runs, so the check holds whether or not the machine has
  // such a file. It is where "C:zz.dat" would land if the drive letter stood for the root.
  std::string rootFile = ReadBytes("/zz.dat");
  // No drive letter, no backslash as a separator, no letter-case matching.
  ASSERT_EQ(Run({"create", "C:zz.dat", "f"}), 0) << err;
  ASSERT_EQ(Run({"create", "a\\b.dat", "f"}), 0) << err;
  ASSERT_EQ(Run({"create", "Data.dat", "f"}), 0) << err;
  EXPECT_EQ(ReadBytes(PathIn("C:zz.dat")), ArchiveOf({{"f", "data"}}));
  EXPECT_EQ(ReadBytes(PathIn("a\\b.dat")), ArchiveOf({{"f", "data"}}));
  EXPECT_EQ(ReadBytes(PathIn("Data.dat")), ArchiveOf({{"f", "data"}}));
  EXPECT_EQ(ReadBytes(PathIn("data.dat")), "other");
  EXPECT_EQ(ReadBytes("/zz.dat"), rootFile);
  EXPECT_EQ(Run({"list", "C:zz.dat"}), 0) << err;
  EXPECT_EQ(out, "           4  f\n");
  ASSERT_EQ(Run({"extract", "a\\b.dat", "C:out"}), 0) << err;
  EXPECT_EQ(ReadBytes(PathIn("C:out/f")), "data");
}

TEST_F(LockstepPackTest, ListShowsControlCharactersEscaped) {
  // Sent raw, the first name would change the colour of a terminal. Such names are listed with
  // status 0: the byte 0x1b comes out as the four characters \x1b, the tab as \x09.
  ASSERT_TRUE(WriteBytes(PathIn("Odd.dat"), ArchiveOf({{"red\x1b[31m.txt", "r"}, {"tab\there", "t"}})));
  ASSERT_EQ(Run({"list", "Odd.dat"}), 0) << err;
  EXPECT_EQ(out, "           1  red\\x1b[31m.txt\n           1  tab\\x09here\n");
}

TEST_F(LockstepPackTest, ARefusedNameSaysWhy) {
  // Five entries of one byte each, the first four with refused names. The sizes of refused entries
  // still count, so the data of "ok" is the fifth byte, "e". A name of 80 characters leaves no
  // room for its closing zero.
  std::string header = ArchiveStart("0005") + EntryHeader("", 1) + EntryHeader(std::string(80, 'n'), 1) +
                       EntryHeader("..", 1) + EntryHeader("sub/x", 1) + EntryHeader("ok", 1);
  ASSERT_TRUE(WriteBytes(PathIn("Names.dat"), header + "abcde"));
  for (const char* command : {"list", "extract"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, "Names.dat"};
    // list takes the archive alone, while extract without a folder would end with status 2 before
    // reading any entry.
    if (std::string(command) == "extract") args.push_back("Out");
    EXPECT_EQ(Run(args), 3);
    EXPECT_NE(err.find("entry \"\" refused: empty"), std::string::npos) << err;
    EXPECT_NE(err.find("entry \"" + std::string(80, 'n') + "\" refused: unterminated"), std::string::npos) << err;
    EXPECT_NE(err.find("entry \"..\" refused: leaves the folder"), std::string::npos) << err;
    EXPECT_NE(err.find("entry \"sub/x\" refused: leaves the folder"), std::string::npos) << err;
  }
  EXPECT_EQ(FilesUnder(PathIn("Out")), std::vector<std::string>{"ok"});
  // The host allows a file name of 80 characters, so the refusal comes from the same name rule,
  // applied when an archive is made.
  ASSERT_TRUE(WriteBytes(PathIn(std::string(80, 'n')), "x"));
  EXPECT_EQ(Run({"create", "Long.dat", std::string(80, 'n')}), 1);
  EXPECT_NE(err.find("unterminated"), std::string::npos) << err;
}

// After a size that cannot be trusted no entry's place is known: each is named as refused.
TEST_F(LockstepPackTest, EveryEntryAfterABadSizeIsNamed) {
  // The data of an entry starts where the sizes before it add up to. good.txt stands before the -1
  // and can still be unpacked; the two after it have sound sizes of their own but no known start.
  ASSERT_TRUE(WriteBytes(PathIn("Shifted.dat"), ArchiveStart("0004") + EntryHeader("good.txt", 4) +
                                                    EntryHeader("bad.bin", -1) + EntryHeader("next.txt", 4) +
                                                    EntryHeader("last.txt", 3) + "GOOD" + "NEXT" + "LST"));
  for (const char* command : {"list", "extract"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, "Shifted.dat"};
    if (std::string(command) == "extract") args.push_back("Out");
    EXPECT_EQ(Run(args), 3);
    EXPECT_NE(err.find("entry \"bad.bin\" refused: size or place outside the archive"), std::string::npos) << err;
    for (const char* later : {"next.txt", "last.txt"}) {
      EXPECT_NE(err.find("entry \"" + std::string(later) + "\" refused: follows an entry whose size cannot be trusted"),
                std::string::npos)
          << err;
    }
    // One line each for bad.bin, next.txt and last.txt, and none for good.txt.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  }
  EXPECT_EQ(FilesUnder(PathIn("Out")), std::vector<std::string>{"good.txt"});
  EXPECT_EQ(ReadBytes(PathIn("Out/good.txt")), "GOOD");
}

TEST_F(LockstepPackTest, AnUnusableOutputFolderIsOneLineAndStatusOne) {
  std::vector<ArchiveFile> many;
  // Twenty entries, so that a tool complaining once per entry would print twenty lines where one
  // is expected.
  for (int i = 0; i < 20; ++i) many.push_back({testing::NumberedName("f", i), "x"});
  ASSERT_TRUE(WriteBytes(PathIn("Many.dat"), ArchiveOf(many)));
  ASSERT_TRUE(WriteBytes(PathIn("file"), "x"));
  ASSERT_EQ(::mkdir(PathIn("locked").c_str(), 0555), 0);
  // In turn: a file where the folder should be, a folder whose parent does not exist, and a folder
  // below a regular file.
  std::vector<std::string> folders = {"file", "missing/parent", "file/below"};
  if (::geteuid() != 0) folders.push_back("locked");  // root writes there anyway
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(Run({"extract", "Many.dat", folder}), 1);
    EXPECT_EQ(err.rfind("lockstep-pack: " + folder + ": ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  // Holds for root as well, because the folder is then not tried at all.
  EXPECT_EQ(FilesUnder(PathIn("locked")), std::vector<std::string>{});
  ::chmod(PathIn("locked").c_str(), 0755);
}

TEST_F(LockstepPackTest, NothingButARegularFileIsEverReplaced) {
  ASSERT_TRUE(WriteBytes(PathIn("f"), "data"));
  ASSERT_TRUE(WriteBytes(PathIn("target"), "kept"));
  // Opening a pipe for writing waits for a reader, and there is none here: a tool that simply
  // opened its output would hang.
  ASSERT_EQ(::mkfifo(PathIn("pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("target", PathIn("link").c_str()), 0);
  ASSERT_EQ(::mkdir(PathIn("folder").c_str(), 0755), 0);
  for (const char* place : {"pipe", "link", "folder"}) {
    SCOPED_TRACE(place);
    EXPECT_EQ(Run({"create", place, "f"}), 1);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  }
  // lstat shows that the pipe and the link themselves are still in place; through stat a link
  // replaced by a regular file could not be told from the old one.
  struct stat status {};
  ASSERT_EQ(::lstat(PathIn("pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_EQ(::lstat(PathIn("link").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ReadBytes(PathIn("target")), "kept");
  // A refused create must also clean up after itself: no name holding the tool's temporary mark
  // may remain.
  for (const std::string& name : FilesUnder(Folder())) {
    EXPECT_EQ(name.find(".lockstep-pack"), std::string::npos) << "a temporary file was left: " << name;
  }

  // Unpacking onto them refuses those entries and unpacks the rest.
  ASSERT_TRUE(WriteBytes(PathIn("Data.dat"), ArchiveOf({{"pipe", "p"}, {"link", "l"}, {"new", "n"}})));
  EXPECT_EQ(Run({"extract", "Data.dat", "."}), 3);
  EXPECT_NE(err.find("entry \"pipe\" refused: ./pipe: not a regular file"), std::string::npos) << err;
  EXPECT_NE(err.find("entry \"link\" refused: ./link: not a regular file"), std::string::npos) << err;
  EXPECT_EQ(ReadBytes(PathIn("new")), "n");
  // Writing through the link would have put "l" in here.
  EXPECT_EQ(ReadBytes(PathIn("target")), "kept");
}

TEST_F(LockstepPackTest, ARewrittenArchiveReplacesTheOldOneWhole) {
  ASSERT_TRUE(WriteBytes(PathIn("f"), "data"));
  ASSERT_TRUE(WriteBytes(PathIn("Data.dat"), "old"));
  ASSERT_EQ(Run({"create", "Data.dat", "f"}), 0) << err;
  EXPECT_EQ(ReadBytes(PathIn("Data.dat")), ArchiveOf({{"f", "data"}}));
  // The failed create comes after a good one on purpose: the archive already there has to survive
  // it unchanged.
  EXPECT_EQ(Run({"create", "Data.dat", "missing"}), 1);
  EXPECT_EQ(ReadBytes(PathIn("Data.dat")), ArchiveOf({{"f", "data"}}));
  // The listing shows that neither the replacement nor the failure left a temporary file beside
  // the archive.
  EXPECT_EQ(FilesUnder(Folder()), (std::vector<std::string>{"Data.dat", "f"}));
}

}  // namespace
}  // namespace lockstep
