// The emulated display's 60 Hz refresh: where each refresh falls, on both drivers' clocks,
// and how the real driver waits for it and for a flip. A frame of the game is its drawing
// and one waiting flip, so the wait is where the program spends its time: it must sleep
// there, not spin, and never for a refresh more than the page needs.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/driver.h"
#include "platform/core/refresh.h"
#include "platform/core/runtime.h"
#include "support/case_name.h"
#include "support/headless_platform.h"

namespace lockstep {
namespace {

using platform::RefreshAfter;
using platform::RefreshMoment;

constexpr uint64_t kFrameUs = 16667;  // one refresh, rounded up

struct Moment {
  const char* name;
  uint64_t us;
};

// From the first frame to past a working day: a reckoning that drifts shows after minutes.
const Moment kMoments[] = {
    {"Start", 0},
    {"JustBeforeTheFirstRefresh", 16666},
    {"OnTheFirstRefresh", 16667},
    {"JustAfterTheFirstRefresh", 16668},
    {"OneSecond", 1000000},
    {"SevenMinutes", 417000000},
    {"OneHour", 3600000000},
    {"TenHoursAndABit", 36000012345},
    {"EightDays", 691200000001},
};

class NextRefresh : public ::testing::TestWithParam<Moment> {};

TEST_P(NextRefresh, FallsWithinOneFrameAfterTheMoment) {
  const uint64_t now = GetParam().us;
  const uint64_t next = RefreshAfter(now);
  EXPECT_GT(RefreshMoment(next), now);
  EXPECT_LE(RefreshMoment(next), now + kFrameUs);
  // And it is the first one: the refresh before it is not after the moment.
  EXPECT_LE(RefreshMoment(next - 1), now);
}

TEST_P(NextRefresh, IsNumberedAsSixtyASecond) {
  const uint64_t next = RefreshAfter(GetParam().us);
  // Refresh n falls at n / 60 s: 60 of them make a second, whatever the moment.
  EXPECT_EQ(RefreshMoment(next + 60) - RefreshMoment(next), 1000000u);
}

INSTANTIATE_TEST_SUITE_P(Moments, NextRefresh, ::testing::ValuesIn(kMoments),
                         testing::CaseName());

// The real driver, without a window: only its clock and its wait are used.
class RealDriverRefresh : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::MakeTempFolder();
    platform::Settings settings;
    settings.driver = "sdl";
    settings.windowsDir = folder_ + "/Windows";
    std::string error;
    ASSERT_TRUE(platform::Startup(settings, error)) << error;
  }
  void TearDown() override {
    platform::Shutdown();
    testing::RemoveFolder(folder_);
  }

  static long SleepsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;  // each time the thread gave up the core to wait
  }

 private:
  std::string folder_;
};

TEST_F(RealDriverRefresh, WaitsUntilTheRefreshItCounts) {
  platform::Driver& driver = platform::CurrentDriver();
  for (int frame = 0; frame < 10; ++frame) {
    const uint64_t before = driver.Microseconds();
    driver.WaitForRefresh();
    const uint64_t refresh = driver.RefreshCount();
    EXPECT_EQ(refresh, RefreshAfter(before)) << "frame " << frame;
    EXPECT_GE(driver.Microseconds(), RefreshMoment(refresh)) << "frame " << frame;
  }
}

// A wait that polls the clock in short sleeps or yields near the refresh wakes dozens of
// times a frame and keeps a core busy for nothing; one sleep to the refresh is enough.
TEST_F(RealDriverRefresh, SleepsOnceOrTwiceAFrameAndDoesNotSpin) {
  platform::Driver& driver = platform::CurrentDriver();
  driver.WaitForRefresh();  // in step with the refreshes from here on
  constexpr int kFrames = 30;
  const long before = SleepsOfThisThread();
  for (int frame = 0; frame < kFrames; ++frame) driver.WaitForRefresh();
  const long sleeps = SleepsOfThisThread() - before;
  EXPECT_LE(sleeps, 2 * kFrames) << sleeps << " wake-ups in " << kFrames << " frames";
  EXPECT_GE(sleeps, kFrames / 2) << "the wait did not sleep at all: it spun";
}

TEST_F(RealDriverRefresh, AFlipInTimeWaitsForTheNextRefresh) {
  platform::Driver& driver = platform::CurrentDriver();
  driver.WaitForFlip();
  for (int frame = 0; frame < 5; ++frame) {
    const uint64_t shown = driver.RefreshCount();
    driver.WaitForFlip();
    EXPECT_EQ(driver.RefreshCount(), shown + 1) << "frame " << frame;
    EXPECT_GE(driver.Microseconds(), RefreshMoment(shown + 1)) << "frame " << frame;
  }
}

// A present that waited for the monitor's vertical blank, or a renderer on a busy
// machine, can take a frame past its refresh. Holding the next flip for yet another
// refresh would show every other one only: the game at half its frame rate and, since
// the walkers step once a frame, at half its pace.
TEST_F(RealDriverRefresh, AFlipAfterASlowFrameDoesNotWaitForAnotherRefresh) {
  platform::Driver& driver = platform::CurrentDriver();
  driver.WaitForFlip();
  const uint64_t shown = driver.RefreshCount();
  // The frame goes on a little past the next refresh.
  while (driver.Microseconds() < RefreshMoment(shown + 1) + 2000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const long sleeps = SleepsOfThisThread();
  driver.WaitForFlip();
  EXPECT_EQ(SleepsOfThisThread(), sleeps) << "the flip waited although its refresh had passed";
  // It counts the refresh that has passed, never one still to come.
  EXPECT_GT(driver.RefreshCount(), shown);
  EXPECT_LE(RefreshMoment(driver.RefreshCount()), driver.Microseconds());
  // And the frame after it waits as usual.
  const uint64_t caughtUp = driver.RefreshCount();
  driver.WaitForFlip();
  EXPECT_EQ(driver.RefreshCount(), caughtUp + 1);
}

}  // namespace
}  // namespace lockstep
