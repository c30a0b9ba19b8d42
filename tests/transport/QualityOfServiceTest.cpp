/*
 * Checks how QualityOfService turns round-trip times into a quality level and when it tells its
 * delegate. Measurements from commands and keep-alives enter a MedianQueue of limited size, whose
 * mean picks the level. Signing in, signing out and reconnecting change whether that level is
 * shown at all. The delegate here counts the notifications.
 */
#include "transport/QualityOfService.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovik {
namespace {

struct CountingDelegate : QosDelegate {
    int updates = 0;
    void onQosUpdate() override { ++updates; }
};

class QualityOfServiceTest : public ::testing::Test {
protected:
    void SetUp() override { qos.setDelegate(delegate); }
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    QualityOfService qos;
};

TEST(MedianQueueTest, AveragesTheHeldValuesCountingAMissAsFiveSeconds) {
    struct Case {
        std::vector<int32_t> values;
        int32_t mean;
    };
    // The mean divides by the number of values held, so two values in a queue of five give (100 +
    // 300) / 2 = 200. With whole numbers, (1 + 2) / 2 gives 1.
    const std::vector<Case> cases = {
        {{}, 0},
        {{100, 300}, 200},                     // the count, not the size, divides
        {{100, 100, 100, 100, -1}, 1080},      // (4 x 100 + 5000) / 5
        {{5000, 100, 100, 100, 100, 100}, 100},  // the sixth replaces the oldest
        {{1, 2}, 1},                            // truncated toward zero
    };
    for (const auto& c : cases) {
        MedianQueue queue(5);
        for (auto v : c.values) queue.add(v);
        EXPECT_EQ(queue.medium(), c.mean) << c.values.size() << " values";
    }
}

TEST(MedianQueueTest, ResetForgetsTheValuesAndTheCursorWraps) {
    MedianQueue queue(2);
    queue.add(10);
    queue.add(20);
    // Two adds in a queue of two bring the cursor back to the start, so the next add would replace
    // the oldest value.
    EXPECT_EQ(queue.cursor(), 0);
    EXPECT_EQ(queue.count(), 2);
    queue.reset();
    EXPECT_EQ(queue.medium(), 0);
    queue.add(40);
    // With 10 or 20 still held the mean would be lower than 40.
    EXPECT_EQ(queue.medium(), 40);
}

TEST_F(QualityOfServiceTest, LevelsFollowTheMeanOfTheLastFiveRoundTrips) {
    struct Case {
        int32_t ms;
        int level;
        const char* name;
    };
    // Each limit belongs to the better level: 250 is still excellent, 251 is good. A miss counts
    // as 5000, which is above 4000 and so an error.
    const std::vector<Case> cases = {
        {1, 5, "excellent"}, {250, 5, "excellent"}, {251, 4, "good"},  {500, 4, "good"},
        {501, 3, "medium"},  {1000, 3, "medium"},   {1001, 2, "poor"}, {2000, 2, "poor"},
        {2001, 1, "bad"},    {4000, 1, "bad"},      {4001, 0, "error"}, {-1, 0, "error"},
    };
    for (const auto& c : cases) {
        // A new meter for each case, as values left from the case before would shift the mean. It
        // also runs without a delegate.
        QualityOfService meter;
        for (int i = 0; i < 5; ++i) meter.onSupernodeKeepAlive(c.ms);
        EXPECT_EQ(meter.getQosState(), c.level) << c.ms;
        EXPECT_EQ(QualityOfService::toString(meter.getQosState()), c.name) << c.ms;
    }
}

TEST_F(QualityOfServiceTest, AMissedKeepAliveCountsAsFiveThousandMilliseconds) {
    for (int i = 0; i < 4; ++i) qos.onRelayKeepAlive(100);
    qos.onRelayKeepAlive(-1);
    // The keep-alive reading already holds the 5000 put in for the miss, whereas the last response
    // time of a command keeps its raw -1.
    EXPECT_EQ(qos.relayKeepAlive(), 5000);
    EXPECT_EQ(qos.getNetworkDelay(), 1080);
    // (4 x 100 + 5000) / 5 = 1080 lies between 1001 and 2000, hence poor.
    EXPECT_EQ(qos.getQosState(), QosStatePoor);
    qos.onCommand(-1);
    EXPECT_EQ(qos.lastResponseTime(), -1);
}

TEST_F(QualityOfServiceTest, NotRelevantUntilTheFirstMeasurementWhichIsNotifiedEvenWithoutChange) {
    EXPECT_EQ(qos.getQosState(), QosStateNotRelevant);
    // Signing in notifies although there is no measurement yet and the state stays as it was.
    qos.onSignedIn();
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_EQ(qos.getQosState(), QosStateNotRelevant);
    qos.onCommand(100);
    EXPECT_EQ(qos.getQosState(), QosStateExcellent);
    EXPECT_EQ(delegate->updates, 2);
    qos.onSignedOut();
    EXPECT_EQ(qos.getQosState(), QosStateNotRelevant);
    EXPECT_EQ(delegate->updates, 3);
    // Same level and delay as before sign-out: told anyway, relevance changed.
    qos.onCommand(100);
    EXPECT_EQ(delegate->updates, 4);
    qos.onCommand(100);
    // The same measurement again changes neither level, delay nor relevance, so no notification
    // follows.
    EXPECT_EQ(delegate->updates, 4);
}

TEST_F(QualityOfServiceTest, ReconnectingIsReportedUntilSignedInWhateverTheMeasurements) {
    qos.onCommand(100);
    qos.onReconnect();
    qos.onCommand(3000);
    EXPECT_EQ(qos.getQosState(), QosStateReconnecting);
    // Had the 100 been kept, the delay would be (100 + 3000) / 2 = 1550.
    EXPECT_EQ(qos.getNetworkDelay(), 3000);  // the reset forgot the 100
    qos.onSignedIn();
    // The values gathered while reconnecting survive the sign-in: 3000 lies between 2001 and 4000.
    EXPECT_EQ(qos.getQosState(), QosStateBad);
}

TEST_F(QualityOfServiceTest, AMeanOfZeroChangesNothing) {
    qos.onCommand(0);
    EXPECT_EQ(qos.getQosState(), QosStateNotRelevant);
    EXPECT_EQ(delegate->updates, 0);
    // The zero is still recorded as the last response time, though it makes no state and no
    // notification.
    EXPECT_EQ(qos.lastResponseTime(), 0);
}

TEST_F(QualityOfServiceTest, LogStringAndIconsNameTheLevel) {
    for (int i = 0; i < 5; ++i) qos.onCommand(600);
    EXPECT_EQ(qos.logString(), "Connection is medium; Network delay is 600 ms");
    EXPECT_EQ(QualityOfService::imageNameForState(QosStateMedium), "connection_2.png");
    EXPECT_EQ(QualityOfService::imageNameForState(QosStateError), "connection_error.png");
    EXPECT_EQ(QualityOfService::imageNameForState(QosStateReconnecting), "connection_error.png");
    // A number that is no state gets an ordinary icon but the name "unknown".
    EXPECT_EQ(QualityOfService::imageNameForState(9), "connection_4.png");
    EXPECT_EQ(QualityOfService::toString(9), "unknown");
}

}  // namespace
}  // namespace tovik
