#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "testnet/LoginServer.h"
#include "testnet/WebServer.h"
#include "foundation/NetworkAddress.h"

#include "support/Eventually.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        ASSERT_TRUE(server_.start());
        ASSERT_NO_FATAL_FAILURE(deploy());
        hub_ = std::make_shared<TovikClient>("device-1");
        TovikConfig::get()->setTls(false);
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
    // Changes the deployment before anything has read it.
    virtual void deploy() {}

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
    std::shared_ptr<TovikClient> hub_;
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

TEST_F(HubAccounts, ARemovedAccountLosesItsStoredListAndAFailedRemovalKeepsIt) {
    const auto key = AccountManager::getActiveAccount()->getContactsFilename();
    PersistentStorageImpl::getInstance()->put(key, std::string(R"({"buddy_list":[]})"));
    server_.setAnswer("remove_account", {{"error", "denied"}});
    hub_->removeAccount();
    // The connector's refusal, then the worker's.
    EXPECT_EQ(outcomes(2), (std::vector<int>{-100 - CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE,
                                             -100 - CLIENT_ERROR_ACCOUNT_REMOVAL_FAILED}));
    EXPECT_EQ(PersistentStorageImpl::getInstance()->getString(key), R"({"buddy_list":[]})");

    server_.setAnswer("remove_account", nlohmann::json::object());
    hub_->removeAccount();
    ASSERT_TRUE(eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        const auto& seen = outcomes_->seen;
        return std::find(seen.begin() + 2, seen.end(), EVENT_ACCOUNT_REMOVED) != seen.end();
    }));
    EXPECT_EQ(lastBody()["did"], "device-1");
    EXPECT_EQ(PersistentStorageImpl::getInstance()->getString(key), "");
}

// The login server answers only at the address that the published backup page names.
class HubAccountsBehindBackupPages : public HubAccounts {
protected:
    void deploy() override {
        web_ = std::make_unique<testnet::WebServer>(server_.address());
        ASSERT_TRUE(web_->start());
        ASSERT_TRUE(test::useDeployment([&](nlohmann::json& deployment) {
            deployment["backupAddressPages"]["consumer"] = {web_->url("/alternate/consumer.html")};
        }));
    }
    void SetUp() override {
        HubAccounts::SetUp();
        // The backup-address fetch resets the process-wide profile list; made first, its
        // first use does not make the process's own hub midway through the check.
        Tovik::getProfileList();
        // Over TCP the refusal comes with the connect.
        const auto dead = std::make_shared<NetworkAddress>("127.0.0.1:1", true);
        Constants::setLoginServer(dead);
        LoginServersConsumer::get()->setList({dead});
    }
    std::unique_ptr<testnet::WebServer> web_;
};

TEST_F(HubAccountsBehindBackupPages, AFailedUserNameCheckIsTriedOnceMoreThroughTheBackupAddresses) {
    server_.setAnswer("check_username", {{"status", "not in use"}, {"username", "zed"}});
    hub_->checkUsername("zed");
    ASSERT_TRUE(eventually([&] {
        kit::RunLoop::main()->runUntilIdle();
        return !outcomes_->seen.empty() && outcomes_->seen.back() > 0;
    }));
    EXPECT_EQ(outcomes_->seen.back(), EVENT_USERNAME_AVAILABLE);
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_TRUE(Constants::hasAlternateAddresses());
}

}  // namespace
}  // namespace tovik
