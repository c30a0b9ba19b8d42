// The fast reconnect against testnet: one reconnect at a time, the re-login that
// overtakes a slow one, a new pipe without signing in again, the failures that
// re-log in, and a reconnect overtaken by a re-login that leaves the new session alone.
#include "hub/HubNetworkTest.h"

#include "transport/QAsyncSocket.h"

namespace tovik {
namespace {

using test::eventually;
using test::json;
using test::Reachability;
using Answer = testnet::SubscribeAnswerer::ReconnectAnswer;

// Signs in to a testnet, chooses how it answers a reconnect, asks for one and reads the outcome
// from the event log, the testnet's counters and the hub's reconnect flag. The answer has to be
// set before the request, since the work runs on other threads. Counters run from the start of a
// test, so the first sign-in is number one and a re-login shows as a second. Before a test claims
// that something did not happen, it drains pending work. Time limits are crossed by shifting the
// clock, not by waiting.
class FastReconnectTest : public test::HubNetworkTest {
protected:
    int signInsStarted() const { return log_->count(EVENT_SIGN_IN_STARTED); }
    // Waits until the testnet has seen that many reconnects.
    bool reconnectsSeen(int count) {
        return eventually([&] { return answerer_->reconnects() >= count; });
    }
};

TEST_F(FastReconnectTest, RequestsFiveSecondsApartStartOneReconnect) {
    // A fatal assertion inside a helper only leaves that helper; this wrapper stops the test too,
    // so nothing runs on without a session.
    ASSERT_NO_FATAL_FAILURE(signIn());
    // An unanswered reconnect stays in progress, which is the state the second request has to
    // meet.
    answerer_->setReconnectAnswer(Answer::Hang);
    hub_->onReconnectRequired();
    ASSERT_TRUE(reconnectsSeen(1));
    kit::Clock::shiftWallTime(5);
    {
        kit::log::Capture lines;
        hub_->onReconnectRequired();
        EXPECT_TRUE(lines.contains("[QC] Don't do duplicate fast reconnects"));
    }
    EXPECT_TRUE(hub_->isFastReconnect());
    EXPECT_EQ(answerer_->reconnects(), 1);
    // A sign-out ends the reconnect: its late failure re-logs nothing in.
    hub_->softSignOut(false);
    ASSERT_TRUE(log_->waitFor(EVENT_SIGN_OUT_COMPLETED));
    EXPECT_FALSE(hub_->isFastReconnect());
    // Closing the pipes makes the hung reconnect fail now, after the sign-out. Draining and
    // waiting for idle threads give a wrongful re-login time to be counted.
    supernode_->closePipes();
    drain();
    ASSERT_TRUE(test::untilOtherThreadsIdle());
    EXPECT_EQ(signInsStarted(), 1);
}

TEST_F(FastReconnectTest, ARequestFortySecondsAfterAnUnfinishedOneReLogsInAndStartsAnew) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    answerer_->setReconnectAnswer(Answer::Hang);
    hub_->onReconnectRequired();
    ASSERT_TRUE(reconnectsSeen(1));
    // The counterpart to the five seconds above: after 40 the unfinished reconnect no longer
    // blocks a new one, so the testnet sees a second.
    kit::Clock::shiftWallTime(40);
    hub_->onReconnectRequired();
    ASSERT_TRUE(reconnectsSeen(2));
    ASSERT_TRUE(completes(2));
    EXPECT_TRUE(log_->all<SignInCompletedEvent>().back()->reconnecting());
}

TEST_F(FastReconnectTest, AnAcceptedReconnectKeepsTheSessionOnANewPipe) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Sends back the list time stamp the hub already holds, so no contact list fetch mixes into
    // this test.
    answerer_->setReconnectReply({{"clts", hub_->getContactList()->getTimeStamp()}});
    const auto before = Server::get()->socketTcpPipe();
    hub_->onReconnectRequired();
    ASSERT_TRUE(eventually([&] { return !hub_->isFastReconnect(); }));
    // A new pipe together with a sign-in count still at 1 is what tells a reconnect from a full
    // re-login.
    EXPECT_NE(Server::get()->socketTcpPipe(), before);
    EXPECT_TRUE(hub_->signedIn());
    EXPECT_EQ(signInsStarted(), 1);
    // The same locations: no new subscribe.
    EXPECT_EQ(answerer_->subscribes().size(), 1u);
}

TEST_F(FastReconnectTest, ChangedLocationsSubscribeAgainAndSendTheStatus) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Signing in may already have sent statuses, so only growth beyond this count is evidence.
    const auto statuses = commands_->commandsNamed("status_update").size();
    hub_->setPrivateClientLocations({std::make_shared<NetworkAddress>("UDP 203.0.113.9:5000 40")});
    hub_->onReconnectRequired();
    ASSERT_TRUE(eventually([&] { return !hub_->isFastReconnect(); }));
    EXPECT_EQ(answerer_->subscribes().size(), 2u);
    // Polled, because the status may reach the testnet after the reconnect flag has dropped.
    EXPECT_TRUE(eventually([&] { return commands_->commandsNamed("status_update").size() > statuses; }));
    EXPECT_TRUE(hub_->signedIn());
    EXPECT_EQ(signInsStarted(), 1);
}

TEST_F(FastReconnectTest, TheSupernodesListTimeStampReFetchesTheListUnlessBelowZeroOrTheSame) {
    struct Case {
        const char* name;
        // No value means the reply leaves the field out altogether.
        std::optional<int64_t> clts;
        bool reFetches;
    };
    const std::vector<Case> cases = {
        {"below 0", -1, false},
        {"the same", 5, false},
        {"0 against a stored list's", 0, true},
        {"missing, read as 0", std::nullopt, true},
        {"different", 6, true},
    };
    ASSERT_NO_FATAL_FAILURE(signIn());
    // An enterprise account's connector re-fetches the list from the login server, where it shows.
    hub_->getLoginServerConnector()->setAccount(
        std::make_shared<AccountEntry>("ann", StringHelper::md5hex("secret"), "", true));
    // The rows depend on this: "the same" sends 5 and "different" sends 6.
    ASSERT_EQ(hub_->getContactList()->getTimeStamp(), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fetches = commandsSeen("get_buddy_list");
        answerer_->setReconnectReply(c.clts ? json{{"clts", *c.clts}} : json::object());
        hub_->onReconnectRequired();
        ASSERT_TRUE(eventually([&] { return !hub_->isFastReconnect(); }));
        // Lets a fetch that should not happen arrive before it is counted.
        drain();
        EXPECT_EQ(commandsSeen("get_buddy_list") - fetches, c.reFetches ? 1 : 0);
        // Every case ends with stamp 5 again, even after 0 or 6 was sent, so the next row starts
        // from the same state.
        EXPECT_EQ(hub_->getContactList()->getTimeStamp(), 5) << "the login server's list is the one held";
    }
    EXPECT_EQ(signInsStarted(), 1);
}

struct FailureCase {
    const char* name;
    Answer answer;
    bool kick;
    bool reLogsIn;
};

class FastReconnectFailureTest : public FastReconnectTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FastReconnectFailureTest, AFailedReconnectReLogsInExceptDuringAKick) {
    const auto& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(signIn());
    answerer_->setReconnectAnswer(c.answer);
    // Set before the request, since the hub has to find the kick under way when it is asked to
    // reconnect.
    hub_->setProcessingKick(c.kick);
    hub_->onReconnectRequired();
    if (c.reLogsIn) {
        ASSERT_TRUE(completes(2));
        EXPECT_TRUE(eventually([&] { return !hub_->isFastReconnect(); }));
    } else {
        drain();
        // The testnet would have accepted, so a count of 0 shows that the kick alone held the
        // reconnect back.
        EXPECT_EQ(answerer_->reconnects(), 0);
        EXPECT_EQ(signInsStarted(), 1);
    }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Failures, FastReconnectFailureTest,
                         ::testing::Values(FailureCase{"Refused", Answer::Refuse, false, true},
                                           FailureCase{"DuringAKick", Answer::Accept, true, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(FastReconnectTest, AReconnectOvertakenByAReLoginNeitherReplacesItsPipeNorReLogsInAgain) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    answerer_->setReconnectAnswer(Answer::Hang);
    hub_->onReconnectRequired();
    ASSERT_TRUE(reconnectsSeen(1));
    hub_->reLogin();
    ASSERT_TRUE(completes(2));
    EXPECT_FALSE(hub_->isFastReconnect());
    // Taken after the second sign-in completed, so this is the new session's pipe, the one the
    // stale reconnect must not replace.
    const auto pipe = Server::get()->socketTcpPipe();
    // The stale reconnect's connection drops: its failure belongs to a session gone.
    supernode_->closeStalePipes();
    // Gives a third sign-in the chance to start before the count is checked.
    test::stepWhenIdle([&] { return signInsStarted() > 2; }, 3, 1);
    drain();
    ASSERT_TRUE(test::untilOtherThreadsIdle());
    EXPECT_EQ(signInsStarted(), 2);
    EXPECT_EQ(Server::get()->socketTcpPipe(), pipe);
    EXPECT_TRUE(hub_->signedIn());
}

TEST_F(FastReconnectTest, NoReconnectWhileSignedOut) {
    kit::log::Capture lines;
    hub_->onReconnectRequired();
    // The logged line shows that the request was turned down at once, not started and then ended.
    EXPECT_TRUE(lines.contains("[QC] Don't reconnect during signOut, or not signed in:"));
    EXPECT_FALSE(hub_->isFastReconnect());
}

TEST_F(FastReconnectTest, TheConnectionStatusNamesTheFlagsAndTheTransport) {
    EXPECT_EQ(hub_->connectionStatus(), "ConnectionStatus: No Connection State! SvrDone");
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The text is compared exactly, including the two spaces after SignedIn.
    EXPECT_EQ(hub_->connectionStatus(), "ConnectionStatus: SignedIn  SvrRunning");
}

}  // namespace
}  // namespace tovik
