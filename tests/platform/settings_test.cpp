/*
 * Exercises two steps that come before play: turning environment variables into a Settings value,
 * and making the Windows folder that value names. The reading tests set real process variables,
 * call ReadSettingsFromEnvironment on fresh objects and compare either the fields or the start of
 * the error text. The folder tests call PrepareWindowsFolder on paths inside a temporary folder
 * and look at the disk afterwards. Environment and current folder belong to the whole process, so
 * the fixtures and the tests themselves have to put them back before another test runs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/settings.h"
#include "support/headless_platform.h"

namespace lockstep::platform {
namespace {

// Keeps the variables one test sets from reaching the next. HOME is saved and put back; the others
// are simply left unset, so a variable newly used by a test here must also join the list in
// TearDown.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("HOME")) home_ = home;
  }
  void TearDown() override {
    for (const char* name : {"LOCKSTEP_DRIVER", "LOCKSTEP_FAULTS", "LOCKSTEP_WINDOWED", "LOCKSTEP_CLOCK_START",
                             "LOCKSTEP_RENDERER", "LOCKSTEP_WINDIR", "XDG_CACHE_HOME"}) {
      ::unsetenv(name);
    }
    if (home_) {
      ::setenv("HOME", home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  // Empty when HOME was unset at the start, which is different from HOME set to an empty text;
  // TearDown then unsets it instead of writing a value.
  std::optional<std::string> home_;
};

TEST_F(SettingsTest, ReadsTheEnvironment) {
  ::setenv("LOCKSTEP_DRIVER", "headless", 1);
  ::setenv("LOCKSTEP_FAULTS", "window, no-gamma,fonts", 1);
  ::setenv("LOCKSTEP_WINDOWED", "1", 1);
  ::setenv("LOCKSTEP_RENDERER", "software", 1);
  ::setenv("LOCKSTEP_CLOCK_START", "4294967000", 1);
  ::setenv("XDG_CACHE_HOME", "/cache", 1);
  Settings settings;
  std::string error;
  ASSERT_TRUE(ReadSettingsFromEnvironment(settings, error)) << error;
  EXPECT_EQ(settings.driver, "headless");
  // The list is given as "window, no-gamma,fonts", with a blank after one comma only, so the names
  // must be recognised with or without it. Each name adds its own bit to the mask.
  EXPECT_EQ(settings.faults, static_cast<uint32_t>(Fault::Window) | static_cast<uint32_t>(Fault::NoGamma) |
                                 static_cast<uint32_t>(Fault::Fonts));
  EXPECT_TRUE(settings.windowed);
  EXPECT_EQ(settings.renderer, "software");
  // 296 below 2^32, so it still fits in 32 unsigned bits but would not fit in a signed int.
  EXPECT_EQ(settings.clockStart, 4294967000u);
  EXPECT_EQ(settings.windowsDir, "/cache/lockstep");
}

// The clock rows sit just outside the unsigned 32-bit range: 4294967296 is 2^32, one more than the
// largest value, and -1 must not wrap round to it. "window,sound" shows that one unknown name
// spoils the whole list, even after a known one.
TEST_F(SettingsTest, RefusesValuesThatCannotBeUsed) {
  const std::pair<const char*, const char*> cases[] = {
      {"LOCKSTEP_DRIVER", "x11"},
      {"LOCKSTEP_FAULTS", "window,sound"},
      {"LOCKSTEP_WINDOWED", "yes"},
      {"LOCKSTEP_RENDERER", "opengl"},
      {"LOCKSTEP_CLOCK_START", "4294967296"},
      {"LOCKSTEP_CLOCK_START", "-1"},
  };
  for (const auto& [name, value] : cases) {
    ::setenv(name, value, 1);
    Settings settings;
    std::string error;
    EXPECT_FALSE(ReadSettingsFromEnvironment(settings, error)) << name << "=" << value;
    // Searching backwards from position 0 can match only at the start, so this asks that the
    // message begin with the variable at fault.
    EXPECT_EQ(error.rfind(name, 0), 0u) << error;
    ::unsetenv(name);
  }
}

TEST_F(SettingsTest, TheDefaultFolderIsTheUsersOwnCacheOrNone) {
  struct Case {
    const char* cache;  // XDG_CACHE_HOME, nullptr for unset
    const char* home;   // HOME, nullptr for unset
    const char* expected;  // nullptr: refused
  };
  const Case cases[] = {
      {"/cache", "/home/player", "/cache/lockstep"},
      {nullptr, "/home/player", "/home/player/.cache/lockstep"},
      {"cache", "/home/player", "/home/player/.cache/lockstep"},  // a relative cache folder is none
      {"", "/home/player", "/home/player/.cache/lockstep"},
      {nullptr, nullptr, nullptr},  // never a folder other users share, such as /tmp/lockstep
      {nullptr, "", nullptr},
      {nullptr, "home", nullptr},
  };
  for (const Case& c : cases) {
    // Unset and empty are separate cases, and setenv needs a real text, so nullptr becomes
    // unsetenv. Both variables are written for each row, which leaves nothing over from the row
    // before.
    auto set = [](const char* name, const char* value) {
      if (value) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    };
    set("XDG_CACHE_HOME", c.cache);
    set("HOME", c.home);
    Settings settings;
    std::string error;
    std::string label = std::string(c.cache ? c.cache : "(unset)") + " / " + (c.home ? c.home : "(unset)");
    if (c.expected) {
      ASSERT_TRUE(ReadSettingsFromEnvironment(settings, error)) << label << ": " << error;
      EXPECT_EQ(settings.windowsDir, c.expected) << label;
    } else {
      EXPECT_FALSE(ReadSettingsFromEnvironment(settings, error)) << label << " gave " << settings.windowsDir;
      EXPECT_EQ(error.rfind("LOCKSTEP_WINDIR: not set", 0), 0u) << error;
    }
  }
  // A folder named outright needs neither.
  ::unsetenv("HOME");
  ::setenv("LOCKSTEP_WINDIR", "/games/windows", 1);
  Settings settings;
  std::string error;
  ASSERT_TRUE(ReadSettingsFromEnvironment(settings, error)) << error;
  EXPECT_EQ(settings.windowsDir, "/games/windows");
}

// The game makes its working folder current as it starts; a relative folder read after
// that would name another place, so the settings hold it absolute from the start.
TEST_F(SettingsTest, ARelativeWindowsFolderIsTakenFromWhereTheProgramStarted) {
  const std::string top = testing::MakeTempFolder();
  const std::string here = top + "/games/here";
  ASSERT_EQ(::mkdir((top + "/games").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(here.c_str(), 0755), 0);
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(here.c_str()), 0);
  // Neither "a" nor "b" is ever created, so the steps "." and ".." and doubled slashes must be
  // resolved without the folders existing. For "a/../b//Windows" the "a" is cancelled by "..",
  // leaving "b/Windows" below the starting folder.
  const std::pair<const char*, std::string> cases[] = {
      {"Windows", here + "/Windows"},
      {"./Windows/", here + "/Windows"},
      {"a/../b//Windows", here + "/b/Windows"},
      {"../Windows", top + "/games/Windows"},
      {".", here},
      {"/games/windows", "/games/windows"},  // an absolute one stays as it is
  };
  for (const auto& [windir, expected] : cases) {
    ::setenv("LOCKSTEP_WINDIR", windir, 1);
    Settings settings;
    std::string error;
    // EXPECT rather than ASSERT, so that a failing row still reaches the chdir back below.
    EXPECT_TRUE(ReadSettingsFromEnvironment(settings, error)) << windir << ": " << error;
    EXPECT_EQ(settings.windowsDir, expected) << windir;
  }
  // Leave the temporary folder before it is removed; otherwise later tests would run in a current
  // folder that no longer exists.
  ASSERT_EQ(::chdir(previous), 0);
  testing::RemoveFolder(top);
}

// The game forms its paths below the folder in texts of 259 characters: a folder that
// leaves no room for them is refused when the settings are read, never cut later.
TEST_F(SettingsTest, AWindowsFolderTooLongForTheGamesPathsIsRefused) {
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // Pads start with "w" to exactly length characters. The length must not be below start's own
  // size, as the unsigned subtraction would wrap to a huge count.
  const auto named = [](std::string start, size_t length) { return start + std::string(length - start.size(), 'w'); };
  struct Case {
    const char* variable;
    std::string value;
    std::string folder;  // the folder the length is counted on; refused when longer than the limit
  };
  const std::string longest = named("/games/", kMaxWindowsDirLength);
  // The limit applies to the absolute path, not to the text typed. With a current folder of 40
  // characters and the limit of 225, this is 185 long, and 40 + 1 + 185 makes 226. The current
  // folder itself must be shorter than the limit.
  const std::string relative = named("w", kMaxWindowsDirLength - std::string(here).size());  // "here/" + it: one over
  // The first row is exactly at the limit and accepted; the other three are one over. In the last,
  // "/lockstep" adds 9 characters to a cache folder of 217, giving 226.
  const Case cases[] = {
      {"LOCKSTEP_WINDIR", longest, longest},
      {"LOCKSTEP_WINDIR", longest + "w", longest + "w"},
      {"LOCKSTEP_WINDIR", relative, std::string(here) + "/" + relative},
      {"XDG_CACHE_HOME", named("/", kMaxWindowsDirLength - 9 + 1), named("/", kMaxWindowsDirLength - 9 + 1) + "/lockstep"},
  };
  for (const Case& c : cases) {
    ::setenv(c.variable, c.value.c_str(), 1);
    Settings settings;
    std::string error;
    // The result is kept so that the variable can be cleared before any check; LOCKSTEP_WINDIR
    // would otherwise still be set when the XDG_CACHE_HOME row runs.
    const bool read = ReadSettingsFromEnvironment(settings, error);
    ::unsetenv(c.variable);
    if (c.folder.size() <= kMaxWindowsDirLength) {
      EXPECT_TRUE(read) << c.value.size() << ": " << error;
      EXPECT_EQ(settings.windowsDir, c.folder);
    } else {
      EXPECT_FALSE(read) << c.value.size();
      // The message names LOCKSTEP_WINDIR even when the folder came from XDG_CACHE_HOME, and
      // quotes the resolved folder. The 225 is written out, so it has to change together with
      // kMaxWindowsDirLength.
      EXPECT_EQ(error, "LOCKSTEP_WINDIR: " + c.folder + ": longer than 225 characters, too long for the game's paths below it");
    }
  }
}

class WindowsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::MakeTempFolder(); }
  // Write permission returns first, since an ordinary user cannot delete entries inside a
  // read-only folder. In tests that make no "locked" folder the chmod fails, and its result is
  // ignored.
  void TearDown() override {
    ::chmod((folder_ + "/locked").c_str(), 0755);
    testing::RemoveFolder(folder_);
  }
  std::string folder_;
};

TEST_F(WindowsFolderTest, MakesTheFolderAndItsTempFolder) {
  std::string error;
  ASSERT_TRUE(PrepareWindowsFolder(folder_ + "/a/b/Windows", error)) << error;
  struct stat status {};
  ASSERT_EQ(::stat((folder_ + "/a/b/Windows/Temp").c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // Folders that already exist count as success, or the program could start only once.
  EXPECT_TRUE(PrepareWindowsFolder(folder_ + "/a/b/Windows", error)) << "a second start: " << error;
}

TEST_F(WindowsFolderTest, RefusesWhatCannotBeUsedAsAFolder) {
  // The unnamed stream closes at the end of the statement, so the file is on disk before the
  // folder is tried.
  std::ofstream(folder_ + "/file") << "x";
  ::mkdir((folder_ + "/plain").c_str(), 0755);
  std::ofstream(folder_ + "/plain/Temp") << "x";
  ::mkdir((folder_ + "/locked").c_str(), 0555);
  std::vector<std::string> refused = {
      folder_ + "/file",          // a file
      folder_ + "/file/Windows",  // beneath a file
      folder_ + "/plain",         // its Temp is a file
      "/proc/self",               // a folder nobody may make folders in
  };
  // Root passes the permission check on mode 0555, so this row would be accepted there and is left
  // out.
  if (::geteuid() != 0) refused.push_back(folder_ + "/locked");  // read-only (root writes anyway)
  for (const std::string& path : refused) {
    std::string error;
    EXPECT_FALSE(PrepareWindowsFolder(path, error)) << path;
    // For "/plain" the message must still begin with the folder asked for, although the obstacle
    // is the Temp below it.
    EXPECT_EQ(error.rfind("LOCKSTEP_WINDIR: " + path, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace lockstep::platform
