// The review prompt's decision table and its timer, on the manual clock.
#include "app/AlertReview.h"
#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

constexpr double kDay = 86400;

// A delegate that records how each prompt finished.
class Finishes : public AlertReviewDelegate {
public:
    void alertReview(AlertReview&, bool reschedule) override { outcomes.push_back(reschedule); }
    std::vector<bool> outcomes;
};

class AlertReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(0);
        TovikAppDelegate::sharedInstance().window()->makeKeyAndVisible();
        const double now = kit::Clock::nowSinceReferenceDate();
        auto* config = TovikConfig::get();
        // A user who qualifies: 5 days, 10 minutes of talk, nothing in the last day,
        // 3 minutes in the foreground, signed in, on the contacts screen.
        config->setVersionToRate(Version::getAppVersion());
        config->setInstallDate(now - 5 * kDay);
        config->setLaunchCount(3);
        config->saveTalkTime(600);
        config->setLastCrashDate(now - 2 * kDay);
        config->setLastReportDate(now - 2 * kDay);
        Tovik::saveAppEnteredForeground(now - 180);
        Tovik::getClient()->setSignedIn(true);
        Tovik::setTalkScreenVisible(false);
    }
    void TearDown() override { Tovik::getClient()->setSignedIn(false); }
    // Evaluates one prompt: its alert, or nullptr when it finished.
    std::shared_ptr<kit::ui::AlertView> evaluate() {
        review_ = std::make_shared<AlertReview>(finishes_);
        review_->showReviewPrompt();
        return review_->alert();
    }

    std::shared_ptr<Finishes> finishes_ = std::make_shared<Finishes>();
    std::shared_ptr<AlertReview> review_;
};

TEST_F(AlertReviewTest, AQualifyingUserIsAskedAndTheAnswerIsKeptAndTracked) {
    const auto alert = evaluate();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(AlertReview::shouldStartTimer());
    AnalyticsTrackerImpl::get().start("01/01/01");
    alert->tapButtonAtIndex(AlertReview::Decline);
    EXPECT_TRUE(TovikConfig::get()->getUserHasDeclined());
    EXPECT_EQ(finishes_->outcomes, std::vector<bool>{false});
    EXPECT_FALSE(AlertReview::shouldStartTimer());
    const auto sink = std::static_pointer_cast<RecordingAnalyticsSink>(AnalyticsTrackerImpl::get().sink());
    const auto hits = sink->hits();
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.back().action, "rate");
    EXPECT_EQ(hits.back().label, "no");
    EXPECT_EQ(hits.back().value, 2);
}

TEST_F(AlertReviewTest, NotNowStartsTheTalkTimeRequirementAgain) {
    const auto alert = evaluate();
    ASSERT_NE(alert, nullptr);
    alert->tapButtonAtIndex(AlertReview::NotNow);
    EXPECT_EQ(TovikConfig::get()->getTalktime(), 0);
    EXPECT_EQ(TovikConfig::get()->getLaunchCount(), 0);
    EXPECT_FALSE(TovikConfig::get()->getUserHasRated());
}

struct Moment {
    const char* name;
    void (*change)();
    bool reschedule;
};

class AlertReviewMomentTest : public AlertReviewTest, public ::testing::WithParamInterface<Moment> {};

TEST_P(AlertReviewMomentTest, AMomentThatIsNotRightFinishesWithoutAsking) {
    GetParam().change();
    EXPECT_EQ(evaluate(), nullptr);
    EXPECT_EQ(finishes_->outcomes, std::vector<bool>{GetParam().reschedule});
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AlertReviewMomentTest,
    ::testing::Values(
        Moment{"NewVersion", [] { TovikConfig::get()->setVersionToRate("0.0.1"); }, false},
        Moment{"FourDays",
               [] { TovikConfig::get()->setInstallDate(kit::Clock::nowSinceReferenceDate() - 4 * kDay); }, false},
        Moment{"Rated", [] { TovikConfig::get()->setUserHasRated(true); }, false},
        Moment{"ReportADayAgo",
               [] { TovikConfig::get()->setLastReportDate(kit::Clock::nowSinceReferenceDate() - kDay); }, false},
        Moment{"CrashADayAgo",
               [] { TovikConfig::get()->setLastCrashDate(kit::Clock::nowSinceReferenceDate() - kDay); }, false},
        Moment{"LittleTalk", [] { TovikConfig::get()->clearTotalTalkTime(); }, true},
        Moment{"JustInFront", [] { Tovik::saveAppEnteredForeground(kit::Clock::nowSinceReferenceDate() - 179); }, true},
        Moment{"SignedOut", [] { Tovik::getClient()->setSignedIn(false); }, true},
        Moment{"TalkScreen", [] { Tovik::setTalkScreenVisible(true); }, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(AlertReviewTest, TheFirstLookAfterAnUpdateOnlyRestartsTheCounters) {
    TovikConfig::get()->setVersionToRate("0.0.1");
    EXPECT_EQ(evaluate(), nullptr);
    EXPECT_EQ(TovikConfig::get()->getVersionToRate(), Version::getAppVersion());
    EXPECT_EQ(TovikConfig::get()->getLaunchCount(), 0);
    EXPECT_DOUBLE_EQ(TovikConfig::get()->getInstallDate(), kit::Clock::nowSinceReferenceDate());
}

TEST_F(AlertReviewTest, TheTimerFiresAfter300SecondsAndARescheduleArmsItAgain) {
    Tovik::setTalkScreenVisible(true);
    auto& app = TovikAppDelegate::sharedInstance();
    app.startReviewTimer();
    ASSERT_TRUE(app.reviewTimerRunning());
    kit::Clock::advance(299);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_TRUE(app.reviewTimerRunning());
    kit::Clock::advance(1);
    kit::RunLoop::main()->runUntilIdle();
    // The talk screen showed: looked at and armed again.
    EXPECT_TRUE(app.reviewTimerRunning());
    EXPECT_EQ(app.review(), nullptr);
    Tovik::setTalkScreenVisible(false);
    kit::Clock::advance(300);
    kit::RunLoop::main()->runUntilIdle();
    ASSERT_NE(app.review(), nullptr);
    EXPECT_NE(app.review()->alert(), nullptr);
    // A second firing while the prompt shows makes no second one.
    const auto shown = app.review();
    app.rateApp();
    EXPECT_EQ(app.review(), shown);
}

}  // namespace
}  // namespace tovik
