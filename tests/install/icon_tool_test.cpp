// lockstep-icon, run as the build runs it: the sizes it takes, what it refuses, and that
// a refused or failed run leaves no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/case_name.h"
#include "support/headless_platform.h"
#include "support/run_program.h"

namespace lockstep::testing {
namespace {

namespace fs = std::filesystem;

struct IconToolCase {
  const char* name;
  std::vector<std::string> arguments;  // "OUT" stands for the output file in the test's folder
  int status;
  const char* says;  // on standard error, "" when it says nothing
  bool writes;
  friend void PrintTo(const IconToolCase& tested, std::ostream* out) { *out << tested.name; }
};

const IconToolCase kIconToolCases[] = {
    {"NativeSize", {"32", "OUT"}, 0, "", true},
    {"FourTimes", {"128", "OUT"}, 0, "", true},
    {"NotAMultiple", {"48", "OUT"}, 2, "48 is not a whole multiple of the icon's 32 x 32", false},
    {"Zero", {"0", "OUT"}, 2, "the size '0' is not a whole number from 1 to 1024", false},
    {"Negative", {"-32", "OUT"}, 2, "the size '-32' is not a whole number", false},
    {"TooLarge", {"2048", "OUT"}, 2, "the size '2048' is not a whole number from 1 to 1024", false},
    {"NotANumber", {"32px", "OUT"}, 2, "the size '32px' is not a whole number", false},
    {"NoOutput", {"32"}, 2, "usage: lockstep-icon SIZE OUT.png", false},
    {"NoArguments", {}, 2, "usage: lockstep-icon SIZE OUT.png", false},
    {"MissingFolder", {"32", "OUT/../missing/icon.png"}, 1, "cannot be written", false},
};

class IconTool : public ::testing::TestWithParam<IconToolCase> {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { RemoveFolder(folder_); }
  std::string folder_;
};

TEST_P(IconTool, WritesASquarePngOrSaysWhyNot) {
  const IconToolCase& tested = GetParam();
  const std::string out = folder_ + "/icon.png";
  std::vector<std::string> arguments;
  for (const std::string& argument : tested.arguments) {
    arguments.push_back(argument.rfind("OUT", 0) == 0 ? out + argument.substr(3) : argument);
  }
  RunResult run = RunProgram("lockstep-icon", folder_, {}, arguments);
  EXPECT_EQ(run.status, tested.status) << run.errors;
  if (*tested.says == '\0') {
    EXPECT_EQ(run.errors, "");
  } else {
    EXPECT_NE(run.errors.find(tested.says), std::string::npos) << run.errors;
  }
  EXPECT_EQ(fs::exists(out), tested.writes);
  // Nothing else is left in the folder: no half-written temporary file.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "icon.png" || name == "stderr.txt" || name == "stdout.txt") << name;
  }
  if (!tested.writes) return;
  const int size = std::stoi(tested.arguments[0]);
  const std::string bytes = ReadBytes(out);
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // IHDR: width and height (big-endian), 8 bits, colour type 6 (RGBA).
  auto field = [&](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  EXPECT_EQ(field(16), size);
  EXPECT_EQ(field(20), size);
  EXPECT_EQ(bytes[24], 8);
  EXPECT_EQ(bytes[25], 6);
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(Arguments, IconTool, ::testing::ValuesIn(kIconToolCases), CaseName());

// A run that cannot write leaves an earlier file as it was.
TEST(IconToolFile, AnEarlierFileStaysWhenTheSizeIsRefused) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string out = folder + "/icon.png";
  WriteBytes(out, "earlier");
  RunResult run = RunProgram("lockstep-icon", folder, {}, {"31", out});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadBytes(out), "earlier");
  RemoveFolder(folder);
}

}  // namespace
}  // namespace lockstep::testing
