// The client's window as a person uses it: from the options, the support row opens
// the about screen, whose report row opens the problem report; a description typed
// on the keyboard and sent by mouse arrives at testnet with the client's log, and
// the report screen gives way to the about screen again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocalLog.h"
#include "app/TovikAppDelegate.h"
#include "foundation/SystemHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/ServicePages.h"
#include "testnet/TestNetwork.h"
#include "ui/common/Slydeck.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/ReportViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowReportTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        // As main() does: the log a report carries.
        kit::log::addLogger(LocalLog::sharedInstance());
        WindowProgramFixture::SetUp();
    }
    std::vector<testnet::ServicePages::Hit> reports() const {
        return ui_->network()->securePages().pages().hits("/report/");
    }
    // Pumps the window with the clock standing still, for the report on its way to
    // testnet: its request's deadline runs on the clock, so only real time passes.
    bool pumpWithTheClockStill(const std::function<bool()>& done) {
        return test::eventually([&] {
            XSync(display_, False);
            backend_->pumpOnce();
            ui_->pump();
            return done();
        });
    }
};

TEST_F(WindowReportTest, AProblemReportSentFromTheAboutScreenArrivesAtTestnetWithTheLog) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto about = pushedByRow<AboutViewController>(stack, "label_support");
    ASSERT_TRUE(about) << ui_->tree();
    const auto report = pushedByRow<ReportViewController>(stack, "options_feedback");
    ASSERT_TRUE(report) << ui_->tree();
    settle();

    ASSERT_TRUE(clickView(report->textReport())) << ui_->tree();
    typeKeys("the sound crackles");
    ASSERT_EQ(report->textReport()->text, "the sound crackles") << ui_->tree();
    ui_->saveScreen("window-report");
    TLOG_INFO("[TEST] logged before the report was sent");
    const auto send = centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_send"));
    ASSERT_TRUE(send) << ui_->tree();
    click(*send);
    ASSERT_TRUE(pumpUntil([&] { return report->busy(); })) << ui_->tree();
    ui_->saveScreen("window-report-sending");

    // The waits before the report goes, then its way to testnet.
    kit::Clock::advance(ReportViewController::kFirstWaitSeconds);
    pumpUntil([] { return false; }, 0.05);
    kit::Clock::advance(ReportViewController::kSecondWaitSeconds);
    ASSERT_TRUE(pumpWithTheClockStill([&] { return !reports().empty() && !report->busy(); })) << ui_->tree();
    const auto hits = reports();
    ASSERT_EQ(hits.size(), 1u);
    const auto data = hits[0].params.find("data");
    ASSERT_NE(data, hits[0].params.end());
    EXPECT_NE(data->second.find("the sound crackles"), std::string::npos);
    EXPECT_NE(data->second.find("[TEST] logged before the report was sent"), std::string::npos) << "the log";

    // Sent, the report screen gives way to the about screen.
    ASSERT_TRUE(pumpUntil([&] { return stack->topViewController() == about &&
                                       Tovik::getVisibleScreen() == AboutViewController::kVisibleScreenCode; }, 5))
        << ui_->tree();
    ui_->saveScreen("window-report-sent");
    EXPECT_EQ(reports().size(), 1u);
}

}  // namespace
}  // namespace tovik
