#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/settings.h"

namespace lockstep::platform {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"LOCKSTEP_DRIVER", "LOCKSTEP_FAULTS", "LOCKSTEP_WINDOWED", "LOCKSTEP_CLOCK_START",
                             "LOCKSTEP_WINDIR", "XDG_CACHE_HOME"}) {
      ::unsetenv(name);
    }
  }
};

TEST_F(SettingsTest, ReadsTheEnvironment) {
  ::setenv("LOCKSTEP_DRIVER", "headless", 1);
  ::setenv("LOCKSTEP_FAULTS", "window, no-gamma,fonts", 1);
  ::setenv("LOCKSTEP_WINDOWED", "1", 1);
  ::setenv("LOCKSTEP_CLOCK_START", "4294967000", 1);
  ::setenv("XDG_CACHE_HOME", "/cache", 1);
  Settings settings;
  std::string error;
  ASSERT_TRUE(ReadSettingsFromEnvironment(settings, error)) << error;
  EXPECT_EQ(settings.driver, "headless");
  EXPECT_EQ(settings.faults, static_cast<uint32_t>(Fault::Window) | static_cast<uint32_t>(Fault::NoGamma) |
                                 static_cast<uint32_t>(Fault::Fonts));
  EXPECT_TRUE(settings.windowed);
  EXPECT_EQ(settings.clockStart, 4294967000u);
  EXPECT_EQ(settings.windowsDir, "/cache/lockstep");
}

TEST_F(SettingsTest, RefusesValuesThatCannotBeUsed) {
  const std::pair<const char*, const char*> cases[] = {
      {"LOCKSTEP_DRIVER", "x11"},
      {"LOCKSTEP_FAULTS", "window,sound"},
      {"LOCKSTEP_WINDOWED", "yes"},
      {"LOCKSTEP_CLOCK_START", "4294967296"},
      {"LOCKSTEP_CLOCK_START", "-1"},
  };
  for (const auto& [name, value] : cases) {
    ::setenv(name, value, 1);
    Settings settings;
    std::string error;
    EXPECT_FALSE(ReadSettingsFromEnvironment(settings, error)) << name << "=" << value;
    EXPECT_EQ(error.rfind(name, 0), 0u) << error;
    ::unsetenv(name);
  }
}

}  // namespace
}  // namespace lockstep::platform
