/*
 * Builds small folder trees, runs RemoveFolderFiles and IsPlainFolder on them, and then reads the
 * disk back through host calls, so a wrong deletion shows even when the returned counts look
 * right. Paths given to the tested functions are relative and often in Windows spelling, while
 * PathIn gives the host path of the same item for the setup and the checks. The return value tells
 * whether the folder was accepted; what happened to its files is in FolderFilesRemoved.
 */
#include "util/folder_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless_platform.h"
#include "util/support/archive_bytes.h"

namespace lockstep {
namespace {

using testing::FilesUnder;
using testing::ReadBytes;
using testing::WriteBytes;
using Files = std::vector<std::string>;

using FolderFilesTest = testing::HeadlessPlatform;

// The regular files under root, links not followed, as sorted relative paths.
Files RegularFilesUnder(const std::string& root) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // is_regular_file follows a link to its target, so a link to a file would count without the
    // second test. The iterator itself does not descend into linked folders by default.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      files.push_back(std::filesystem::relative(entry.path(), root).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool IsLink(const std::string& path) {
  // lstat describes the link itself; stat would describe its target and S_ISLNK could not hold.
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST_F(FolderFilesTest, RemovesTheFolderFilesButTheKeptOneAndTouchesNothingElse) {
  ASSERT_EQ(::mkdir(PathIn("Data").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(PathIn("Data/Sub").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(PathIn("Elsewhere").c_str(), 0755), 0);
  for (const char* name : {"Data/Image.bmp", "Data/Stage09.mpd", "Data/get.wav.partial", "Data/Sub/inner.txt",
                           "Data/ERROR.TXT", "Elsewhere/target.txt", "Elsewhere/Stage01.mpd"}) {
    ASSERT_TRUE(WriteBytes(PathIn(name), name));
  }
  // These name bytes are not valid UTF-8, so the file goes only if its raw name survives from the
  // listing to the deletion.
  ASSERT_TRUE(WriteBytes(PathIn("Data/\x83\x41.txt"), "kana"));
  ASSERT_EQ(::symlink((Folder() + "/Elsewhere/target.txt").c_str(), PathIn("Data/link.txt").c_str()), 0);
  ASSERT_EQ(::symlink((Folder() + "/Elsewhere").c_str(), PathIn("Data/Stage01.mpd").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathIn("Data/pipe").c_str(), 0600), 0);

  // The first pass does the deleting. The second names the same folder in another case with
  // backslashes, finds nothing more to remove and must still succeed.
  for (const char* folder : {"Data", ".\\data\\"}) {
    SCOPED_TRACE(folder);
    FolderFilesRemoved result;
    ASSERT_EQ(RemoveFolderFiles(folder, "Error.txt", result), 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(result.firstFailed[0], '\0');
    // Only the log, the links, the FIFO and what the subfolder holds are left.
    EXPECT_EQ(RegularFilesUnder(PathIn("Data")), (Files{"ERROR.TXT", "Sub/inner.txt"}));
    EXPECT_TRUE(IsLink(PathIn("Data/link.txt")));
    EXPECT_TRUE(IsLink(PathIn("Data/Stage01.mpd")));
    EXPECT_EQ(::access(PathIn("Data/pipe").c_str(), F_OK), 0);
    EXPECT_EQ(FilesUnder(PathIn("Elsewhere")), (Files{"Stage01.mpd", "target.txt"}));
    EXPECT_EQ(ReadBytes(PathIn("Elsewhere/target.txt")), "Elsewhere/target.txt");
  }
  FolderFilesRemoved result;
  // Without a name to keep, the log goes too: it is the one removable file left, hence a count of
  // 1.
  ASSERT_EQ(RemoveFolderFiles("Data", nullptr, result), 1);
  EXPECT_EQ(result.removed, 1);
  EXPECT_EQ(RegularFilesUnder(PathIn("Data")), Files{"Sub/inner.txt"});
}

// A folder reached through a link is some other folder: nothing in it is removed.
TEST_F(FolderFilesTest, OnlyAPlainFolderIsEmptied) {
  ASSERT_EQ(::mkdir(PathIn("Real").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(PathIn("Real/mine.txt"), "mine"));
  ASSERT_TRUE(WriteBytes(PathIn("file"), "f"));
  ASSERT_EQ(::symlink((Folder() + "/Real").c_str(), PathIn("Linked").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathIn("pipe").c_str(), 0600), 0);
  struct Case {
    const char* path;
    int plain;
  };
  // The trailing backslash matters: on the host, a path ending in a separator resolves the link,
  // so "Linked\" could pass for the real folder.
  const Case cases[] = {{"Linked", 0}, {"Linked\\", 0}, {".\\linked", 0}, {"file", 0}, {"pipe", 0},
                        {"Missing", 0}, {"", 0}, {"Real\\", 1}, {".\\REAL", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsPlainFolder(c.path), c.plain);
    if (c.plain) continue;
    FolderFilesRemoved result;
    EXPECT_EQ(RemoveFolderFiles(c.path, nullptr, result), 0);
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(ReadBytes(PathIn("Real/mine.txt")), "mine");
  }
  EXPECT_EQ(IsPlainFolder(nullptr), 0);
}

TEST_F(FolderFilesTest, AFileThatCannotBeRemovedIsCountedAndNamed) {
  // "<240 characters>\" leaves room for the short name only.
  const std::string folder(240, 'd');
  // With the separator the folder takes 241 characters: "short" makes 246, the 30-letter name 271,
  // and MAX_PATH (260) lies between. The host itself accepts both.
  ASSERT_EQ(::mkdir(PathIn(folder).c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(PathIn(folder + "/short"), "s"));
  const std::string longName(30, 'L');
  ASSERT_TRUE(WriteBytes(PathIn(folder + "/" + longName), "l"));
  FolderFilesRemoved result;
  // One file failing does not fail the call; the caller has to look at result.failed.
  ASSERT_EQ(RemoveFolderFiles(folder.c_str(), nullptr, result), 1);
  EXPECT_EQ(result.removed, 1);
  EXPECT_EQ(result.failed, 1);
  EXPECT_EQ(std::string(result.firstFailed), longName);
  EXPECT_EQ(FilesUnder(PathIn(folder)), Files{longName});
}

TEST_F(FolderFilesTest, AFolderThatIsNotThereOrCannotBeNamedIsRefused) {
  ASSERT_EQ(::mkdir(PathIn("Empty").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(PathIn("file"), "f"));
  FolderFilesRemoved result;
  EXPECT_EQ(RemoveFolderFiles("Empty", nullptr, result), 1);
  EXPECT_EQ(result.removed, 0);
  EXPECT_EQ(RemoveFolderFiles("Missing", nullptr, result), 0);
  EXPECT_EQ(RemoveFolderFiles("", nullptr, result), 0);
  EXPECT_EQ(RemoveFolderFiles(nullptr, nullptr, result), 0);
  EXPECT_EQ(RemoveFolderFiles(std::string(300, 'x').c_str(), nullptr, result), 0);
  // An empty or null name must not fall back to the current directory, where this file lies.
  EXPECT_EQ(ReadBytes(PathIn("file")), "f");
}

}  // namespace
}  // namespace lockstep
