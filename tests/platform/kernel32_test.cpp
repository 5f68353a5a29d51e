#include <windows.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "platform/core/hostpath.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using Kernel32 = testing::HeadlessPlatform;

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST_F(Kernel32, WindowsPathsFindHostFilesWhateverTheirCase) {
  ASSERT_TRUE(CreateDirectoryA(".\\Temp", nullptr));
  std::ofstream(PathIn("Temp/Stage01.mpd")) << "map";
  EXPECT_EQ(platform::HostPath(".\\Temp\\Stage01.mpd"), "./Temp/Stage01.mpd");
  EXPECT_EQ(platform::HostPath(".\\TEMP\\stage01.MPD"), "./Temp/Stage01.mpd");
  EXPECT_EQ(platform::HostPath("temp\\new.txt"), "Temp/new.txt");  // a new file keeps its name
  EXPECT_EQ(platform::HostPath("C:\\x\\y"), "/x/y");
  std::FILE* file = platform::HostOpen(".\\temp\\STAGE01.mpd", "rb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(Kernel32, DirectoriesAndTheWindowsFolder) {
  EXPECT_TRUE(CreateDirectoryA("Made", nullptr));
  EXPECT_FALSE(CreateDirectoryA("Made", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(SetCurrentDirectoryA(".\\made"));
  char buffer[MAX_PATH];
  DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
  EXPECT_EQ(std::string(buffer), Folder() + "/Made");
  EXPECT_EQ(length, std::strlen(buffer));
  EXPECT_FALSE(SetCurrentDirectoryA("Missing"));
  char tiny[4];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), length + 1);  // the size it needs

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
  EXPECT_NE(std::string(path).find("platform_tests"), std::string::npos);
  char small[5];
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof(small)), 5u);  // cut and terminated
  EXPECT_EQ(std::strlen(small), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Wsprintf, FormatsWithinItsLimit) {
  char buffer[2048];
  EXPECT_EQ(wsprintfA(buffer, "TIME BONUS:%06d", 4500), 17);
  EXPECT_STREQ(buffer, "TIME BONUS:004500");
  std::string longText(1500, 'x');
  EXPECT_EQ(wsprintfA(buffer, "%s", longText.c_str()), 1023);
  EXPECT_EQ(std::strlen(buffer), 1023u);
}

}  // namespace
}  // namespace lockstep
