#include "util/error_log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_platform.h"

namespace {

using lockstep::testing::HeadlessPlatform;

// "アプリケーションの初期化に失敗しました。" in code page 932.
constexpr const char* kAppFailedBytes =
    "\x83\x41\x83\x76\x83\x8a\x83\x50\x81\x5b\x83\x56\x83\x87\x83\x93\x82\xcc\x8f\x89\x8a\xfa"
    "\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// "[Image] %sの読み込みに失敗しました。"
constexpr const char* kImageFailedFormat =
    "[Image] %s\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc"
    "\x82\xb5\x82\xbd\x81\x42";

std::string Stamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d  %H:%M:%S", &local);
  return text;
}

// "[YYYY/MM/DD  hh:mm:ss]": digits where the stamp has digits, its own marks elsewhere.
bool IsStampLine(const std::string& line) {
  const std::string shape = "[0000/00/00  00:00:00]";
  if (line.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == '0' ? !digit : line[i] != shape[i]) return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the log should end with a line break";
  return lines;
}

class ErrorLogTest : public HeadlessPlatform {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(PathIn(name), std::ios::binary) << bytes;
  }
};

TEST_F(ErrorLogTest, RecordsAreAppendedInCallOrderWithALocalTimeStamp) {
  const std::string before = Stamp(std::time(nullptr));
  EXPECT_EQ(WriteErrorLog("first"), 1);
  EXPECT_EQ(WriteErrorLog("second"), 1);
  const std::string after = Stamp(std::time(nullptr));

  const std::vector<std::string> lines = Lines(ErrorLog());
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i : {0u, 2u}) {
    EXPECT_TRUE(IsStampLine(lines[i])) << lines[i];
    const std::string stamp = lines[i].substr(1, 20);
    EXPECT_LE(before, stamp);
    EXPECT_GE(after, stamp);
  }
  EXPECT_EQ(lines[1], "first");
  EXPECT_EQ(lines[3], "second");
}

TEST_F(ErrorLogTest, MessagesAreWrittenByteForByte) {
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"code page 932 text", kAppFailedBytes},
      {"embedded line breaks", "one\ntwo\n\nthree"},
      {"empty", ""},
  };
  std::string expected = "old contents\n";
  WriteFile("Error.txt", expected);
  for (const Case& c : cases) {
    ASSERT_EQ(WriteErrorLog(c.message.c_str()), 1) << c.name;
    const std::string log = ErrorLog();
    ASSERT_GT(log.size(), expected.size() + 23) << c.name;
    EXPECT_EQ(log.substr(0, expected.size()), expected) << c.name << ": earlier records kept";
    EXPECT_EQ(log.substr(expected.size() + 22), "\n" + c.message + "\n") << c.name;
    expected = log;
  }
}

TEST_F(ErrorLogTest, FormattedMessageKeepsItsBytes) {
  ASSERT_EQ(WriteErrorLogF(kImageFailedFormat, ".\\Image.bmp"), 1);
  const std::vector<std::string> lines = Lines(ErrorLog());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1],
            "[Image] .\\Image.bmp\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73"
            "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42");
}

TEST_F(ErrorLogTest, FormattedMessageLongerThanTheBufferIsCut) {
  const std::string longName(400, 'x');
  ASSERT_EQ(WriteErrorLogF("name=%s", longName.c_str()), 1);
  const std::vector<std::string> lines = Lines(ErrorLog());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "name=" + std::string(250, 'x'));
}

TEST_F(ErrorLogTest, RecordGoesToTheCurrentDirectoryOfTheMoment) {
  ASSERT_TRUE(CreateDirectoryA("Data", nullptr));
  WriteErrorLog("before");
  ASSERT_TRUE(SetCurrentDirectoryA(".\\Data"));
  WriteErrorLog("after");
  EXPECT_EQ(Lines(ErrorLog()).at(1), "before");
  EXPECT_EQ(Lines(ReadFile("Data/Error.txt")).at(1), "after");
}

// Each record also goes to the debug output, time and message on one line, which the
// system turns into UTF-8 on standard error.
TEST_F(ErrorLogTest, EachRecordAlsoGoesToTheDebugOutputAsOneLine) {
  const std::string before = Stamp(std::time(nullptr));
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(WriteErrorLog(kAppFailedBytes), 1);
  ASSERT_EQ(WriteErrorLogF(kImageFailedFormat, ".\\Image.bmp"), 1);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  const std::string after = Stamp(std::time(nullptr));
  ASSERT_EQ(lines.size(), 2u);
  const std::string messages[] = {
      "\xE3\x82\xA2\xE3\x83\x97\xE3\x83\xAA\xE3\x82\xB1\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3"
      "\xE3\x81\xAE\xE5\x88\x9D\xE6\x9C\x9F\xE5\x8C\x96\xE3\x81\xAB\xE5\xA4\xB1\xE6\x95\x97\xE3\x81\x97"
      "\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",  // アプリケーションの初期化に失敗しました。
      "[Image] .\\Image.bmp\xE3\x81\xAE\xE8\xAA\xAD\xE3\x81\xBF\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\xAB\xE5\xA4\xB1"
      "\xE6\x95\x97\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82",  // の読み込みに失敗しました。
  };
  const std::vector<std::string> log = Lines(ErrorLog());
  ASSERT_EQ(log.size(), 4u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_GT(lines[i].size(), 10u + 22u) << lines[i];
    EXPECT_EQ(lines[i].substr(0, 10), "lockstep: ");
    EXPECT_EQ(lines[i].substr(10, 22), log[2 * i]) << "the stamp of the logged record";
    const std::string stamp = lines[i].substr(11, 20);
    EXPECT_LE(before, stamp);
    EXPECT_GE(after, stamp);
    EXPECT_EQ(lines[i].substr(32), " " + messages[i]);
  }
}

TEST_F(ErrorLogTest, UnopenableLogSaysSoAndTheMessageReachesTheDebugOutputOnly) {
  struct Case {
    const char* name;
    void (*arrange)();
  };
  const Case cases[] = {
      {"Error.txt is a folder", [] { ASSERT_EQ(::mkdir("Error.txt", 0755), 0); }},
      {"the current directory is gone",
       [] {
         ASSERT_EQ(::mkdir("gone", 0755), 0);
         ASSERT_EQ(::chdir("gone"), 0);
         ASSERT_EQ(::rmdir("../gone"), 0);
       }},
  };
  for (const Case& c : cases) {
    Restart(options_);
    c.arrange();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WriteErrorLog("lost"), 0) << c.name;
    EXPECT_EQ(WriteErrorLogF("%s", "lost"), 0) << c.name;
    const std::vector<std::string> told = Lines(::testing::internal::GetCapturedStderr());
    ASSERT_EQ(told.size(), 2u) << c.name;
    for (const std::string& line : told) {
      EXPECT_TRUE(line.size() > 33 && IsStampLine(line.substr(10, 22)) && line.substr(32) == " lost") << line;
    }
    ASSERT_EQ(::chdir(Folder().c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(PathIn("Error.txt"), ignored);
  }
  EXPECT_EQ(ErrorLog(), "");
}

// The log is appended to a regular file of its own only: never through a link (the
// records would land in another file), never into a pipe (the first write would hold the
// game). Such a log cannot be opened, as for a folder in its place.
TEST_F(ErrorLogTest, ALogThatIsNoRegularFileIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    void (*arrange)();
    const char* target;  // what target.txt holds afterwards; null: it must not be there
  };
  const Case cases[] = {
      {"a link to another file",
       [] {
         std::ofstream("target.txt") << "kept\n";
         ASSERT_EQ(::symlink("target.txt", "Error.txt"), 0);
       },
       "kept\n"},
      {"a link to no file yet", [] { ASSERT_EQ(::symlink("target.txt", "Error.txt"), 0); }, nullptr},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("Error.txt", 0644), 0); }, nullptr},
  };
  for (const Case& c : cases) {
    Restart(options_);
    c.arrange();
    // The pipe held open at both ends, so that an open that went through would not wait.
    struct stat placed {};
    ASSERT_EQ(::lstat("Error.txt", &placed), 0) << c.name;
    int pipeEnds = S_ISFIFO(placed.st_mode) ? ::open("Error.txt", O_RDWR | O_NONBLOCK) : -1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(WriteErrorLog("lost"), 0) << c.name;
    EXPECT_EQ(WriteErrorLogF("%s", "lost"), 0) << c.name;
    ::testing::internal::GetCapturedStderr();
    if (pipeEnds >= 0) {
      char byte;
      EXPECT_EQ(::read(pipeEnds, &byte, 1), -1) << c.name << ": nothing went into the pipe";
      ::close(pipeEnds);
    }
    std::error_code ignored;
    if (c.target) {
      EXPECT_EQ(ReadFile("target.txt"), c.target) << c.name;
    } else {
      EXPECT_FALSE(std::filesystem::exists(PathIn("target.txt"), ignored)) << c.name << ": no file made";
    }
    std::filesystem::remove(PathIn("Error.txt"), ignored);
    std::filesystem::remove(PathIn("target.txt"), ignored);
  }
}

// A disk that fills part-way through a record: the record is left out whole, never cut,
// the log keeps what it held (so the next record starts on a line of its own), the call
// says the record was not written, and the message still reaches the debug output.
TEST_F(ErrorLogTest, ARecordThatDoesNotFitIsLeftOutWhole) {
  // Long enough that the limit below leaves the captured standard error room of its own.
  const std::string earlier = "[2026/01/01  00:00:00]\nearlier" + std::string(300, '.') + "\n";
  WriteFile("Error.txt", earlier);
  rlimit previous;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
  rlimit small = previous;
  small.rlim_cur = earlier.size() + 20;  // the stamp line fits, the message does not
  std::signal(SIGXFSZ, SIG_IGN);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int plain = WriteErrorLog("a message that does not fit in what is left");
  int formatted = WriteErrorLogF("%s", "nor does this formatted one");
  ::setrlimit(RLIMIT_FSIZE, &previous);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(ErrorLog(), earlier);
  EXPECT_NE(told.find("a message that does not fit"), std::string::npos) << told;
  // With room again, the next record follows the earlier one whole.
  EXPECT_EQ(WriteErrorLog("room again"), 1);
  const std::vector<std::string> lines = Lines(ErrorLog());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(IsStampLine(lines[2])) << lines[2];
  EXPECT_EQ(lines[3], "room again");
}

}  // namespace
