// Invitations against testnet's invitation site, the address-book matching's
// weekly rule and the service-alert check after a push, on the manual clock.
#include "app/TovikAppDelegate.h"
#include "config/TovikConfig.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "testnet/WebServer.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::eventually;

constexpr double kDay = 86400;

// Points the deployment's invitation host at a local web server, so a code travels the whole way
// through a request and its answer.
class InvitationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A present time: the checks compare dates since 2001.
        kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 8e8);
        // Started before the deployment is written, because the deployment takes its address from
        // authority().
        ASSERT_TRUE(site_.start());
        ASSERT_TRUE(test::useDeployment(
            [&](nlohmann::json& deployment) { deployment["hosts"]["invitationServer"] = site_.authority(); }));
        // Not the first run: only the dates decide.
        TovikConfig::get()->setFirstRun(false);
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "secret", "", false));
    }
    static TovikAppDelegate& app() { return TovikAppDelegate::sharedInstance(); }
    // Pumps the main loop until the condition holds.
    static bool pumpedUntil(const std::function<bool()>& done, double boundSeconds = 5) {
        // Each try empties the main loop before asking, so answers handed over to the main thread
        // are seen; without that the condition might never come true.
        return eventually(
            [&] {
                kit::RunLoop::main()->runUntilIdle();
                return done();
            },
            boundSeconds);
    }

    testnet::WebServer site_;
    kit::log::Capture capture_;
};

TEST_F(InvitationsTest, AnAcceptedCodeStartsTheWorkTimerAndLogsNoCode) {
    app().handleInvitationCode("secret-code-1");
    // The running timer shows that the answer has been handled, so the log is complete enough for
    // the checks below.
    ASSERT_TRUE(pumpedUntil([&] { return app().workTimerRunning(); }));
    EXPECT_TRUE(capture_.contains("[QAD] handleInvitationCode inviter"));
    for (const auto& line : capture_.texts())
        if (line.rfind("[QAD]", 0) == 0) {
            // Lines with other prefixes are not examined; the rule tested here covers the
            // application's own lines.
            EXPECT_EQ(line.find("secret-code-1"), std::string::npos) << line;
        }
}

TEST_F(InvitationsTest, ACodeWithoutAnAnswerAddsNothingAndStartsNoTimer) {
    // The deployment still names the site's address, so the request is made and finds no one
    // there.
    site_.stop();
    app().handleInvitationCode("secret-code-2");
    ASSERT_TRUE(pumpedUntil([&] { return capture_.contains("[QAD] handleInvitationCode"); }));
    // Gives a timer start queued behind the log line its chance to run, so the check below is not
    // made too early.
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_FALSE(app().workTimerRunning());
}

TEST_F(InvitationsTest, InvitationChannelsAreAddedWithTheirHashKeptOutOfTheLog) {
    // Four entries, two of them usable: one with a hash, one without, one that has a hash but no
    // name, and a bare number. The last two must be passed over without stopping the rest.
    app().addChannelsFromInvitation(nlohmann::json::parse(
        R"([{"name": "news", "passhash": "0a1b2c3d"}, {"name": "open"}, {"passhash": "nameless"}, 7])"));
    EXPECT_TRUE(capture_.contains("[QAD] addChannelsFromInvitation: Name news"));
    EXPECT_TRUE(capture_.contains("[QAD] addChannelsFromInvitation: Name open"));
    EXPECT_FALSE(capture_.contains("0a1b2c3d"));
    // This is the hash of the entry without a name, so its absence shows that skipping an entry
    // does not log its content.
    EXPECT_FALSE(capture_.contains("nameless"));
}

struct CheckCase {
    const char* name;
    double age;
    bool matches;
};

class AddressBookCheckTest : public InvitationsTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(AddressBookCheckTest, TheAddressBookIsMatchedOnceAWeek) {
    TovikConfig::get()->setLastContactCheck(kit::Clock::nowSinceReferenceDate() - GetParam().age);
    app().checkTovikUsers();
    // A match has up to 5 seconds to begin; where none is expected, 0.2 seconds without one is
    // taken as the answer.
    EXPECT_EQ(eventually([&] { return app().findingTovikUsers(); }, GetParam().matches ? 5 : 0.2),
              GetParam().matches);
}

// The limit is inclusive: 604800 seconds, exactly seven days, starts a match, while 601200 does
// not.
INSTANTIATE_TEST_SUITE_P(Ages, AddressBookCheckTest,
                         ::testing::Values(CheckCase{"SixDaysAndTwentyThreeHours", 7 * kDay - 3600, false},
                                           CheckCase{"SevenDays", 7 * kDay, true}),
                         [](const auto& info) { return info.param.name; });

// The flag works once: the first check clears it and leaves the time of the last check at 0, and
// the second check runs and records the present time.
TEST_F(InvitationsTest, ALaunchFromAPushSkipsOneServiceAlertCheck) {
    app().setRemoteNotificationReceived(true);
    app().checkForServiceAlerts();
    EXPECT_FALSE(app().remoteNotificationReceived());
    EXPECT_DOUBLE_EQ(TovikConfig::get()->getLastServiceAlertCheck(), 0);
    app().checkForServiceAlerts();
    EXPECT_DOUBLE_EQ(TovikConfig::get()->getLastServiceAlertCheck(), kit::Clock::nowSinceReferenceDate());
    // Within the hour: no second check.
    kit::Clock::advance(3599);
    app().checkForServiceAlerts();
    // The clock has moved on 3599 seconds, one short of the hour, so now minus 3599 is the time
    // recorded before: the third call changed nothing.
    EXPECT_DOUBLE_EQ(TovikConfig::get()->getLastServiceAlertCheck(), kit::Clock::nowSinceReferenceDate() - 3599);
}

}  // namespace
}  // namespace tovik
