// The sign-in driver against testnet in the test process: a login server and a
// supernode over TLS. The full and the simplified sign-in, cancelling, a session
// lost before the final part, the soft and hard sign-outs, the kick and switching
// accounts.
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

#include "hub/HubNetworkTest.h"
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
using test::kAnnList;
using Reachability = kit::net::Reachability;

class SignInTest : public test::HubNetworkTest {
protected:
    // What a first sign-in leaves: the pair the server holds, the stored list, the
    // nearest supernodes.
    void leaveWhatAFirstSignInLeaves() {
        hub_->getContactList()->loadContacts(json::parse(kAnnList), nullptr, nullptr);
        login().setUserKey("ann", hub_->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""), 5);
        hub_->start();
        ASSERT_TRUE(eventually([&] { return hub_->supernodes() != nullptr; }));
        auto list = std::make_shared<Supernodes::Addresses>();
        list->add(std::make_shared<NetworkAddress>(nearest(), true));
        hub_->supernodes()->setNearestSupernodes(list);
    }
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
    ASSERT_NO_FATAL_FAILURE(leaveWhatAFirstSignInLeaves());
    ASSERT_NO_FATAL_FAILURE(signIn());
    EXPECT_EQ(commandsSeen("logon_init"), 0);
    EXPECT_EQ(keyRequestsFor("ann"), 1);
    EXPECT_TRUE(hub_->contactsSynchronized());
    // No kick of older sessions without the login-server stage.
    EXPECT_TRUE(commands_->redirects().empty());
    EXPECT_TRUE(hub_->isRSAKeyPairValid());
}

TEST_F(SignInTest, TheEnterpriseEditionNeverSignsInTheSimplifiedWay) {
    ASSERT_NO_FATAL_FAILURE(leaveWhatAFirstSignInLeaves());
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
    // The countdown follows the failure on the thread that reported it, which need
    // not be the command thread: all is idle once it has come.
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_IN_FAILED));
    ASSERT_TRUE(test::untilOtherThreadsIdle());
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
