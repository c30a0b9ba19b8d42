#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "hub/ClientKeyPairSource.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "testnet/LoginServer.h"
#include "transport/NetworkAddress.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::eventually;

// Event types, and error codes as negative numbers below -100.
class Outcomes : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() == EVENT_INFO) return;
        seen.push_back(event->type() == EVENT_ERROR ? -100 - event->errorCode() : event->type());
    }
    std::vector<int> seen;
};

// A running hub whose account operations reach a plain testnet login server.
class HubAccounts : public ::testing::Test {
protected:
    void SetUp() override {
        TovikConfig::get()->setTls(false);
        ASSERT_TRUE(server_.start());
        Constants::setLoginServerKey(server_.ownKey());
        Constants::setLoginServer(std::make_shared<NetworkAddress>(server_.address()));
        LoginServersConsumer::get()->setList({std::make_shared<NetworkAddress>(server_.address())});
        AccountManager::setActiveAccount(account_);
        hub_->addListener(outcomes_);
        hub_->start();
        ASSERT_TRUE(eventually([&] { return hub_->getLoginServerConnector() != nullptr; }));
        hub_->getLoginServerConnector()->setUseTLS(false);
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // The outcomes once count of them have come.
    std::vector<int> outcomes(size_t count) {
        eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return outcomes_->seen.size() >= count;
        });
        return outcomes_->seen;
    }
    nlohmann::json lastBody() const { return nlohmann::json::parse(server_.requests().back().body); }

    testnet::LoginServer server_;
    std::shared_ptr<AccountEntry> account_ =
        std::make_shared<AccountEntry>("ann", StringHelper::md5hex("old"), "", false);
    std::shared_ptr<Outcomes> outcomes_ = std::make_shared<Outcomes>();
    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device-1");
};

TEST_F(HubAccounts, ACreationWithoutNameOrPasswordSaysWhichOnce) {
    hub_->createAccount("", "", "", "");
    hub_->createAccount("ann", "", "", "");
    EXPECT_EQ(outcomes(2), (std::vector<int>{-101, -102}));
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HubAccounts, ANewPasswordIsTrimmedSentAsItsHashAndKeptOnlyWhenAccepted) {
    hub_->changePassword("new");
    EXPECT_EQ(outcomes(1), (std::vector<int>{-100 - CLIENT_ERROR_NOT_SIGNED_IN}));
    hub_->setSignedIn(true);
    // The connector reports the refusal through the hub's login-server handling to the bus.
    server_.setAnswer("setpass", {{"error", "denied"}});
    hub_->changePassword(" new ");
    // The refusal has come back before the answer changes (the server records a
    // request before it looks up the answer).
    ASSERT_EQ(outcomes(2).size(), 2u);
    server_.setAnswer("setpass", nlohmann::json::object());
    hub_->changePassword(" new\n");
    const auto seen = outcomes(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], -100 - CLIENT_ERROR_NOT_SIGNED_IN);
    EXPECT_LT(seen[1], -100) << "the refusal";
    EXPECT_EQ(seen[2], EVENT_PASSWORD_CHANGED);
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(lastBody()["passhash"], StringHelper::md5hex("new"));
    EXPECT_EQ(AccountManager::getActiveAccount()->password(), StringHelper::md5hex("new"));
}

TEST_F(HubAccounts, UserInfoUpdatesSendThePhonesDigitsAlone) {
    server_.setAnswer("update_info", nlohmann::json::object());
    hub_->updateUserInfo("ann@example.com", "+1 (555) 12-34");
    EXPECT_EQ(outcomes(1), (std::vector<int>{EVENT_USERINFO_UPDATED}));
    EXPECT_EQ(lastBody()["phone"], "15551234");
    EXPECT_EQ(lastBody()["email"], "ann@example.com");
}

TEST_F(HubAccounts, AUserNameCheckTellsWhetherTheNameIsFree) {
    server_.setAnswer("check_username", {{"status", "not in use"}, {"username", "zed"}});
    hub_->checkUsername("zed");
    EXPECT_EQ(outcomes(1), (std::vector<int>{EVENT_USERNAME_AVAILABLE}));
    server_.setAnswer("check_username", {{"status", "in use"}, {"username", "ann"}});
    hub_->checkUsername("ann");
    EXPECT_EQ(outcomes(2).back(), EVENT_USERNAME_NOT_AVAILABLE);
}

}  // namespace
}  // namespace tovik
