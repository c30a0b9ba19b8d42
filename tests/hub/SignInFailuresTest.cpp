// What follows a failed sign-in: the report for each kind of failure, the back-off
// of the reconnect countdown and its ticks, the no-network case, the kick while
// signed out, and the password recovery against testnet's web side.
#include "hub/TovikClient.h"

#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/PasswordRecoveryAnswer.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/net/Reachability.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerError.h"
#include "signin/SignInError.h"
#include "testnet/LoginServer.h"
#include "testnet/WebServer.h"

#include "hub/SessionEventLog.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace tovik {
namespace {

using json = nlohmann::json;
using test::eventually;
using test::SessionEventLog;
using Reachability = kit::net::Reachability;

class KickCounter : public Alerter {
public:
    void onMessageOutBegin(std::weak_ptr<AlerterCallback>) override {}
    void onMessageOutEnd() override {}
    void onMessageOutEndOffline() override {}
    void onError() override {}
    void onMessageInBegin(const std::shared_ptr<Contact>&, const std::string&, std::weak_ptr<AlerterCallback>) override {}
    void onConversationInBegin() override {}
    void onMessageInEnd() override {}
    void onConnectionLost() override {}
    void onConnectionRestored() override {}
    void onKicked() override { ++kicks; }
    std::atomic<int> kicks{0};
};

// The hub on the manual clock, its command thread running, the web side of testnet
// as the deployment's check page, backup pages and password recovery; SIGN_IN only
// counted, so that a countdown's new attempt stays in the test.
class SignInFailures : public ::testing::Test {
protected:
    void SetUp() override {
        Reachability::setStatusForTesting(Reachability::Status::WiFi);
        ASSERT_TRUE(web_.start());
        ASSERT_TRUE(test::useDeployment([&](json& deployment) {
            deployment["backupAddressPages"]["consumer"] = json::array({web_.url(backupPage())});
            deployment["hosts"]["contentServer"] = web_.authority();
            deployment["hosts"]["mainWebDomain"] = web_.authority();
        }));
        kit::Clock::useManualTime(0);
        Version::setMesh(false);
        account_ = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", StringHelper::md5hex("pw"), "", false));
        hub_ = Tovik::getClient();
        hub_->commandDispatchTable().add(InternalCommandId::SIGN_IN,
                                         [this](TovikClient&, const CommandValue&) { ++signIns_; });
        hub_->start();
        ASSERT_TRUE(eventually([&] { return hub_->running(); }));
        hub_->addListener(log_);
    }
    void TearDown() override { Reachability::setStatusForTesting(std::nullopt); }
    virtual std::string backupPage() const { return "/alternate/unknown.html"; }

    // A fresh log for what follows.
    void newLog() {
        hub_->removeListener(log_);
        kit::RunLoop::main()->runUntilIdle();
        log_ = std::make_shared<SessionEventLog>();
        hub_->addListener(log_);
    }
    void fail(int code, json userInfo = json::object()) {
        hub_->handleSignInError(LoginServerError{"the failure", code, std::move(userInfo)});
    }
    // Moves the clock a second and waits for the tick on the command thread.
    void tick() {
        const auto seen = log_->all<CountDownEvent>().size();
        kit::Clock::advance(1);
        ASSERT_TRUE(eventually([&] { return log_->all<CountDownEvent>().size() > seen; }));
    }

    testnet::WebServer web_;
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<SessionEventLog> log_ = std::make_shared<SessionEventLog>();
    std::atomic<int> signIns_{0};
};

TEST_F(SignInFailures, EachFailureIsReportedOnceAndOnlyCurableOnesCountDown) {
    struct Case {
        const char* name;
        int code;
        json userInfo;
        bool hotspot;
        int reported;      // the ErrorEvent's code
        bool failedEvent;  // EVENT_SIGN_IN_FAILED follows
        int accountError;
        std::vector<int> countdown;
    };
    const json suggestions = {{"users", {"ann1", "ann2"}}};
    const Case cases[] = {
        {"unreachable", 0, json::object(), false, 0, true, 0, {5}},
        {"unreachable behind a portal", 0, json::object(), true, 45, true, 0, {5}},
        {"busy", 16, json::object(), false, 16, true, 16, {300}},
        {"no supernode", 10, json::object(), false, 10, true, 10, {5}},
        {"invalid user name", 1, json::object(), false, 1, true, 1, {}},
        {"invalid password", 2, json::object(), false, 2, true, 2, {}},
        {"update required", 12, json::object(), false, 12, true, 12, {}},
        {"too many sign-ins", 38, json::object(), false, 38, true, 38, {}},
        {"banned", 39, json::object(), false, 39, true, 39, {}},
        {"no login server", 42, json::object(), false, 42, true, 42, {}},
        {"suggestions", 64, suggestions, false, 1, false, 1, {}},
        {"suggestions without names", 64, json::object(), false, 64, false, 64, {}},
    };
    for (const auto& c : cases) {
        hub_->cancelReconnect();
        web_.setHotspot(c.hotspot);
        newLog();
        fail(c.code, c.userInfo);
        EXPECT_EQ(log_->errorCodes(), std::vector<int>{c.reported}) << c.name;
        EXPECT_EQ(log_->count(EVENT_SIGN_IN_FAILED), c.failedEvent ? 1 : 0) << c.name;
        EXPECT_EQ(account_->lastError(), c.accountError) << c.name;
        EXPECT_EQ(hub_->lastErrorCode(), c.reported) << c.name;
        EXPECT_EQ(log_->countdowns(), c.countdown) << c.name;
        EXPECT_EQ(hub_->isReconnecting(), !c.countdown.empty()) << c.name;
        EXPECT_FALSE(hub_->signedIn() || hub_->signingIn() || hub_->working()) << c.name;
    }
    EXPECT_EQ(signIns_, 0);
}

TEST_F(SignInFailures, SuggestedNamesTravelWithTheInvalidUserNameReport) {
    fail(64, {{"users", {"ann1", "ann2"}}});
    const auto report = log_->lastError();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->errorCode(), 1);
    EXPECT_EQ(report->addtionalInfo(), "the failure");
    const std::any data = report->addtionalData();
    const auto* users = std::any_cast<json>(&data);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ((*users)["users"], json({"ann1", "ann2"}));
    EXPECT_EQ(hub_->lastErrorEvent()->errorMessage(), "invalid username");
    EXPECT_EQ(hub_->lastErrorEvent()->errorText(), "invalid username");
}

TEST_F(SignInFailures, TheBackOffGrowsToFiveMinutesAndABusyServerJumpsThere) {
    for (int i = 0; i < 9; ++i) fail(10);
    EXPECT_EQ(log_->countdowns(), (std::vector<int>{5, 10, 20, 30, 30, 60, 60, 300, 300}));

    hub_->cancelReconnect();
    newLog();
    fail(16);
    fail(10);
    EXPECT_EQ(log_->countdowns(), (std::vector<int>{300, 300}));
    // A cancel after attempts starts the back-off over and says so.
    hub_->cancelReconnect();
    EXPECT_EQ(log_->count(EVENT_RECONNECT_CANCELED), 1);
    fail(10);
    EXPECT_EQ(log_->countdowns().back(), 5);
}

TEST_F(SignInFailures, TheCountdownTicksOnTheCommandThreadAndSignsInAgainAtZero) {
    fail(10);
    // Armed by the time the countdown is announced: a second that passes right after counts.
    ASSERT_TRUE(hub_->hasReconnectTimer());
    for (int i = 0; i < 4; ++i) tick();
    EXPECT_EQ(log_->countdowns(), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(signIns_, 0);
    tick();  // reaches 0: the stop, then the new attempt
    EXPECT_TRUE(eventually([&] { return signIns_ == 1; }));
    EXPECT_FALSE(hub_->isReconnecting());
    EXPECT_FALSE(hub_->hasReconnectTimer());
    // The counter stays: the next failure waits longer.
    fail(10);
    EXPECT_EQ(log_->countdowns().back(), 10);
}

TEST_F(SignInFailures, ATickDuringASignInEndsTheCountdownWithoutAnotherAttempt) {
    fail(10);
    ASSERT_TRUE(eventually([&] { return hub_->hasReconnectTimer(); }));
    hub_->setSigningIn(true);
    tick();
    EXPECT_FALSE(hub_->isReconnecting());
    EXPECT_EQ(log_->all<CountDownEvent>().back()->secondsRemaining(), 0);
    EXPECT_FALSE(hub_->hasReconnectTimer());
    kit::Clock::advance(10);
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(signIns_, 0);
    EXPECT_EQ(hub_->reconnectsCounter(), 1);
}

TEST_F(SignInFailures, WithoutNetworkTheFailureIsReportedOnceAsNoInternetAndNothingCountsDown) {
    for (int i = 0; i < 2; ++i) fail(10);
    newLog();
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    fail(10);
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{17});
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_FAILED), 1);
    EXPECT_EQ(log_->countdowns(), std::vector<int>{});
    EXPECT_EQ(hub_->reconnectsCounter(), 0);
    EXPECT_TRUE(hub_->forceDisconnected());
    EXPECT_EQ(account_->lastError(), 17);
}

TEST_F(SignInFailures, ARunWithoutNetworkReportsItsFailureOnce) {
    hub_->commandDispatchTable().add(InternalCommandId::SIGN_IN, [](TovikClient& hub, const CommandValue& data) {
        hub.doSignIn(data["accountEntry"].asObject<AccountEntry>(), false);
    });
    Reachability::setStatusForTesting(Reachability::Status::NotReachable);
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    hub_->themeChange();  // runs after the sign-in: its event marks the end
    ASSERT_TRUE(log_->waitFor(EVENT_THEME_CHANGE));
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{17});
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_FAILED), 1);
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_STARTED), 0);
    EXPECT_EQ(hub_->lastErrorCode(), 17);
}

TEST_F(SignInFailures, ASignInRequestWithoutCredentialsQueuesNothing) {
    for (const auto& [name, password] : {std::pair{"", "pw"}, std::pair{"ann", ""}}) {
        hub_->signIn(std::make_shared<AccountEntry>(name, password, "", false), false);
    }
    EXPECT_EQ(log_->errorCodes(), (std::vector<int>{2, 2}));
    // A typed password is kept only as its hash, trimmed first.
    auto typed = std::make_shared<AccountEntry>(" ann ", " pw ", "", false);
    hub_->signIn(typed, false);
    EXPECT_EQ(typed->username(), "ann");
    EXPECT_EQ(typed->password(), StringHelper::md5hex("pw"));
    EXPECT_TRUE(eventually([&] { return signIns_ == 1; }));
    EXPECT_TRUE(hub_->verifyPassword("pw"));
    EXPECT_FALSE(hub_->verifyPassword("other"));
}

TEST_F(SignInFailures, AKickWhileSignedOutOnlyTellsTheAlertSink) {
    const auto sink = std::make_shared<KickCounter>();
    hub_->setAlerter(sink);
    hub_->doKick();
    EXPECT_EQ(sink->kicks, 1);
    EXPECT_EQ(log_->count(EVENT_KICKED), 0);
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{});
    EXPECT_EQ(hub_->lastErrorCode(), 11);
    EXPECT_EQ(account_->lastError(), 11);
    EXPECT_EQ(log_->countdowns(), std::vector<int>{});
}

class SignInFailuresWithBackupPage : public SignInFailures {
protected:
    std::string backupPage() const override { return "/alternate/consumer.html"; }
};

TEST_F(SignInFailuresWithBackupPage, AnUnreachableServerWithBackupAddressesSignsInAgainAtOnceUnreported) {
    fail(0);
    EXPECT_TRUE(eventually([&] { return signIns_ == 1; }));
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{});
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_FAILED), 0);
    EXPECT_FALSE(hub_->isReconnecting());
}

TEST_F(SignInFailures, PasswordRecoveryAnswersEachOutcome) {
    auto accounts = std::make_shared<testnet::LoginAccounts>();
    testnet::LoginAccount known;
    known.email = "ann+tag&co@tovik.example";
    accounts->add("ann", known);
    web_.setAccounts(accounts);
    struct Case {
        const char* email;
        bool broken;
        int event;  // EVENT_PASSWORD_RECOVERY_ACCEPTED or an error code
        const char* message;
    };
    const Case cases[] = {
        {"ann+tag&co@tovik.example", false, EVENT_PASSWORD_RECOVERY_ACCEPTED, ""},
        {"nobody@tovik.example", false, 67, ""},
        {"no address", false, 66, "invalid email"},
        {"ann+tag&co@tovik.example", true, 68, ""},
    };
    for (const auto& c : cases) {
        web_.setRecoveryBroken(c.broken);
        newLog();
        hub_->doForgotPassword(c.email);
        if (c.event == EVENT_PASSWORD_RECOVERY_ACCEPTED) {
            EXPECT_EQ(log_->types(), std::vector<int>{EVENT_PASSWORD_RECOVERY_ACCEPTED}) << c.email;
        } else {
            EXPECT_EQ(log_->errorCodes(), std::vector<int>{c.event}) << c.email;
            EXPECT_EQ(log_->lastError()->errorMessage(), c.message) << c.email;
        }
    }
    // The address arrives whole: "+" and "&" are encoded, not read as a blank or a field.
    EXPECT_EQ(web_.recoveryAddresses().front(), "ann+tag&co@tovik.example");
    web_.stop();
    newLog();
    hub_->doForgotPassword("ann@tovik.example");
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{68});
}

TEST(PasswordRecoveryAnswer, OnlyAnObjectsCodeDecidesAndOnlyARefusalCarriesItsStatus) {
    using Outcome = PasswordRecoveryAnswer::Outcome;
    struct Case {
        const char* body;
        Outcome outcome;
        const char* status;
    };
    const Case cases[] = {
        {R"({"code":"200","status":"sent"})", Outcome::Accepted, ""},
        {R"({"code":200})", Outcome::Accepted, ""},
        {R"({"code":"404","status":"not found"})", Outcome::NoSuchAccount, ""},
        {R"({"code":"500","status":"try later"})", Outcome::Refused, "try later"},
        {R"({"status":7})", Outcome::Refused, ""},
        {R"(["code","200"])", Outcome::NoAnswer, ""},
        {"<html>busy</html>", Outcome::NoAnswer, ""},
        {"", Outcome::NoAnswer, ""},
    };
    for (const auto& c : cases) {
        const auto answer = PasswordRecoveryAnswer::read(c.body);
        EXPECT_EQ(answer.outcome, c.outcome) << c.body;
        EXPECT_EQ(answer.status, c.status) << c.body;
    }
}

TEST_F(SignInFailures, AnEmptyRecoveryAddressIsRefusedAtOnce) {
    hub_->forgotPassword("");
    EXPECT_EQ(log_->errorCodes(), std::vector<int>{2});
    EXPECT_EQ(hub_->waitingCommandsCount(), 0);
}

}  // namespace
}  // namespace tovik
