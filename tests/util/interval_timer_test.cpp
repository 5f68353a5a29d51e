#include "util/interval_timer.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>

#include "support/headless_platform.h"

namespace {

using lockstep::testing::HeadlessPlatform;

// Every test starts from a reset, so each slot counts from the same moment.
class IntervalTimerTest : public HeadlessPlatform {
 protected:
  void SetUp() override {
    HeadlessPlatform::SetUp();
    CheckInterval(0, INTERVAL_RESET_ALL);
  }
};

TEST_F(IntervalTimerTest, FiresOncePerIntervalCountedFromTheFiring) {
  Sleep(10);
  EXPECT_EQ(CheckInterval(10, 2), 1);
  EXPECT_EQ(CheckInterval(10, 2), 0) << "a second test in the same millisecond";
  Sleep(9);
  EXPECT_EQ(CheckInterval(10, 2), 0);
  Sleep(1);
  EXPECT_EQ(CheckInterval(10, 2), 1) << "exactly the interval fires";
}

TEST_F(IntervalTimerTest, LateTestFiresOnceAndNeverCatchesUp) {
  Sleep(35);  // three and a half intervals late
  EXPECT_EQ(CheckInterval(10, 0), 1);
  EXPECT_EQ(CheckInterval(10, 0), 0);
  Sleep(9);
  EXPECT_EQ(CheckInterval(10, 0), 0) << "the next interval counts from the late firing";
  Sleep(1);
  EXPECT_EQ(CheckInterval(10, 0), 1);
}

TEST_F(IntervalTimerTest, ZeroIntervalFiresOnEveryTest) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CheckInterval(0, 4), 1) << "test " << i;
}

TEST_F(IntervalTimerTest, SlotsAreIndependent) {
  Sleep(10);
  EXPECT_EQ(CheckInterval(10, 1), 1);
  Sleep(5);
  EXPECT_EQ(CheckInterval(10, 2), 1) << "slot 2 has not fired since the reset";
  Sleep(5);
  EXPECT_EQ(CheckInterval(10, 1), 1);
  EXPECT_EQ(CheckInterval(10, 2), 0);
}

TEST_F(IntervalTimerTest, ResetNeverFiresAndMakesEverySlotWaitAFullInterval) {
  for (int32_t slot : {0, 50, 99}) EXPECT_EQ(CheckInterval(0, slot), 1);
  Sleep(500);
  EXPECT_EQ(CheckInterval(0, INTERVAL_RESET_ALL), 0);
  for (int32_t slot : {0, 50, 99}) EXPECT_EQ(CheckInterval(100, slot), 0) << "slot " << slot;
  Sleep(100);
  for (int32_t slot : {0, 50, 99}) EXPECT_EQ(CheckInterval(100, slot), 1) << "slot " << slot;
}

TEST_F(IntervalTimerTest, SlotsOutsideTheTableNeverFireAndChangeNothing) {
  Sleep(10);
  for (int32_t slot : {100, -2, 1000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(CheckInterval(0, slot), 0) << "slot " << slot;
  }
  // Neither a reset nor a firing reached the table.
  EXPECT_EQ(CheckInterval(10, 0), 1);
  EXPECT_EQ(CheckInterval(10, 99), 1);
}

// The clock wraps after 2^32 ms. A slot that fired just before the wrap must fire again one
// interval later, not 49.7 days later.
class IntervalTimerWrapTest : public HeadlessPlatform {
 protected:
  IntervalTimerWrapTest() { options_.clockStart = 0xFFFFFFFFu - 19; }  // 20 ms before the wrap
};

TEST_F(IntervalTimerWrapTest, SlotKeepsFiringAcrossTheWrapOfTheClock) {
  CheckInterval(0, INTERVAL_RESET_ALL);
  const uint32_t before = timeGetTime();
  Sleep(5);
  EXPECT_EQ(CheckInterval(10, 3), 0);
  Sleep(20);  // the clock now reads a few ms after the wrap
  ASSERT_LT(timeGetTime(), before) << "the clock should have wrapped";
  EXPECT_EQ(CheckInterval(10, 3), 1);
  Sleep(9);
  EXPECT_EQ(CheckInterval(10, 3), 0);
  Sleep(1);
  EXPECT_EQ(CheckInterval(10, 3), 1);
}

// A slot that never fired holds 0, so its first test fires once the clock reads at least
// the interval. The table must be untouched for that, so the check runs in a fresh process.
class IntervalTimerFreshTest : public HeadlessPlatform {
 protected:
  IntervalTimerFreshTest() { options_.clockStart = 5; }
};

TEST_F(IntervalTimerFreshTest, NeverFiredSlotFiresOnceTheClockReadsTheInterval) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int early = CheckInterval(10, 7);  // the clock reads 5
        Sleep(5);
        const int onTime = CheckInterval(10, 7);  // the clock reads 10
        const int again = CheckInterval(10, 7);
        const int code = early == 0 && onTime == 1 && again == 0 ? 0 : 1;
        lockstep::testing::RemoveFolder(Folder());
        std::_Exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
