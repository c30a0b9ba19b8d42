#pragma once

// A login server and a supernode over TLS from testnet in the test process, the
// active account "ann" stored, the manual clock and the hub's events recorded:
// the ground of the cases that sign the hub in.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/net/Reachability.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServers.h"
#include "signin/Supernodes.h"
#include "testnet/LoginServer.h"
#include "testnet/ResourcesFolder.h"
#include "testnet/SubscribeAnswerer.h"
#include "testnet/Supernode.h"
#include "testnet/SupernodeCommands.h"
#include "foundation/NetworkAddress.h"
#include "transport/Server.h"

#include "hub/SessionEventLog.h"
#include "support/ClockSteps.h"
#include "support/StoredAccount.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <future>

namespace tovik::test {

using json = nlohmann::json;
using Reachability = kit::net::Reachability;

inline const std::string kAnnList = R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"echo"}]})";
inline const std::string kBobList = R"({"clts":7,"contact_list":[{"name":"ann"}]})";

class HubNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reachability::setStatusForTesting(Reachability::Status::WiFi);
        // The network starts first: the deployment names its login server.
        bool started = false;
        ASSERT_TRUE(pki_.make([&](json& deployment) {
            started = startNetwork();
            testnet::NetworkDeployment network;
            network.loginServerHost = "127.0.0.1";
            network.loginServerPort = std::stoi(login().hostAndPort().substr(std::strlen("127.0.0.1:")));
            network.loginServerKey = login().ownKey();
            testnet::ResourcesFolder::apply(network, deployment);
        }));
        ASSERT_TRUE(started);
        kit::Clock::useManualTime();
        Version::setMesh(false);
        TovikConfig::get()->setTls(true);
        Constants::setRsaSize(1024);
        LoginServerConnector::setServerProtocolVersion(1);
        LoginServersConsumer::get()->setList({});

        account_ = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "", false));
        hub_ = Tovik::getClient();
        hub_->addListener(log_);
    }
    bool startNetwork() {
        testnet::SupernodeOptions options;
        const auto identity = pki_.identity("service");
        options.tlsPort = 0;
        options.certificateChainFile = identity.certificateChainFile;
        options.privateKeyFile = identity.privateKeyFile;
        supernode_ = std::make_unique<testnet::Supernode>(options);
        if (!supernode_->start()) return false;
        answerer_ = std::make_unique<testnet::SubscribeAnswerer>(*supernode_);
        commands_ = std::make_unique<testnet::SupernodeCommands>(*supernode_);
        if (!cluster_.start(identity)) return false;
        addAccount("ann", kAnnList);
        addAccount("bob", kBobList);
        login().setUserKey(answerer_->username(), answerer_->publicKeyText());
        login().setLogonExtras({{"supernodes", {nearest()}}});
        // The server takes TLS: the supernode stage follows the login server's choice.
        auto behaviour = login().behaviour();
        behaviour.tls = true;
        login().setBehaviour(behaviour);
        return true;
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& line : capture_.texts()) std::fprintf(stderr, "%s\n", line.c_str());
        Server::get()->stop();
        // The supernode's own thread may still be answering: it stops first.
        if (supernode_) supernode_->stop();
        commands_.reset();
        answerer_.reset();
        Reachability::setStatusForTesting(std::nullopt);
    }

    void addAccount(const std::string& name, const std::string& list) {
        testnet::LoginAccount account;
        account.passwordHash = StringHelper::md5hex("secret");
        account.buddyList = list;
        cluster_.accounts()->add(name, account);
    }
    testnet::LoginServer& login() { return cluster_.at(0); }
    std::string nearest() const { return "127.0.0.1:" + std::to_string(supernode_->tlsPort()); }
    int commandsSeen(const std::string& name) {
        int count = 0;
        for (const auto& request : login().requests()) count += request.command == name;
        return count;
    }
    int keyRequestsFor(const std::string& user) {
        int count = 0;
        for (const auto& request : login().requests())
            count += request.command == "get_public_key" &&
                     json::parse(request.body, nullptr, false).value("username", "") == user;
        return count;
    }
    // Signs the active account in and waits for the final part.
    void signIn(int completed = 1) {
        hub_->signIn();
        ASSERT_TRUE(completes(completed)) << testing::PrintToString(log_->types());
        ASSERT_TRUE(eventually([&] { return hub_->signedIn(); }));
    }
    // Waits for the final part of that many sign-ins; a second of the clock lets the
    // transport resend a status the pipe took before it was ready. The clock moves
    // only while every other thread is idle, so it never times out an exchange
    // still under way.
    bool completes(int count) {
        return stepWhenIdle([&] { return log_->count(EVENT_SIGN_IN_COMPLETED) >= count; }, 30, 1);
    }
    // Waits until the command thread has run everything queued before this.
    void drain() {
        const int seen = log_->count(EVENT_THEME_CHANGE);
        hub_->themeChange();
        ASSERT_TRUE(log_->waitFor(EVENT_THEME_CHANGE, seen + 1));
    }
    // Moves the clock a second at a time, once all else is idle, so that the
    // transport resends what waits for an answer, until the event comes.
    bool resendUntil(int type) {
        return stepWhenIdle([&] { return log_->count(type) >= 1; }, 4, 1);
    }
    // The error codes less the profile fetch's: a sign-in asks for the profiles it
    // lacks, and this network has no profile server.
    std::vector<int> signInErrors() const {
        auto codes = log_->errorCodes();
        std::erase(codes, CLIENT_ERROR_PROFILE_METADATA_FAILED);
        return codes;
    }
    std::vector<std::string> statusKeys() const {
        std::vector<std::string> keys;
        for (const auto& info : log_->all<InfoEvent>()) keys.push_back(info->message());
        return keys;
    }

    // Printed when a case fails.
    kit::log::Capture capture_;
    test::TrustPki pki_;
    testnet::LoginCluster cluster_{1};
    std::unique_ptr<testnet::Supernode> supernode_;
    std::unique_ptr<testnet::SubscribeAnswerer> answerer_;
    std::unique_ptr<testnet::SupernodeCommands> commands_;
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<test::SessionEventLog> log_ = std::make_shared<test::SessionEventLog>();
};

}  // namespace tovik::test
