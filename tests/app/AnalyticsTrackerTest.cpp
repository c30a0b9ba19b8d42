// The analytics facade over the recording sink: what is dropped before the start,
// the use and participation types from the stored times, and the forwarding of
// the hub's tracker events.
#include "app/AnalyticsTrackerImpl.h"
#include "config/TovikConfig.h"
#include "hub/events/NoticeEvents.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// The tracker is one shared instance, so each test gives it a new sink in SetUp. The hits and
// dispatches counted in a test are then its own.
class AnalyticsTrackerTest : public ::testing::Test {
protected:
    AnalyticsTrackerImpl& tracker_ = AnalyticsTrackerImpl::get();
    std::shared_ptr<RecordingAnalyticsSink> sink_ = std::make_shared<RecordingAnalyticsSink>();
    void SetUp() override { tracker_.setSink(sink_); }
};

TEST_F(AnalyticsTrackerTest, HitsBeforeTheStartAreLostAndTheStartSendsItsPageView) {
    tracker_.trackEvent("usage", "ch_add", "news", 0);
    EXPECT_FALSE(tracker_.dispatch());
    EXPECT_TRUE(sink_->hits().empty());
    tracker_.start("12/28/26");
    ASSERT_TRUE(tracker_.isReady());
    const auto hits = sink_->hits();
    // Exactly one hit shows that the event tracked before the start was dropped, not kept and sent
    // later.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, AnalyticsHit::Kind::PageView);
    EXPECT_EQ(hits[0].screenName, "pv");
    EXPECT_EQ(hits[0].dimensions.at(AnalyticsTrackerImpl::kInstallDateDimension), "12/28/26");
    EXPECT_EQ(hits[0].dimensions.at(AnalyticsTrackerImpl::kUseTypeDimension), "Zero");
    tracker_.stop();
    EXPECT_FALSE(tracker_.isReady());
    EXPECT_EQ(sink_->dispatches(), 1);
}

TEST_F(AnalyticsTrackerTest, WithoutATrackerNothingStarts) {
    // Replaces the sink from SetUp with none; start must then leave the tracker not ready.
    tracker_.setSink(nullptr);
    tracker_.start("12/28/26");
    EXPECT_FALSE(tracker_.isReady());
}

// One row of stored times in milliseconds, talking first and then listening, each as private,
// public and group. The use type compares public with private time, and the participation type
// compares talking with listening.
struct TimesCase {
    const char* name;
    int privateTalk, publicTalk, groupTalk, privateListen, publicListen, groupListen;
    const char* useType;
    const char* participationType;
};

class AnalyticsTypesTest : public AnalyticsTrackerTest, public ::testing::WithParamInterface<TimesCase> {};

TEST_P(AnalyticsTypesTest, TheTypesFollowTheSharesOfTheStoredTimes) {
    const auto& c = GetParam();
    auto* config = TovikConfig::get();
    // All six times are written in each case, because the configuration is shared and a value left
    // from another case would change the shares.
    config->savePrivateTalkTime(c.privateTalk);
    config->savePublicTalkTime(c.publicTalk);
    config->savePrivateGroupTalkTime(c.groupTalk);
    config->savePrivateListenTime(c.privateListen);
    config->savePublicListenTime(c.publicListen);
    config->savePrivateGroupListenTime(c.groupListen);
    EXPECT_EQ(AnalyticsTrackerImpl::getUseType(), c.useType);
    EXPECT_EQ(AnalyticsTrackerImpl::getParticipationType(), c.participationType);
}

// Below 60000 ms in total both types are Zero. With 20000 private talk and 80000 public listening,
// 80 percent is public and 80 percent is listening, which gives Public and Listener. At 70 percent
// public the use is Mixed. In the last row group time counts as private, 90000 of 100000, while
// talk and listening are even, hence Mixed.
INSTANTIATE_TEST_SUITE_P(Times, AnalyticsTypesTest,
                         ::testing::Values(TimesCase{"JustUnderAMinute", 0, 59999, 0, 0, 0, 0, "Zero", "Zero"},
                                           TimesCase{"AMinute", 0, 60000, 0, 0, 0, 0, "Public", "Talker"},
                                           TimesCase{"EightyPercentPublic", 20000, 0, 0, 0, 80000, 0, "Public", "Listener"},
                                           TimesCase{"SeventyPercentPublic", 30000, 70000, 0, 0, 0, 0, "Mixed", "Talker"},
                                           TimesCase{"MostlyPrivate", 0, 0, 50000, 40000, 10000, 0, "Private", "Mixed"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(AnalyticsTrackerTest, PerfEventsAreTimingsAndOtherValuesAreTruncated) {
    tracker_.start("12/28/26");
    // The last argument of the event asks for an immediate dispatch.
    tracker_.forward(TrackerEvent("perf", "signin", "", 1.75, true), "wifi");
    tracker_.forward(TrackerEvent("usage", "msg_out", "news", 2.9, false), "cell");
    const auto hits = sink_->hits();
    // The start's own page view comes first, so the forwarded events are at 1 and 2.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[1].kind, AnalyticsHit::Kind::Timing);
    EXPECT_DOUBLE_EQ(hits[1].value, 1.75);
    EXPECT_EQ(hits[1].dimensions.at(AnalyticsTrackerImpl::kConnectionTypeDimension), "wifi");
    EXPECT_EQ(hits[2].kind, AnalyticsHit::Kind::Event);
    // An ordinary event loses its fraction, 2.9 becoming 2, while the timing above keeps 1.75.
    EXPECT_DOUBLE_EQ(hits[2].value, 2);
    EXPECT_EQ(hits[2].dimensions.at(AnalyticsTrackerImpl::kConnectionTypeDimension), "cell");
    // Only the first asked to be sent at once.
    EXPECT_EQ(sink_->dispatches(), 1);
}

}  // namespace
}  // namespace tovik
