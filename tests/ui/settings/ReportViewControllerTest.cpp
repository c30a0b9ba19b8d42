/*
 * Drives the problem report form on a signed-in UI harness through its three outcomes: an empty
 * text refused, a report delivered to the test network, and a report answered with a failure.
 * SetUp signs in and pushes the form; the tests then act through send() and judge by the visible
 * alert, the delegate's count and the hits on the network's report page. The waits before the
 * request are stepped by hand with ui->advance(), after which until() polls for the outcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "foundation/LocalLog.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/TextLayout.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/settings/ReportViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

// Counts the calls that announce a sent report, so a second announcement or one after a failure
// shows up as a wrong number.
class Told : public ReportViewDelegate {
public:
    int reports = 0;
    void reportViewController(ReportViewController&) override { ++reports; }
};

// Signed in on the harness's network, the form pushed with a delegate that counts.
class ReportViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LocalLog has to receive log lines before a test writes one, as a line written with
        // TLOG_INFO is later looked for in the report's data.
        kit::log::addLogger(LocalLog::sharedInstance());
        test::UiHarness::Setup setup;
        setup.network = true;
        ui = std::make_unique<test::UiHarness>(setup);
        ASSERT_TRUE(ui->signIn("alice", "secret"));
        auto screen = std::make_shared<ReportViewController>();
        screen->delegate = told;
        f = std::make_unique<test::SettingsScreenFixture<ReportViewController>>(*ui, screen);
    }
    std::vector<testnet::ServicePages::Hit> reports() const {
        return ui->network()->securePages().pages().hits("/report/");
    }
    // Gives an empty string when no alert is visible, so a test can poll for a message without
    // checking for the alert first.
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui->visibleAlert());
        return alert ? alert->message : "";
    }
    // Types a description and presses send.
    void send(const std::string& text) {
        // A failed ASSERT here leaves only this helper: the report is then not sent, but the
        // calling test goes on to its own checks.
        ASSERT_TRUE(ui->tap(f->screen->textReport()));
        ASSERT_TRUE(ui->type(text));
        f->screen->sendProblemReport();
        ui->pump();
    }
    // The report goes to the network over TLS: the bound only keeps a broken test
    // from hanging, however busy the machine. The clock stands still meanwhile, as
    // the request's deadline runs on it.
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            ui->pump();
            return done();
        });
    }

    // Members are destroyed in reverse order, so f, which was built on *ui, goes before the
    // harness does.
    std::unique_ptr<test::UiHarness> ui;
    std::shared_ptr<Told> told = std::make_shared<Told>();
    std::unique_ptr<test::SettingsScreenFixture<ReportViewController>> f;
};

TEST_F(ReportViewControllerTest, AnEmptyDescriptionIsRefused) {
    EXPECT_EQ(ui->visibleScreen(), ReportViewController::kVisibleScreenCode);
    ui->saveScreen("settings_report");
    const auto& caption = *f->screen->labelInformation();
    const kit::Rect description = f->screen->textReport()->frame();
    // The needed height is measured for wrapped text at the caption's own width, so a translation
    // that takes more lines than the frame holds fails here.
    EXPECT_GE(caption.frame().height(),
              kit::TextLayout::measure(caption.text, caption.font, caption.frame().width(),
                                       kit::TextLayout::Lines::Wrapped)
                  .height)
        << "the caption shows every line of its text";
    EXPECT_GE(description.y(), caption.frame().y() + caption.frame().height()) << "the description below it";
    // Read before the press, as the refusal is proved by the date staying the same.
    const double stamped = TovikConfig::get()->getLastReportDate();
    f->screen->sendProblemReport();
    ui->pump();
    EXPECT_EQ(alertMessage(), SystemHelper::localize("details_problem_description"));
    EXPECT_FALSE(f->screen->busy());
    EXPECT_EQ(TovikConfig::get()->getLastReportDate(), stamped) << "nothing stamped";
    // Three seconds is twice the 1.5 s after which a report goes out, so one wrongly started would
    // have had time to leave.
    ui->advance(3);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ReportViewControllerTest, SentAfterTheWaitsWithTheLogOnceAndWithoutSecrets) {
    // A recognisable token is stored first, so that its absence from the sent data means
    // something.
    TovikConfig::get()->setVoIPApnToken("feedfacecafe");
    send("  ");
    EXPECT_TRUE(f->screen->busy()) << "blanks are a description";
    // The date is stamped at the press, before the request leaves, and in whole seconds: a clock
    // at 1000.7 stores 1000.
    EXPECT_EQ(TovikConfig::get()->getLastReportDate(), std::floor(kit::Clock::nowSinceReferenceDate()));
    ui->advance(1.0);
    // Written 1.0 s after the press and still expected in the data, so the log must be gathered
    // after the first wait and not at the press.
    TLOG_INFO("[TEST] written between the waits");
    // The steps add up to 1.4 s here, just short of the limit, and the next 0.1 s reaches 1.5 s.
    ui->advance(0.4);
    EXPECT_TRUE(reports().empty()) << "not before 1.5 s";
    ui->advance(0.1);
    // The delegate's call marks the end of the exchange, so the hits read after it are complete.
    ASSERT_TRUE(until([&] { return told->reports == 1; }));
    const auto hits = reports();
    ASSERT_EQ(hits.size(), 1u);
    const auto data = hits[0].params.find("data");
    ASSERT_NE(data, hits[0].params.end());
    EXPECT_NE(data->second.find("[TEST] written between the waits"), std::string::npos);
    EXPECT_EQ(data->second.find("feedfacecafe"), std::string::npos) << "no VoIP token";
    EXPECT_FALSE(f->screen->busy());
    // A late second success tells the delegate nothing more.
    f->screen->onEvent(Event::initWithType(EVENT_REPORT_SENT));
    // The event is handed to the screen directly, after the first success has already ended the
    // busy state.
    EXPECT_EQ(told->reports, 1);
}

TEST_F(ReportViewControllerTest, AFailureKeepsTheText) {
    // The form takes the answer "0" as a failure, which must end in an alert and leave the
    // delegate uncalled.
    ui->network()->securePages().pages().setReportAnswer("0");
    send("it crackles");
    ui->advance(1.0);
    ui->advance(0.5);
    ASSERT_TRUE(until([&] { return !alertMessage().empty(); }));
    EXPECT_EQ(alertMessage(), SystemHelper::localize("send_report_failed"));
    EXPECT_FALSE(f->screen->busy());
    // The text stays in the field, so the user can press send again without retyping it.
    EXPECT_EQ(f->screen->textReport()->text, "it crackles");
    EXPECT_EQ(told->reports, 0);
    ui->saveScreen("settings_report_failed");
}

}  // namespace
}  // namespace tovik
