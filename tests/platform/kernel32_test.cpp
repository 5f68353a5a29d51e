/*
 * Exercises the Win32 file, folder, search, time, debug-text and formatting calls on a host with
 * POSIX files. The tests under the Kernel32 fixture prepare files with host calls through PathIn,
 * act on them through Windows names, and read the outcome back with host calls, so a wrong name
 * lookup can't agree with itself. Relative Windows names resolve against the current directory,
 * which those tests expect to be the fixture's folder when they start. The last error is read
 * right after the call that failed, before another call can replace it.
 */
#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/hostpath.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using Kernel32 = testing::HeadlessPlatform;

// stat follows links, so a link to a folder counts as a folder here; a missing path gives false.
bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The bytes of a host file, or "(missing)".
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file gives "" instead, so the callers can tell a file that was emptied from one that
  // is gone.
  if (!in) return "(missing)";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(Kernel32, WindowsPathsFindHostFilesWhateverTheirCase) {
  ASSERT_TRUE(CreateDirectoryA(".\\Temp", nullptr));
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the next line looks for it.
  std::ofstream(PathIn("Temp/Stage01.mpd")) << "map";
  EXPECT_EQ(platform::HostPath(".\\Temp\\Stage01.mpd"), "./Temp/Stage01.mpd");
  EXPECT_EQ(platform::HostPath(".\\TEMP\\stage01.MPD"), "./Temp/Stage01.mpd");
  EXPECT_EQ(platform::HostPath("temp\\new.txt"), "Temp/new.txt");  // a new file keeps its name
  // The drive letter is dropped and the path stays rooted.
  EXPECT_EQ(platform::HostPath("C:\\x\\y"), "/x/y");
  std::FILE* file = platform::HostOpen(".\\temp\\STAGE01.mpd", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

// Only a regular file is opened: a pipe or a device would hold the game or feed it
// without end, and a write through a link would land in another file. A read may go
// through a link to a regular file (an installed archive may be one).
TEST_F(Kernel32, OnlyARegularFileIsOpenedAndNoWriteGoesThroughALink) {
  std::ofstream(PathIn("file.txt")) << "kept";
  // Link targets are relative to the folder that holds the link, so this one names the file.txt
  // beside it.
  ASSERT_EQ(::symlink("file.txt", PathIn("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", PathIn("zero.txt").c_str()), 0);
  // The target is not created anywhere in this test, so if new.txt exists at the end, an open went
  // through the link.
  ASSERT_EQ(::symlink("new.txt", PathIn("dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathIn("pipe.txt").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(PathIn("folder.txt").c_str(), 0755), 0);
  // Both ends held, so that an open that went through would not wait.
  int pipeEnds = ::open(PathIn("pipe.txt").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(pipeEnds, 0);
  struct Case {
    const char* name;
    const char* mode;
    bool opens;
  };
  // The same link.txt opens for "rb" but not for "a" or "wb": the mode decides whether a link may
  // be followed.
  const Case cases[] = {
      {"file.txt", "rb", true},      {"file.txt", "a", true},       {"link.txt", "rb", true},
      {"link.txt", "a", false},      {"link.txt", "wb", false},     {"dangling.txt", "wbx", false},
      {"zero.txt", "rb", false},     {"pipe.txt", "rb", false},     {"pipe.txt", "a", false},
      {"folder.txt", "rb", false},   {"missing.txt", "rb", false},
  };
  for (const Case& c : cases) {
    std::FILE* file = platform::HostOpen(c.name, c.mode);
    EXPECT_EQ(file != nullptr, c.opens) << c.name << " \"" << c.mode << "\"";
    if (file) std::fclose(file);
  }
  char byte;
  // pipeEnds holds the writing end too, so an empty pipe is no end of file (0); O_NONBLOCK makes
  // the read fail with -1 instead of waiting. A byte written by one of the cases would give 1.
  EXPECT_EQ(::read(pipeEnds, &byte, 1), -1) << "nothing went into the pipe";
  ::close(pipeEnds);
  // This would be empty if the "wb" case had truncated the file through link.txt.
  EXPECT_EQ(Contents(PathIn("file.txt")), "kept");
  EXPECT_EQ(Contents(PathIn("new.txt")), "(missing)") << "no file made through the link";

  // Opened for appending, a file takes what is written, in one piece.
  std::FILE* log = platform::HostOpen("FILE.TXT", "a");
  // The upper-case name has to find the existing file.txt; a second file made under the new
  // spelling would leave the contents checked below at "kept".
  ASSERT_NE(log, nullptr);
  std::fputs(" and more", log);
  std::fclose(log);
  EXPECT_EQ(Contents(PathIn("file.txt")), "kept and more");
}

TEST_F(Kernel32, DirectoriesAndTheWindowsFolder) {
  EXPECT_TRUE(CreateDirectoryA("Made", nullptr));
  EXPECT_FALSE(CreateDirectoryA("Made", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // From here on relative names start in Made. The path read back below has the spelling on disk,
  // not the one given here.
  EXPECT_TRUE(SetCurrentDirectoryA(".\\made"));
  char buffer[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
  EXPECT_EQ(std::string(buffer), Folder() + "/Made");
  EXPECT_EQ(length, std::strlen(buffer));
  EXPECT_FALSE(SetCurrentDirectoryA("Missing"));
  // An absolute path, because the failed change to "Missing" must leave Made as the current
  // directory, where the next call looks for "file".
  std::ofstream(Folder() + "/Made/file") << "x";
  EXPECT_FALSE(SetCurrentDirectoryA("file"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY)) << "a file is no folder";
  char tiny[4];
  // A successful call returns the length without the terminator; a buffer that is too small gets
  // the needed size with it, hence the one more.
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), length + 1);  // the size it needs

  // This call takes the buffer before the size, the reverse of GetCurrentDirectoryA. The result
  // lies in the fixture's folder although the current directory is now Made.
  UINT windirLength = GetWindowsDirectoryA(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), Folder() + "/Windows");
  EXPECT_EQ(windirLength, std::strlen(buffer));
  EXPECT_TRUE(IsFolder(Folder() + "/Windows/Temp"));
}

TEST_F(Kernel32, ModuleFileNameIsTheProgramFile) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  ASSERT_GT(length, 0u);
  EXPECT_EQ(length, std::strlen(path));
  // Ties the test to the name of the test binary: renaming the program means changing this text.
  EXPECT_NE(std::string(path).find("platform_tests"), std::string::npos);
  char small[5];
  // A cut name returns the buffer size, not the characters copied: 5 for four characters and the
  // terminator.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 5u);  // cut and terminated
  EXPECT_EQ(std::strlen(small), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(Kernel32, MoveFileExReplacesOnlyWhenAsked) {
  ASSERT_TRUE(CreateDirectoryA("Save", nullptr));
  struct Case {
    const char* name;
    const char* from;  // Windows names; the files are "Save/New.txt" and "Save/Old.txt"
    const char* to;
    DWORD flags;
    BOOL result;
    // Rows that succeed hold 0 here, which is not compared.
    DWORD error;          // GetLastError after a failure
    const char* newFile;  // then the contents of both files
    const char* oldFile;
  } cases[] = {
      {"replaces what is there", ".\\Save\\New.txt", ".\\Save\\Old.txt", MOVEFILE_REPLACE_EXISTING, TRUE, 0,
       "(missing)", "new"},
      {"finds both files whatever their case", "save\\NEW.TXT", "SAVE\\old.TXT", MOVEFILE_REPLACE_EXISTING,
       TRUE, 0, "(missing)", "new"},
      {"refuses without the flag", ".\\Save\\New.txt", ".\\Save\\Old.txt", 0, FALSE, ERROR_ALREADY_EXISTS,
       "new", "old"},
      {"a missing file", ".\\Save\\Gone.txt", ".\\Save\\Old.txt", MOVEFILE_REPLACE_EXISTING, FALSE,
       ERROR_FILE_NOT_FOUND, "new", "old"},
      {"a missing folder", ".\\Gone\\New.txt", ".\\Save\\Old.txt", MOVEFILE_REPLACE_EXISTING, FALSE,
       ERROR_PATH_NOT_FOUND, "new", "old"},
      {"into a missing folder", ".\\Save\\New.txt", ".\\Gone\\Old.txt", MOVEFILE_REPLACE_EXISTING, FALSE,
       ERROR_PATH_NOT_FOUND, "new", "old"},
      {"onto a folder", ".\\Save\\New.txt", ".\\Save", MOVEFILE_REPLACE_EXISTING, FALSE, ERROR_ACCESS_DENIED,
       "new", "old"},
      {"a flag it does not support", ".\\Save\\New.txt", ".\\Save\\Old.txt", MOVEFILE_REPLACE_EXISTING | 0x2,
       FALSE, ERROR_INVALID_PARAMETER, "new", "old"},
  };
  for (const Case& c : cases) {
    // Both files are written afresh for each row, since a successful move takes New.txt away and
    // changes Old.txt.
    std::ofstream(PathIn("Save/New.txt")) << "new";
    std::ofstream(PathIn("Save/Old.txt")) << "old";
    // Clears the code left by the row before; two neighbouring rows expect ERROR_PATH_NOT_FOUND,
    // and the second could otherwise pass on the first one's error.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MoveFileExA(c.from, c.to, c.flags), c.result) << c.name;
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
    EXPECT_EQ(Contents(PathIn("Save/New.txt")), c.newFile) << c.name;
    EXPECT_EQ(Contents(PathIn("Save/Old.txt")), c.oldFile) << c.name;
  }
  // The "onto a folder" row must not have put a file in the folder's place.
  EXPECT_TRUE(IsFolder(PathIn("Save")));
}

TEST_F(Kernel32, MoveFileExWithoutTheFlagMovesOntoANewName) {
  std::ofstream(PathIn("a.txt")) << "a";
  // The source is found despite its case, and with no b.txt there the missing replace flag is no
  // obstacle.
  EXPECT_TRUE(MoveFileExA(".\\A.TXT", ".\\b.txt", 0));
  EXPECT_EQ(Contents(PathIn("a.txt")), "(missing)");
  EXPECT_EQ(Contents(PathIn("b.txt")), "a");
}

TEST_F(Kernel32, DeleteFileRemovesFilesOnly) {
  std::ofstream(PathIn("Score.dat")) << "1";
  ASSERT_TRUE(CreateDirectoryA("Folder", nullptr));
  EXPECT_TRUE(DeleteFileA(".\\score.DAT"));
  EXPECT_EQ(Contents(PathIn("Score.dat")), "(missing)");
  EXPECT_FALSE(DeleteFileA(".\\Score.dat"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A folder is refused with a different code from a missing file, and it stays in place.
  EXPECT_FALSE(DeleteFileA(".\\Folder"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(IsFolder(PathIn("Folder")));
}

// Every name FindFirstFileA gives for a folder's pattern, with its attributes.
std::vector<std::pair<std::string, DWORD>> Listing(const char* pattern) {
  std::vector<std::pair<std::string, DWORD>> names;
  WIN32_FIND_DATAA data{};
  HANDLE search = FindFirstFileA(pattern, &data);
  // A search that can't start gives an empty list, so a mismatch shows up in the caller's
  // comparison.
  if (search == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
  // asked for.
  do {
    names.emplace_back(data.cFileName, data.dwFileAttributes);
  } while (FindNextFileA(search, &data));
  // The loop also ends if FindNextFileA fails for another reason; this code proves the list was
  // read to its end. It is checked before FindClose, which may set an error of its own.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(FindClose(search));
  return names;
}

TEST_F(Kernel32, FindFilesListsAFolderWithoutFollowingLinks) {
  ASSERT_TRUE(CreateDirectoryA("Data", nullptr));
  std::ofstream(PathIn("Data/Image.bmp")) << "12345";
  std::ofstream(PathIn("Data/get.wav")) << "";
  ASSERT_TRUE(CreateDirectoryA("Data\\Sub", nullptr));
  ASSERT_EQ(::symlink("Image.bmp", PathIn("Data/file.link").c_str()), 0);
  ASSERT_EQ(::symlink("Sub", PathIn("Data/folder.link").c_str()), 0);
  ASSERT_EQ(::symlink("gone", PathIn("Data/dangling.link").c_str()), 0);
  ASSERT_EQ(::mkfifo(PathIn("Data/pipe").c_str(), 0600), 0);

  using Names = std::vector<std::pair<std::string, DWORD>>;
  const DWORD file = FILE_ATTRIBUTE_ARCHIVE;
  const DWORD folder = FILE_ATTRIBUTE_DIRECTORY;
  const DWORD link = FILE_ATTRIBUTE_REPARSE_POINT;
  // The order counts in the comparison: the two dot entries, then names by byte value, so "Sub"
  // comes before "dangling.link". A link to a folder carries both bits, and a dangling link is
  // still listed.
  const Names all = {{".", folder},        {"..", folder},         {"Image.bmp", file},
                     {"Sub", folder},      {"dangling.link", link}, {"file.link", link},
                     {"folder.link", link | folder}, {"get.wav", file}, {"pipe", FILE_ATTRIBUTE_DEVICE}};
  EXPECT_EQ(Listing("Data\\*"), all);
  // "*.*" matches names without a dot as well, such as "Sub" and "pipe".
  EXPECT_EQ(Listing(".\\DATA\\*.*"), all);
  EXPECT_EQ(Listing("data\\*.BMP"), (Names{{"Image.bmp", file}}));
  EXPECT_EQ(Listing("Data\\?et.wav"), (Names{{"get.wav", file}}));

  WIN32_FIND_DATAA data{};
  // A name without wildcards finds just that entry. Its size comes in two 32-bit halves, here 5
  // and 0 for "12345".
  HANDLE search = FindFirstFileA("Data\\Image.bmp", &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_TRUE(FindClose(search));
  EXPECT_FALSE(FindClose(search));  // a closed search is no search
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindNextFileA(search, &data));

  // The folder exists but nothing matches, which is a missing file; below, the folder itself is
  // missing, which is a missing path.
  EXPECT_EQ(FindFirstFileA("Data\\*.mid", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA("Missing\\*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
}

TEST(LocalTime, IsTheClockOnTheWallInThisTimeZone) {
  // Two readings of the host's clock bracket the call. Both are whole seconds, as is the time
  // rebuilt from the fields, so equality is allowed at either end.
  std::time_t before = std::time(nullptr);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  std::time_t after = std::time(nullptr);
  std::tm local{};
  // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
  // from 1.
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  // A negative value leaves it to mktime to find out whether daylight saving time applies.
  local.tm_isdst = -1;
  std::time_t read = std::mktime(&local);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_EQ(now.wDayOfWeek, local.tm_wday);  // mktime works the weekday out again
  EXPECT_LT(now.wMilliseconds, 1000);
}

// No debugger listens here: the text reaches standard error, one UTF-8 line a call.
TEST(DebugOutput, GoesToStandardErrorAsOneLineOfUtf8) {
  struct Case {
    const char* text;
    const char* written;
  };
  // Line ends at the end of the text are dropped and one newline is added; those inside become a
  // backslash and an n, so the text stays on one line. Text with nothing left writes no line, not
  // even the prefix.
  const Case cases[] = {
      {"plain", "lockstep: plain\n"},
      {"ended\n", "lockstep: ended\n"},
      {"ended the Windows way\r\n", "lockstep: ended the Windows way\n"},
      {"[2024/05/01  10:00:00]\r\ntwo\nlines\r", "lockstep: [2024/05/01  10:00:00]\\ntwo\\nlines\n"},
      // "アプリケーション" in code page 932, and a byte that is none of it
      {"\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93",
       "lockstep: \xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3\n"},
      {"\xA0!", "lockstep: \xEF\xBF\xBD!\n"},
      {"", ""},
      {"\r\n", ""},
  };
  for (const Case& tested : cases) {
    ::testing::internal::CaptureStderr();
    OutputDebugStringA(tested.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), tested.written) << tested.text;
  }
  ::testing::internal::CaptureStderr();
  // A null text is accepted and writes nothing.
  OutputDebugStringA(nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(Wsprintf, FormatsWithinItsLimit) {
  char buffer[2048];
  // The count leaves out the terminator: 11 characters of label and 6 digits make 17.
  EXPECT_EQ(wsprintfA(buffer, "TIME BONUS:%06d", 4500), 17);
  EXPECT_STREQ(buffer, "TIME BONUS:004500");
  // The buffer has room for all 1500 characters, so the cut at 1023 and a terminator comes from
  // wsprintfA's own limit of 1024 bytes.
  std::string longText(1500, 'x');
  EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1023);
  EXPECT_EQ(std::strlen(buffer), 1023u);
}

}  // namespace
}  // namespace lockstep
