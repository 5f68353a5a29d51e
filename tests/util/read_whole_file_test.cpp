#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/headless_platform.h"
#include "util/read_whole_file.h"
#include "util/support/archive_bytes.h"

namespace lockstep::testing {
namespace {

class WholeFile : public HeadlessPlatform {};

TEST_F(WholeFile, ReadWholeFileReadsAllOrTheBytesWanted) {
  ASSERT_TRUE(WriteBytes(PathIn("ten.bin"), "0123456789"));
  struct Case {
    uint32_t wanted;
    uint32_t read;
    const char* bytes;
  } cases[] = {{0, 10, "0123456789"}, {4, 4, "0123"}, {25, 10, "0123456789"}};
  for (const Case& c : cases) {
    uint32_t size = c.wanted;
    uint8_t* block = ReadWholeFile(".\\ten.bin", size);
    ASSERT_NE(block, nullptr) << "wanted " << c.wanted;
    EXPECT_EQ(size, c.read) << "wanted " << c.wanted;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), c.bytes);
    std::free(block);
  }
}

TEST_F(WholeFile, ReadWholeFileRefusesWhatIsNoFile) {
  ASSERT_EQ(::mkdir(PathIn("folder").c_str(), 0755), 0);
  for (const char* name : {"missing.bin", "folder", static_cast<const char*>(nullptr)}) {
    uint32_t size = 0;
    EXPECT_EQ(ReadWholeFile(name, size), nullptr) << (name ? name : "(null)");
  }
}

}  // namespace
}  // namespace lockstep::testing
