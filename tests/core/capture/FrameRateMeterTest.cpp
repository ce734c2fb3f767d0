// Rates of frames delivered and drawn, for `quillet stats`.
#include "core/capture/FrameRateMeter.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(FrameRateMeterTest, CountsEventsOverTheLastSeconds) {
    // A 5-second window: at 12.5 s it covers 7.5 to 12.5 s, where 2.5 s of 30 a second gives 75
    // events, or 15 a second.
    FrameRateMeter meter(5);
    meter.start(0);
    // 30 a second for 10 s, then nothing.
    for (int i = 1; i <= 300; ++i)
        meter.add(i / 30.0);
    EXPECT_NEAR(meter.ratePerSecond(10.0), 30, 0.3);
    // Over a one-second window, one event more or less moves the rate by one, so the tolerance is
    // wider.
    EXPECT_NEAR(meter.ratePerSecond(10.0, 1), 30, 1.01);
    EXPECT_EQ(meter.total(), 300u);
    EXPECT_NEAR(meter.ratePerSecond(12.5), 15, 0.3) << "half the window is silent";
    EXPECT_EQ(meter.ratePerSecond(20.0), 0) << "all of it is silent";
    EXPECT_EQ(meter.total(), 300u) << "the total keeps what the window forgot";
}

TEST(FrameRateMeterTest, CountsSeveralAtOnceAndAYoungMeterOverItsAge) {
    FrameRateMeter meter(5);
    meter.start(100);
    meter.add(100.5, 10);
    meter.add(101, 20);
    // 30 events one second after start(100) read as 30 a second, so a meter younger than its
    // window divides by its age.
    EXPECT_NEAR(meter.ratePerSecond(101), 30, 1e-9) << "30 frames in the first second";
    EXPECT_EQ(meter.total(), 30u);
    meter.add(101.5, 0);
    EXPECT_EQ(meter.total(), 30u);
    EXPECT_NEAR(meter.ratePerSecond(101, 10), 30, 1e-9) << "a window beyond the horizon";
}

TEST(FrameRateMeterTest, WithoutEventsTheRateIsZero) {
    FrameRateMeter meter;
    EXPECT_EQ(meter.ratePerSecond(3), 0);
    meter.start(1);
    EXPECT_EQ(meter.ratePerSecond(3), 0);
    // With no time since start the rate is zero, not a division by zero.
    EXPECT_EQ(meter.ratePerSecond(1), 0) << "no time has passed";
}

} // namespace
} // namespace quillet
