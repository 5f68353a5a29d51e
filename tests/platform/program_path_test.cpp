// Where the program's file is, from the system's self link, and the fixed place used when
// the system has none (a page in a browser, whose file system has no /proc).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/core/program_path.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using ProgramPath = testing::HeadlessPlatform;

TEST_F(ProgramPath, ComesFromTheSelfLinkOrTheFixedPlace) {
  std::FILE* program = std::fopen("Program", "w");
  ASSERT_NE(program, nullptr);
  std::fclose(program);
  const std::string here = Folder();
  ASSERT_EQ(::symlink((here + "/Program").c_str(), "Self"), 0);

  struct Case {
    const char* name;
    std::string link;
    std::string expected;
  };
  const Case cases[] = {
      {"a link to the program", here + "/Self", here + "/Program"},
      {"no /proc at all", here + "/proc/self/exe", platform::kFixedProgramPath},
      {"no link in a folder that is there", here + "/Missing", platform::kFixedProgramPath},
      {"a file that is no link", here + "/Program", ""},
  };
  for (const Case& tested : cases) {
    EXPECT_EQ(platform::ProgramPath(tested.link.c_str()), tested.expected) << tested.name;
  }
}

}  // namespace
}  // namespace lockstep
