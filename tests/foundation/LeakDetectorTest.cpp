/*
 * Drives the shared LeakDetector with a hand-moved clock and reads its reports from captured log
 * lines. Tracked objects are dropped from the set once released and reported as stale once old
 * enough. In the report steps the clock is advanced first, then flush() is called, and only then
 * are the lines and counts checked.
 */
#include <gtest/gtest.h>

#include "foundation/LeakDetector.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

class LeakDetectorTest : public ::testing::Test {
protected:
    // Manual time makes the ages exact and lets a report fall due without waiting.
    void SetUp() override { kit::Clock::useManualTime(1000); }
    std::shared_ptr<LeakDetector> detector = LeakDetector::instance();
};

TEST_F(LeakDetectorTest, InactiveDetectorTracksNothing) {
    auto object = std::make_shared<int>(1);
    detector->track(object, "ignored");
    EXPECT_EQ(detector->trackedCount(), 0u);
    EXPECT_EQ(kit::Clock::pendingTimers(), 0u);
}

TEST_F(LeakDetectorTest, ReportsStaleObjectsAndDropsReleasedOnes) {
    detector->setActive(true);
    auto kept = std::make_shared<int>(1);
    auto released = std::make_shared<int>(2);
    detector->track(kept, "kept");
    detector->track(released, "released");
    EXPECT_EQ(detector->trackedCount(), 2u);
    // Drops the last owner, so the detector must not keep tracked objects alive. The next report
    // is what lowers the count from 2 to 1.
    released.reset();

    // The first report comes 10 seconds after the first object: nothing is older yet.
    kit::log::Capture capture;
    kit::Clock::advance(10);
    detector->flush();
    auto lines = capture.texts(kit::log::Debug);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], std::string(62, '-'));
    EXPECT_FALSE(capture.contains("Stale object"));
    EXPECT_TRUE(capture.contains("[LeakDetector] Removing released reference:\t<int: "));
    EXPECT_TRUE(capture.contains(" //released"));
    EXPECT_TRUE(capture.contains("[LeakDetector] Tracking 1 objects"));
    EXPECT_EQ(detector->trackedCount(), 1u);

    capture.clear();
    // The object tracked at 1000 is now seen at 1020, hence "20.00 sec ago". At an age of exactly
    // 10 seconds it was not yet stale.
    kit::Clock::advance(10);
    detector->flush();
    EXPECT_TRUE(capture.contains("[LeakDetector] Stale object:\t<int: "));
    EXPECT_TRUE(capture.contains(" //kept\t20.00 sec ago"));

    kept.reset();
    capture.clear();
    kit::Clock::advance(10);
    detector->flush();
    EXPECT_TRUE(capture.contains("[LeakDetector] Tracking 0 objects"));
    EXPECT_EQ(kit::Clock::pendingTimers(), 0u);  // reporting stopped with the set empty
}

TEST_F(LeakDetectorTest, YoungObjectsAreNotStale) {
    detector->setActive(true);
    kit::Clock::advance(5);
    auto object = std::make_shared<int>(1);
    detector->track(object);
    detector->flush();
    kit::log::Capture capture;
    // Asks for a report directly instead of waiting for the timer. The object was tracked at 1005
    // and the clock has not moved since, so its age is 0.
    detector->printStaleObects();
    detector->flush();
    EXPECT_FALSE(capture.contains("Stale object"));
    EXPECT_TRUE(capture.contains("[LeakDetector] Tracking 1 objects"));
}

}  // namespace
}  // namespace tovik
