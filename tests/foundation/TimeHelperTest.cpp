/*
 * Checks how server time follows from the device clock: the correction is device time minus server
 * time, so server time is device time minus the correction. Each test begins at the same manual
 * clock reading. SetUp makes no TimeHelper call, so a test that needs a certain correction first
 * hands over a server time, then shifts or advances the clock and reads the result.
 */
#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tovik {
namespace {

using kit::Clock;

class TimeHelperTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::useManualTime(1'800'000'000); }
};

TEST_F(TimeHelperTest, BeforeAnyServerTimeTheDeviceTimeHolds) {
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), Clock::now());
    EXPECT_DOUBLE_EQ(TimeHelper::getTimeCorrection(), 0);
}

TEST_F(TimeHelperTest, SettingTheDeviceClockLeavesServerTimeInPlace) {
    TimeHelper::setTimeCorrection(Clock::now() - 100);
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), Clock::now() - 100);
    double server = TimeHelper::getServerSystemTime();
    // The wall shift takes the correction from 100 to 3700, so server time stands still, whereas
    // advance(10) is elapsed time and carries server time along.
    Clock::shiftWallTime(3600);
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), server);
    EXPECT_DOUBLE_EQ(TimeHelper::systemTimeToLocalTime(TimeHelper::getServerSystemTime()), Clock::now());
    Clock::advance(10);
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), server + 10);
}

TEST_F(TimeHelperTest, OnlyJumpsOfMoreThanSixtySecondsAreClockChanges) {
    TimeHelper::setTimeCorrection(Clock::now());
    double server = TimeHelper::getServerSystemTime();

    Clock::shiftWallTime(30);
    EXPECT_FALSE(TimeHelper::checkSystemTimeCorrection());
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), server + 30);

    // The reference is read again because the 30 seconds went into server time; of the next jump
    // just the 61 are compensated, not 91.
    server = TimeHelper::getServerSystemTime();
    Clock::shiftWallTime(61);
    EXPECT_TRUE(TimeHelper::checkSystemTimeCorrection());
    EXPECT_DOUBLE_EQ(TimeHelper::getServerSystemTime(), server);

    // The limit is exclusive and holds for backward jumps too: -60 is no clock change, -61 is one.
    Clock::shiftWallTime(-60);
    EXPECT_FALSE(TimeHelper::checkSystemTimeCorrection());
    Clock::shiftWallTime(-61);
    EXPECT_TRUE(TimeHelper::checkSystemTimeCorrection());
}

TEST_F(TimeHelperTest, ANewServerTimeForgetsEarlierChanges) {
    TimeHelper::setTimeCorrection(Clock::now() - 5);
    Clock::shiftWallTime(-600);
    EXPECT_DOUBLE_EQ(TimeHelper::getTimeCorrection(), 5 - 600);
    // The jump had made the correction 5 - 600 = -595; a new server time replaces it whole, giving
    // 7 rather than 7 - 600.
    TimeHelper::setTimeCorrection(Clock::now() - 7);
    EXPECT_DOUBLE_EQ(TimeHelper::getTimeCorrection(), 7);
}

TEST_F(TimeHelperTest, ReadersNeverSeeAHalfWrittenCorrection) {
    // Set before the reader starts, so 100 and 200 are the only values it may meet.
    TimeHelper::setTimeCorrection(Clock::now() - 100);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            double correction = TimeHelper::getTimeCorrection();
            if (correction != 100 && correction != 200) ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i) TimeHelper::setTimeCorrection(Clock::now() - (i % 2 ? 100 : 200));
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

TEST_F(TimeHelperTest, ClockChangeWritesTheTimeReport) {
    kit::log::Capture capture;
    TimeHelper::setTimeCorrection(Clock::now() - 100);
    // Server time stays at 1800000000 - 100 = 1799999900. The report gives the correction as it
    // was set, 100, beside the one in force after the jump, 100 + 120 = 220.
    Clock::shiftWallTime(120);
    EXPECT_TRUE(TimeHelper::onSystemTimeChanged());
    EXPECT_TRUE(capture.contains("ServerSystemTime: 1799999900.000000", kit::log::Debug));
    EXPECT_TRUE(capture.contains("      Time Debug", kit::log::Info));
    EXPECT_TRUE(capture.contains("Server correction: 100.000000", kit::log::Info));
    EXPECT_TRUE(capture.contains("Actual correction: 220.000000", kit::log::Info));
}

}  // namespace
}  // namespace tovik
