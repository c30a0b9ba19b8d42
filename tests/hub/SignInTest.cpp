// The sign-in driver against testnet in the test process: a login server and a
// supernode over TLS. The full and the simplified sign-in, cancelling, a session
// lost before the final part, the soft and hard sign-outs, the kick and switching
// accounts.
#include "hub/TovikClient.h"

#include "app/Alerter.h"
#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "foundation/Constants.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/RsaKeys.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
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
#include "transport/NetworkAddress.h"
#include "transport/Server.h"

#include "hub/SessionEventLog.h"
#include "support/StoredAccount.h"
#include "support/TrustPki.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <future>

namespace tovik {
namespace {

using json = nlohmann::json;
using test::eventually;
using Reachability = kit::net::Reachability;

const std::string kAnnList = R"({"clts":5,"contact_list":[{"name":"bob"},{"name":"echo"}]})";
const std::string kBobList = R"({"clts":7,"contact_list":[{"name":"ann"}]})";

class SignInTest : public ::testing::Test {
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
    // Waits for the final part of that many sign-ins; a second of the clock now and
    // then lets the transport resend a status the pipe took before it was ready.
    bool completes(int count) {
        for (int second = 0; second < 10; ++second) {
            if (log_->waitFor(EVENT_SIGN_IN_COMPLETED, count, 1.0)) return true;
            kit::Clock::advance(1);
        }
        return false;
    }
    // Waits until the command thread has run everything queued before this.
    void drain() {
        const int seen = log_->count(EVENT_THEME_CHANGE);
        hub_->themeChange();
        ASSERT_TRUE(log_->waitFor(EVENT_THEME_CHANGE, seen + 1));
    }
    // Moves the clock a second at a time, so that the transport resends what waits
    // for an answer, until the event comes.
    bool resendUntil(int type) {
        for (int second = 0; second < 4; ++second) {
            kit::Clock::advance(1);
            if (log_->waitFor(type, 1, 0.5)) return true;
        }
        return false;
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

TEST_F(SignInTest, AFullSignInGoesThroughTheLoginServerAndTheSupernodeToTheFinalPart) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto types = log_->types();
    const auto at = [&](int type) { return std::find(types.begin(), types.end(), type) - types.begin(); };
    EXPECT_LT(at(EVENT_SIGN_IN_STARTED), at(EVENT_TRACKER));
    EXPECT_LT(at(EVENT_TRACKER), at(EVENT_SIGN_IN_COMPLETED));
    EXPECT_EQ(statusKeys(), (std::vector<std::string>{"status.connecting", "status.signing_in", "status.joining_network"}));
    EXPECT_EQ(signInErrors(), std::vector<int>{});
    EXPECT_FALSE(log_->all<SignInCompletedEvent>().front()->reconnecting());
    const auto tracker = log_->all<TrackerEvent>().front();
    EXPECT_EQ(tracker->category(), "perf");
    EXPECT_EQ(tracker->action(), "signin");

    EXPECT_EQ(commandsSeen("logon_init"), 1);
    EXPECT_EQ(commandsSeen("logon"), 1);
    EXPECT_FALSE(hub_->signingIn());
    EXPECT_TRUE(hub_->working());
    EXPECT_GT(hub_->signInTime(), 0);
    EXPECT_TRUE(account_->everSuccessfullyLoggedIn());
    EXPECT_EQ(account_->lastError(), CLIENT_ERROR_NONE);
    EXPECT_FALSE(commands_->status().is_null());
    EXPECT_NE(hub_->getContactList()->getUser("bob"), nullptr);
    // The logon left the key a simplified sign-in compares with.
    EXPECT_EQ(login().userKey("ann"), hub_->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""));
}

TEST_F(SignInTest, ASimplifiedSignInSkipsTheLoginServerWhileKeyListAndSupernodesAreCurrent) {
    // What a first sign-in leaves: the pair the server holds, the stored list, the
    // nearest supernodes.
    hub_->getContactList()->loadContacts(json::parse(kAnnList), nullptr, nullptr);
    login().setUserKey("ann", hub_->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""), 5);
    hub_->start();
    ASSERT_TRUE(eventually([&] { return hub_->supernodes() != nullptr; }));
    auto list = std::make_shared<Supernodes::Addresses>();
    list->add(std::make_shared<NetworkAddress>(nearest(), true));
    hub_->supernodes()->setNearestSupernodes(list);

    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(commandsSeen("logon_init"), 0);
    EXPECT_EQ(keyRequestsFor("ann"), 1);
    EXPECT_TRUE(hub_->contactsSynchronized());
    // No kick of older sessions without the login-server stage.
    EXPECT_TRUE(commands_->redirects().empty());
    EXPECT_TRUE(hub_->isRSAKeyPairValid());
}

TEST_F(SignInTest, TheEnterpriseEditionNeverSignsInTheSimplifiedWay) {
    hub_->getContactList()->loadContacts(json::parse(kAnnList), nullptr, nullptr);
    login().setUserKey("ann", hub_->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""), 5);
    hub_->start();
    ASSERT_TRUE(eventually([&] { return hub_->supernodes() != nullptr; }));
    auto list = std::make_shared<Supernodes::Addresses>();
    list->add(std::make_shared<NetworkAddress>(nearest(), true));
    hub_->supernodes()->setNearestSupernodes(list);
    // The edition is the account's; its downloaded configuration names the login server
    // and the name its certificates carry.
    account_->setMesh(true);
    account_->setServersConfig(
        json{{"login", login().hostAndPort()}, {"network", "acme"}, {"realm", pki_.serviceName()}}.dump());

    hub_->signIn();
    ASSERT_TRUE(eventually([&] { return commandsSeen("logon_init") > 0; })) << testing::PrintToString(log_->types());
    EXPECT_EQ(keyRequestsFor("ann"), 0);
}

TEST_F(SignInTest, AKeyTheServerDoesNotHoldOrAnOlderListMeansAFullSignIn) {
    struct Case {
        const char* name;
        bool ownKey;
        std::optional<int64_t> clts;
    };
    for (const auto& c : {Case{"another key", false, 5}, Case{"a newer list", true, 9}}) {
        SCOPED_TRACE(c.name);
        hub_->getContactList()->loadContacts(json::parse(kAnnList), nullptr, nullptr);
        const auto key = c.ownKey ? hub_->getRSAKeyPair()->getKeyPublic() : RsaKeyPairImpl(1024).getKeyPublic();
        login().setUserKey("ann", key->serialize().value_or(""), c.clts);
        const int before = commandsSeen("logon_init");
        ASSERT_NO_FATAL_FAILURE(signIn(log_->count(EVENT_SIGN_IN_COMPLETED) + 1));
        EXPECT_EQ(commandsSeen("logon_init"), before + 1);
    }
}

TEST_F(SignInTest, ASoftSignOutKeepsTheKeyAndTheSupernodeAHardOneLetsBothGo) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    hub_->softSignOut(false);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    auto done = log_->all<SignOutCompletedEvent>().back();
    EXPECT_TRUE(done->soft());
    EXPECT_TRUE(hub_->isRSAKeyPairValid());
    EXPECT_TRUE(commands_->commandsNamed("unsubscribe").empty());
    EXPECT_FALSE(hub_->signedIn() || hub_->signingOut() || hub_->working());
    EXPECT_EQ(hub_->signInTime(), 0);
    EXPECT_EQ(hub_->lastErrorCode(), CLIENT_ERROR_NONE);

    ASSERT_NO_FATAL_FAILURE(signIn(2));
    hub_->signOut();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED, 2));
    done = log_->all<SignOutCompletedEvent>().back();
    EXPECT_FALSE(done->soft());
    EXPECT_FALSE(done->reconnecting());
    EXPECT_FALSE(hub_->isRSAKeyPairValid());
    EXPECT_EQ(commands_->commandsNamed("unsubscribe").size(), 1u);
    EXPECT_FALSE(Server::get()->isRunning());
    EXPECT_EQ(log_->count(EVENT_SIGN_OUT_STARTED), 2);

    // Signing out again takes the short path and says so again.
    kit::log::Capture capture;
    hub_->signOut();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED, 3));
    EXPECT_TRUE(capture.contains("[QC] Already signed out"));
    EXPECT_EQ(log_->count(EVENT_SIGN_OUT_STARTED), 2);
}

TEST_F(SignInTest, ASignOutSendsAnUnsavedListButNeverOneThatFailedToLoad) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "failed to load" : "loaded");
        ASSERT_NO_FATAL_FAILURE(signIn(log_->count(EVENT_SIGN_IN_COMPLETED) + 1));
        // The list is built again from its stored form as the sign-out lets it go.
        if (failed) PersistentStorageImpl::getInstance()->put(account_->getContactsFilename(), std::string("{not a list"));
        hub_->invalidateContactList();
        const int saves = commandsSeen("set_buddy_list");
        const int signOuts = log_->count(EVENT_SIGN_OUT_COMPLETED);
        hub_->signOut();
        ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED, signOuts + 1));
        EXPECT_EQ(commandsSeen("set_buddy_list"), saves + (failed ? 0 : 1));
    }
}

TEST_F(SignInTest, AKickEndsTheSessionKeepsTheKeyAndStartsNoCountdown) {
    struct Sink : Alerter {
        void onMessageOutBegin(std::weak_ptr<AlerterCallback>) override {}
        void onMessageOutEnd() override {}
        void onMessageOutEndOffline() override {}
        void onError() override {}
        void onMessageInBegin(const std::shared_ptr<Contact>&, const std::string&,
                              std::weak_ptr<AlerterCallback>) override {}
        void onConversationInBegin() override {}
        void onMessageInEnd() override {}
        void onConnectionLost() override {}
        void onConnectionRestored() override {}
        void onKicked() override { ++kicks; }
        std::atomic<int> kicks{0};
    };
    const auto sink = std::make_shared<Sink>();
    hub_->setAlerter(sink);
    ASSERT_NO_FATAL_FAILURE(signIn());
    hub_->queueCommand(std::make_shared<Command>(InternalCommandId::KICK));
    ASSERT_TRUE(log_->waitFor(EVENT_KICKED));
    drain();
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_KICKED});
    EXPECT_EQ(sink->kicks, 1);
    EXPECT_FALSE(hub_->signedIn() || hub_->working());
    EXPECT_TRUE(hub_->isRSAKeyPairValid());
    EXPECT_FALSE(hub_->isReconnecting());
    EXPECT_EQ(account_->lastError(), CLIENT_ERROR_KICKED);
    EXPECT_EQ(AccountManager::getActiveAccount()->onlineStatus(), 0);
}

TEST_F(SignInTest, ACancelDuringTheLogonSwitchesOfflineAndAnotherCancelSaysNothingMore) {
    auto slow = login().behaviour();
    slow.delaySeconds = 0.3;  // real seconds: the logon blocks the command thread meanwhile
    login().setBehaviour(slow);
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_STARTED));
    hub_->cancelSignIn();
    hub_->cancelSignIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    drain();
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_CANCELLED), 1);
    EXPECT_TRUE(log_->all<SignOutCompletedEvent>().front()->soft());
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_COMPLETED), 0);
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_FAILED), 0);
    EXPECT_FALSE(hub_->signedIn() || hub_->signingIn() || hub_->isReconnecting());
    EXPECT_EQ(hub_->lastErrorCode(), CLIENT_ERROR_NONE);
    EXPECT_TRUE(hub_->isSignInCancelled());
}

TEST_F(SignInTest, ACancelWhileTheFinalPartWaitsEndsInAHardSignOut) {
    // A command queued behind the run holds the command thread ahead of the final part.
    std::promise<void> release;
    auto held = release.get_future().share();
    std::atomic<bool> holding{false};
    hub_->commandDispatchTable().add(InternalCommandId::CHECK_STORAGE,
                                     [held, &holding](TovikClient&, const CommandValue&) {
                                         holding = true;
                                         held.wait();
                                     });
    hub_->signIn();
    hub_->queueCommand(std::make_shared<Command>(InternalCommandId::CHECK_STORAGE));
    // The run has ended, so the held command runs; the accepted status then queues the final part
    // behind it.
    ASSERT_TRUE(log_->waitFor(EVENT_TRACKER));
    ASSERT_TRUE(eventually([&] { return holding.load() && hub_->waitingCommandsCount() == 1; }));
    hub_->cancelSignIn();
    release.set_value();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    drain();
    EXPECT_FALSE(log_->all<SignOutCompletedEvent>().front()->soft());
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_COMPLETED), 0);
    EXPECT_FALSE(hub_->signedIn() || hub_->signingIn());
    EXPECT_FALSE(hub_->isRSAKeyPairValid());
    EXPECT_EQ(commands_->commandsNamed("unsubscribe").size(), 1u);
}

TEST_F(SignInTest, ACancelWhileTheStatusIsOnItsWayFailsTheStatus) {
    commands_->setSilent("status_update", true);
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_TRACKER));
    hub_->cancelSignIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_NO_SUPERNODE_REACHABLE});
    EXPECT_FALSE(hub_->isRSAKeyPairValid());
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_COMPLETED), 0);
}

TEST_F(SignInTest, ASessionLostBeforeTheFinalPartIsReportedAsAKick) {
    commands_->setSilent("status_update", true);
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_TRACKER));
    // The run failed in between: the final part finds no sign-in running.
    hub_->setSigningIn(false);
    commands_->setSilent("status_update", false);
    ASSERT_TRUE(resendUntil(EVENT_KICKED));
    drain();
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_KICKED});
    EXPECT_EQ(log_->count(EVENT_SIGN_IN_COMPLETED), 0);
    EXPECT_FALSE(hub_->signedIn());
}

TEST_F(SignInTest, AStatusTheSupernodeRefusesDropsTheKeyAndCountsDown) {
    commands_->failRequest(2, "denied");  // after the subscribe: the status
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    drain();
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_NO_SUPERNODE_REACHABLE});
    EXPECT_FALSE(hub_->isRSAKeyPairValid());
    EXPECT_EQ(log_->countdowns(), std::vector<int>{5});
    EXPECT_FALSE(hub_->signedIn() || hub_->signingIn());
}

TEST_F(SignInTest, SigningInAnotherAccountSignsTheFirstOutHardAndSwitches) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto bob = std::make_shared<AccountEntry>("bob", StringHelper::md5hex("secret"), "", false);
    AccountManager::addAccount(bob);
    hub_->signIn(bob, true);
    ASSERT_TRUE(completes(2));
    EXPECT_FALSE(log_->all<SignOutCompletedEvent>().front()->soft());
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "bob");
    EXPECT_EQ(hub_->username(), "bob");
    EXPECT_NE(hub_->getContactList()->getUser("ann"), nullptr);
    EXPECT_EQ(commands_->commandsNamed("unsubscribe").size(), 1u);

    // The same account again: a soft sign-out first.
    hub_->signIn();
    ASSERT_TRUE(completes(3));
    EXPECT_TRUE(log_->all<SignOutCompletedEvent>().back()->soft());
    EXPECT_EQ(commands_->commandsNamed("unsubscribe").size(), 1u);
}

TEST_F(SignInTest, AnAccountNeverStoredIsNotSignedInUnderTheActiveOne) {
    hub_->signIn(std::make_shared<AccountEntry>("carol", StringHelper::md5hex("secret"), "", false), true);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_INVALID_USERNAME});
    EXPECT_EQ(commandsSeen("logon_init"), 0);
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "ann");
}

TEST_F(SignInTest, ARefusedPasswordStopsWithoutCountdown) {
    account_->setPassword(StringHelper::md5hex("wrong"));
    hub_->signIn();
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    drain();
    EXPECT_EQ(signInErrors(), std::vector<int>{CLIENT_ERROR_INVALID_PASSWORD});
    EXPECT_EQ(log_->countdowns(), std::vector<int>{});
    EXPECT_FALSE(hub_->working());
}

TEST_F(SignInTest, AReloginSignsOutSoftlyAndInAgainReconnecting) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    hub_->reLogin();
    ASSERT_TRUE(completes(2));
    EXPECT_TRUE(log_->all<SignOutCompletedEvent>().front()->soft());
    EXPECT_TRUE(log_->all<SignOutCompletedEvent>().front()->reconnecting());
    EXPECT_TRUE(log_->all<SignInCompletedEvent>().back()->reconnecting());
    EXPECT_TRUE(eventually([&] { return !hub_->inRelogin(); }));
}

}  // namespace
}  // namespace tovik
