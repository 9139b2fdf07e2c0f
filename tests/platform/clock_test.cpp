#include <gtest/gtest.h>

#include "platform/clock.h"

using korvane::platform::LocalTime;
using korvane::platform::VirtualClock;

TEST(VirtualClock, SleepAdvancesSteadyAndLocalTimeAtOnce) {
    VirtualClock clock(LocalTime{2024, 3, 5, 23, 59, 58, 0, 2});
    clock.sleep(2.5);
    clock.sleep(-1);  // a negative wait is no wait
    EXPECT_DOUBLE_EQ(clock.steady_seconds(), 2.5);
    EXPECT_DOUBLE_EQ(clock.slept_seconds(), 2.5);
    const LocalTime t = clock.local_now();
    EXPECT_EQ(t.day, 6);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.microsecond, 500000);
    EXPECT_EQ(t.weekday, 3);  // 6 March 2024 was a Wednesday
}

TEST(VirtualClock, AdvanceMovesTimeWithoutCountingAsSleep) {
    VirtualClock clock;
    clock.advance(4);
    EXPECT_DOUBLE_EQ(clock.steady_seconds(), 4);
    EXPECT_DOUBLE_EQ(clock.slept_seconds(), 0);
}

TEST(VirtualClock, SetLocalTimeKeepsSteadyTimeMonotonic) {
    VirtualClock clock;
    clock.sleep(10);
    clock.set_local_time(LocalTime{2024, 1, 1, 12, 30, 0, 0, 1});
    EXPECT_DOUBLE_EQ(clock.steady_seconds(), 10);
    clock.sleep(60);
    EXPECT_EQ(clock.local_now().minute, 31);
    EXPECT_EQ(clock.local_now().hour, 12);
}
