/*
 * Drives the common request loop by hand and checks its passes, deadlines, errors, cancellation
 * and choice of addresses. Most tests make a request with one context, give it a scripted
 * connection and call tick() once per pass, so that the state between two passes can be seen.
 * Hooks are recorded in the order they run, and deadlines are reached by moving a manual clock.
 * Tests of threads use runAsync instead and wait for the completion, moving the clock where the
 * loop sleeps between passes. A context that has been handled leaves at the following pass, which
 * is why many tests tick once more before they expect the end.
 */
#include "requests/NetworkDialogue.h"

#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/dispatch/WorkerPool.h"
#include "kit/log/Log.h"
#include "requests/ContextEx.h"
#include "requests/ContextSx.h"
#include "requests/RequestThreads.h"
#include "transport/AddressRank.h"
#include "foundation/NetworkAddress.h"
#include "transport/Server.h"

#include "ScriptedConnection.h"
#include "support/Eventually.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tovik {
namespace {

// Each text gives protocol, host with port, and rank. The order of the list is kept, which the
// tests of valid locations rely on when they compare whole lists.
std::shared_ptr<User> userAt(const std::vector<std::string>& locations) {
    auto user = User::initWithName("alice");
    auto queue = std::make_shared<Contact::AddressQueue>();
    for (const auto& text : locations) queue->add(std::make_shared<NetworkAddress>(text));
    user->setLocations(queue);
    return user;
}

using testing::jsonReply;
using testing::RecordingDialogue;
using testing::ScriptedConnection;

class NetworkDialogueTest : public ::testing::Test {
protected:
    // Time starts inside a second, so that whole-second deadlines show.
    void SetUp() override { kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 1000.3); }
    // The transport is one for the whole program and keeps its mode while stopped:
    // a case that sets TCP-only would hand it to the cases after it.
    void TearDown() override { Server::get()->setTcpOnly(false, false); }

    // On the same scale as a context's timeout(), so the two can be compared directly.
    static double nowRef() { return kit::Clock::nowSinceReferenceDate(); }

    // Unless a test sets makeConnection, the connection confirms the send and stays silent, so
    // such a request runs until its deadline or a cancel.
    std::shared_ptr<RecordingDialogue> withOneContext() {
        auto request = std::make_shared<RecordingDialogue>();
        request->addContext(std::make_shared<Context>(std::make_shared<NetworkAddress>("UDP 192.0.2.1:5000 40")));
        return request;
    }
};

TEST_F(NetworkDialogueTest, ARequestWithoutContextsFinishesOnItsFirstPassAndCompletesOnce) {
    auto request = std::make_shared<RecordingDialogue>();
    // Atomic because the completion may run on another thread than the test's.
    std::atomic<int> completions{0};
    request->runAsync([&] { ++completions; });
    ASSERT_TRUE(test::eventually([&] { return completions.load() == 1; }));
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->success());
    EXPECT_FALSE(request->error());
    // The list is still null, not empty, when no context was ever added, so code that walks it has
    // to check first.
    EXPECT_EQ(request->contexts(), nullptr);
    EXPECT_TRUE(request->hooks().empty());
}

TEST_F(NetworkDialogueTest, HooksRunInOrderAndAGoodReplyFinishesTheRequest) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    conn->queueReply(jsonReply({{"status", "success"}}));
    request->makeConnection = [conn] { return conn; };
    // One pass connects, sends and reads the queued reply, so all four hooks have run by the end
    // of it.
    request->tick();
    EXPECT_FALSE(request->done());  // the handled context goes at the next pass
    request->tick();
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->errorString(), "");
    EXPECT_EQ(request->hooks(), (std::vector<std::string>{"createConnection", "getMessage", "onSendComplete",
                                                          "onReadComplete"}));
    ASSERT_EQ(conn->sent().size(), 1u);
    // The connection is given at least a second, however little time is left.
    EXPECT_EQ(conn->timeout() >= 1.0, true);
    EXPECT_EQ(conn->disconnects(), 1);  // stopped with the request
}

TEST_F(NetworkDialogueTest, ConnectFailuresFailTheRequestWithAConnectError) {
    struct Case {
        const char* name;
        std::function<void(RecordingDialogue&)> script;
    };
    // Each row breaks one step up to the handing over of the packet. A missing packet and an empty
    // one are treated alike, and all rows end in the first pass with the same text, so the text
    // does not tell which step failed.
    const std::vector<Case> cases = {
        {"no connection", [](RecordingDialogue& r) { r.makeConnection = [] { return nullptr; }; }},
        {"connect refused",
         [](RecordingDialogue& r) {
             r.makeConnection = [] {
                 auto c = std::make_shared<ScriptedConnection>();
                 c->connectResult = NetworkResult::NR_ConnectionError;
                 return c;
             };
         }},
        {"nil packet", [](RecordingDialogue& r) { r.message = [] { return std::nullopt; }; }},
        {"empty packet", [](RecordingDialogue& r) { r.message = [] { return std::vector<uint8_t>{}; }; }},
        {"send refused",
         [](RecordingDialogue& r) {
             r.makeConnection = [] {
                 auto c = std::make_shared<ScriptedConnection>();
                 c->sendResult = NetworkResult::NR_NetworkError;
                 return c;
             };
         }},
    };
    for (const auto& c : cases) {
        auto request = withOneContext();
        c.script(*request);
        request->tick();
        EXPECT_TRUE(request->error()) << c.name;
        EXPECT_EQ(request->errorString(), "connect error") << c.name;
        EXPECT_EQ(request->hooks().back(), "onConnectError") << c.name;
    }
}

TEST_F(NetworkDialogueTest, AFailedSendIsReportedAsASendError) {
    auto request = withOneContext();
    request->makeConnection = [] {
        auto c = std::make_shared<ScriptedConnection>();
        // Here the packet is accepted and fails afterwards, which gives a send error. A send
        // refused on the spot counts as a connect error, as in the table above.
        c->sendFinished = false;
        c->sendFailed = true;
        return c;
    };
    request->tick();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "send error");
    EXPECT_EQ(request->hooks().back(), "onSendError");
}

TEST_F(NetworkDialogueTest, AnUnansweredReplyFailsAtTheFirstPassAfterTheWholeSecondDeadline) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    request->makeConnection = [conn] { return conn; };
    const double confirmedSecond = std::floor(nowRef());
    request->tick();  // sent and confirmed at x.3: the deadline is the whole second + 5 + 10
    auto context = request->contexts()->getAtIndex(0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->timeout(), confirmedSecond + 15);
    // Each read gets the time left, at least a second.
    EXPECT_DOUBLE_EQ(conn->lastReadTimeout(), 15.0);
    // 1000.3 + 15.6 = 1015.9 still lies in second 1015, so the request waits on. With 0.2 more the
    // clock reads 1016.1, a later second, and the read fails.
    kit::Clock::advance(15.6);  // x+15.9: the deadline second has not passed yet
    request->tick();
    EXPECT_FALSE(request->done());
    kit::Clock::advance(0.2);  // x+16.1
    request->tick();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "read error");
    EXPECT_EQ(request->hooks().back(), "onReadError");
}

TEST_F(NetworkDialogueTest, AReplyParsedAfterTheDeadlineStillReachesTheHook) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    request->makeConnection = [conn] { return conn; };
    request->tick();
    // The reply is parsed while the clock passes the deadline inside the read.
    conn->queueReply(jsonReply({{"status", "success"}}));
    conn->duringRead = [] { kit::Clock::advance(1.0); };
    kit::Clock::advance(14.5);  // x+14.8: before the deadline at the pass's start
    request->tick();
    // The pass before handled the reply; this one takes the context out and finishes the request.
    request->tick();
    EXPECT_TRUE(request->finished());
    EXPECT_FALSE(request->error());
    EXPECT_EQ(request->hooks().back(), "onReadComplete");
}

TEST_F(NetworkDialogueTest, AHookThatClearsFinishedWaitsForTheNextPacketTenSecondsOn) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    request->makeConnection = [conn] { return conn; };
    int replies = 0;
    request->afterRead = [&](const std::shared_ptr<Context>& context) {
        // The context is already marked finished when the hook runs. Clearing the mark keeps it
        // for another packet; the second reply leaves it set, so the request can end.
        if (++replies == 1) context->setFinished(false);
    };
    conn->queueReply(jsonReply({{"status", "success"}}));
    request->tick();
    ASSERT_EQ(replies, 1);
    auto context = request->contexts()->getAtIndex(0);
    ASSERT_NE(context, nullptr);
    // The deadline is set anew and not extended: at 1000.3 it becomes 1010, earlier than the 1015
    // that the send had given.
    EXPECT_EQ(context->timeout(), std::floor(nowRef()) + 10);
    kit::Clock::advance(5);
    request->tick();
    EXPECT_FALSE(request->done());
    conn->queueReply(jsonReply({{"status", "success"}}));
    request->tick();
    EXPECT_EQ(replies, 2);
    request->tick();
    EXPECT_TRUE(request->finished());
}

TEST_F(NetworkDialogueTest, AMissingSecondPacketFailsWithAReadErrorAfterTenSeconds) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    request->makeConnection = [conn] { return conn; };
    request->afterRead = [](const std::shared_ptr<Context>& context) { context->setFinished(false); };
    conn->queueReply(jsonReply({{"status", "success"}}));
    request->tick();
    // 1000.3 + 10.8 = 1011.1 is past the deadline of 1010 but before the 1015 of the send, so the
    // failure shows that the shorter wait is in force.
    kit::Clock::advance(10.8);
    request->tick();
    EXPECT_TRUE(request->error());
    EXPECT_EQ(request->errorString(), "read error");
}

TEST_F(NetworkDialogueTest, AFinishedContextEndsThePassAndTheOthersGoNext) {
    auto request = withOneContext();
    request->addContext(std::make_shared<Context>(std::make_shared<NetworkAddress>("UDP 192.0.2.2:5000 40")));
    // Finishing the context in this hook means that no reply is awaited. It also ends the pass, so
    // the second context gets its connection at the next tick: the connections go from 1 to 2, and
    // a third pass finds nothing left to do.
    request->afterSendComplete = [](const std::shared_ptr<Context>& context) { context->setFinished(true); };
    request->tick();
    EXPECT_EQ(request->connections.size(), 1u);
    EXPECT_FALSE(request->done());
    request->tick();
    EXPECT_EQ(request->connections.size(), 2u);
    request->tick();
    EXPECT_TRUE(request->finished());
}

TEST_F(NetworkDialogueTest, AnErrorTextEndsTheRequestFinishedWithoutSuccess) {
    auto request = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    conn->queueReply(jsonReply({{"error", "Not Found"}, {"details", "no such user"}}));
    request->makeConnection = [conn] { return conn; };
    request->tick();
    request->tick();
    EXPECT_TRUE(request->finished());
    // An error text from the other side is an answer, not a transport failure, so error() stays
    // false. Callers have to look at success() or at the isError methods.
    EXPECT_FALSE(request->error());
    EXPECT_FALSE(request->success());
    EXPECT_TRUE(request->isErrorNotFound());
    EXPECT_FALSE(request->isErrorBadId());
}

TEST_F(NetworkDialogueTest, UnableToVerifyWithAStaleKeyAsksForANewSignInExceptDuringAKick) {
    // Signed in both times, the client differs only in whether it is processing a kick. During
    // one, the same reply neither marks the request as failed nor asks for a new sign-in.
    for (bool kick : {false, true}) {
        auto client = std::make_shared<TovikClient>();
        std::atomic<int> relogins{0};
        client->commandDispatchTable().add(InternalCommandId::RE_LOGIN,
                                           [&relogins](TovikClient&, const CommandValue&) { ++relogins; });
        client->setSignedIn(true);
        client->setProcessingKick(kick);
        auto request = std::make_shared<RecordingDialogue>(client);
        request->addContext(std::make_shared<Context>(nullptr));
        auto conn = std::make_shared<ScriptedConnection>();
        conn->queueReply(jsonReply({{"error", "unable to verify"}}));
        request->makeConnection = [conn] { return conn; };
        request->tick();
        EXPECT_EQ(request->error(), !kick);
        EXPECT_TRUE(test::eventually([&] { return relogins == (kick ? 0 : 1); }));
        // No command may be left waiting either, which for the kick also rules out a sign-in that
        // was merely put off.
        EXPECT_EQ(client->waitingCommandsCount(), 0);
    }
}

TEST_F(NetworkDialogueTest, CancelAfterTheEndOrWithoutContextsChangesNothing) {
    // Three requests that have nothing left to stop: one without contexts, one finished and one
    // failed. Cancel leaves their flag clear, so isCanceled() can be taken to mean that a request
    // was cut short.
    auto empty = std::make_shared<RecordingDialogue>();
    empty->cancel();
    EXPECT_FALSE(empty->isCanceled());

    auto finished = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    conn->queueReply(jsonReply({{"status", "success"}}));
    finished->makeConnection = [conn] { return conn; };
    finished->tick();
    finished->tick();
    finished->cancel();
    EXPECT_FALSE(finished->isCanceled());

    auto failed = withOneContext();
    failed->message = [] { return std::nullopt; };
    failed->tick();
    failed->cancel();
    EXPECT_FALSE(failed->isCanceled());
}

TEST_F(NetworkDialogueTest, ARequestCanceledBeforeItRunsMakesNoPassButStillCompletes) {
    kit::Clock::useManualTime(-1);  // let go of the manual clock: nothing here waits
    auto request = withOneContext();
    request->cancel();
    std::atomic<int> completions{0};
    request->runAsync([&] { ++completions; });
    ASSERT_TRUE(test::eventually([&] { return completions.load() == 1; }));
    // No hook has run, yet the completion was called, so a caller who waits for it is not left
    // hanging.
    EXPECT_TRUE(request->hooks().empty());
    EXPECT_TRUE(request->isCanceled());
}

TEST_F(NetworkDialogueTest, CancelFromAnotherThreadEndsARunningRequestWhichStaysAliveForItsCompletion) {
    std::atomic<int> completions{0};
    std::atomic<bool> canceled{false};
    std::weak_ptr<RecordingDialogue> weak;
    {
        auto request = withOneContext();  // never answered
        weak = request;
        // The completion holds the request by value, because the test drops its own references at
        // the end of this block and the request is still read when the completion runs.
        request->runAsync([&, request] {
            canceled = request->isCanceled();
            ++completions;
        });
        // Joined at once, so the cancel has been made before the block ends and the last outside
        // reference goes.
        std::thread([request] { request->cancel(); }).join();
    }
    // The run loop waits 100 ms between passes on the manual clock: move it.
    ASSERT_TRUE(test::eventually([&] {
        kit::Clock::advance(0.1);
        return completions.load() == 1;
    }));
    EXPECT_TRUE(canceled);
    // The request must let go of its completion after calling it. The completion holds the
    // request, so keeping it would form a cycle and the weak pointer would never expire.
    EXPECT_TRUE(test::eventually([&] { return weak.expired(); }));
}

// The process's end cancels a request that still waits for its answer and
// waits for its thread, also on a manual clock that nobody moves any more.
TEST_F(NetworkDialogueTest, TheProcessEndCancelsAWaitingRequestAndWaitsForItsThread) {
    std::atomic<int> completions{0};
    auto request = withOneContext();  // never answered
    // The class name serves as the name of the request's thread, by which the checks below find
    // it.
    request->setClassName("EndingRequest");
    request->runAsync([&] { ++completions; });
    // The thread must be running before endAll is called, or there would be nothing to cancel and
    // the test would prove little.
    ASSERT_TRUE(test::eventually([] { return test::hasOtherThread("EndingRequest"); }));

    // Returns true when the threads have ended within the limit. It has to cancel the request
    // itself, since no reply is coming and the clock stands still.
    EXPECT_TRUE(RequestThreads::shared().endAll(std::chrono::seconds(30)));
    EXPECT_TRUE(request->isCanceled());
    EXPECT_TRUE(test::goneAfterJoins("EndingRequest"));
    EXPECT_EQ(RequestThreads::shared().running(), 0u);
    EXPECT_TRUE(test::eventually([&] { return completions.load() == 1; }));
}

// Requests that wait for their answers, more of them than the global queues have
// workers, leave those workers to the socket callbacks and completions that the
// next requests need: a job queued meanwhile runs without any request ending.
TEST_F(NetworkDialogueTest, RequestsWaitingInNumbersLeaveTheGlobalQueuesWorkersFree) {
    // Eight more than the pool can ever have threads, so requests that each held a worker would
    // leave none for the job queued below.
    constexpr size_t kWaiting = kit::WorkerPool::kMaxThreads + 8;
    std::atomic<size_t> completions{0};
    std::vector<std::shared_ptr<RecordingDialogue>> waiting;
    for (size_t i = 0; i < kWaiting; ++i) {
        waiting.push_back(withOneContext());  // never answered
        waiting.back()->runAsync([&] { ++completions; });
    }
    std::atomic<bool> ran{false};
    kit::DispatchQueue::global()->async([&] { ran = true; });
    EXPECT_TRUE(test::eventually([&] { return ran.load(); }));
    // With no request completed, the job cannot have run on a worker that a finished request gave
    // back.
    EXPECT_EQ(completions.load(), 0u);

    for (const auto& request : waiting) request->cancel();
    // All completions must have run before the test returns, because they write to a local counter
    // by reference.
    ASSERT_TRUE(test::eventually([&] {
        kit::Clock::advance(0.1);
        return completions.load() == kWaiting;
    }));
}

TEST_F(NetworkDialogueTest, AHookMayRunAnotherRequestSynchronously) {
    auto outer = withOneContext();
    auto conn = std::make_shared<ScriptedConnection>();
    conn->queueReply(jsonReply({{"status", "success"}}));
    outer->makeConnection = [conn] { return conn; };
    bool innerFinished = false;
    // The inner request runs to its end while the outer one is still inside its hook. A lock or a
    // serial queue held around hooks and needed by both would hang here. The clock is not moved
    // either, so both must finish without waiting for time to pass.
    outer->afterRead = [&](const std::shared_ptr<Context>&) {
        auto inner = withOneContext();
        auto innerConn = std::make_shared<ScriptedConnection>();
        innerConn->queueReply(jsonReply({{"status", "success"}}));
        inner->makeConnection = [innerConn] { return innerConn; };
        inner->runSynch();
        innerFinished = inner->finished();
    };
    outer->runSynch();
    EXPECT_TRUE(innerFinished);
    EXPECT_TRUE(outer->finished());
}

TEST_F(NetworkDialogueTest, ValidLocationsAddATcpCopyOfPublicUdpAddresses) {
    auto user = userAt({"UDP 10.0.0.1:5000 10", "UDP 192.0.2.1:5000 40", "TCP 192.0.2.2:5001 30"});
    RecordingDialogue request;
    // The address of rank 10 gets no copy. The one of rank 40 gets a TCP copy with the same host,
    // port and rank, placed right behind it, and an address that is TCP already is left as it is.
    // The result follows the order of the input and is not sorted by rank.
    const auto valid = request.getValidLocations(user);
    std::vector<std::string> texts;
    for (const auto& address : valid) texts.push_back(address->toString());
    EXPECT_EQ(texts, (std::vector<std::string>{"UDP 10.0.0.1:5000 10", "UDP 192.0.2.1:5000 40",
                                               "TCP 192.0.2.1:5000 40", "TCP 192.0.2.2:5001 30"}));
}

TEST_F(NetworkDialogueTest, InTcpOnlyModeOnlyTcpLocationsAreUsed) {
    Server::get()->setTcpOnly(true, false);
    RecordingDialogue request;
    std::vector<std::string> texts;
    for (const auto& address :
         request.getValidLocations(userAt({"UDP 10.0.0.1:5000 10", "UDP 192.0.2.1:5000 40", "TCP 192.0.2.2:5001 30"})))
        texts.push_back(address->toString());
    // The UDP entries are dropped after the copies are made, so the public UDP address is still
    // reached through its TCP copy while the one of rank 10 disappears.
    EXPECT_EQ(texts, (std::vector<std::string>{"TCP 192.0.2.1:5000 40", "TCP 192.0.2.2:5001 30"}));

    auto local = std::make_shared<RecordingDialogue>();
    // The single address of rank 10 is not usable in this mode, so the request gets no context and
    // ends at once, without an error.
    local->addContextWithContact(userAt({"UDP 10.0.0.1:5000 10"}));
    local->runSynch();
    EXPECT_TRUE(local->finished());
    EXPECT_FALSE(local->error());
    Server::get()->stop();
}

TEST_F(NetworkDialogueTest, WhileServerRecordingAnOnlineUserIsReachedOnlyThroughRelays) {
    auto user = userAt({"UDP 192.0.2.1:5000 40", "TCP 192.0.2.2:5001 30"});
    RecordingDialogue request;
    request.setDisableDirectMessages(true);
    // Both conditions are needed. With direct messages disabled, an online user keeps one address,
    // while on standby the list has all three: the UDP address, its TCP copy and the other TCP
    // address.
    user->setStatus(ContactStatusOnline);
    EXPECT_EQ(request.getValidLocations(user).size(), 1u);
    user->setStatus(ContactStatusStandby);
    EXPECT_EQ(request.getValidLocations(user).size(), 3u);
}

TEST_F(NetworkDialogueTest, AContextLogsTheReplyLengthNeverItsBody) {
    Context context(std::make_shared<NetworkAddress>("UDP 192.0.2.1:5000 40"));
    EXPECT_EQ(context.toString(), "Context UDP 192.0.2.1:5000 40, sent: 0, sending: 0, reading: 0, response: No response");
    auto parser = std::make_shared<ProtocolParser>();
    const auto packet = jsonReply({{"mkey", "c2VjcmV0"}});
    parser->write(packet, 0, static_cast<int64_t>(packet.size()));
    context.setParser(parser);
    // The missing text alone would also pass if the reply were not mentioned at all, so the next
    // check asks for its length as well.
    EXPECT_EQ(context.toString().find("c2VjcmV0"), std::string::npos);
    EXPECT_NE(context.toString().find("bytes"), std::string::npos);
}

TEST_F(NetworkDialogueTest, AStatusContextKeepsOneAddressUntilASecondComesThenConnectsToTheList) {
    auto context = std::make_shared<ContextSx>(nullptr, nullptr, 4, std::vector<uint8_t>{1}, false);
    EXPECT_EQ(context->toString(), "nil");
    context->addAddress(std::make_shared<NetworkAddress>("UDP 192.0.2.1:5000 40"));
    // A single address is kept by itself and the list stays null. The second address moves both
    // into the list and clears address(), so readers of a context have to handle either form.
    EXPECT_EQ(context->addresses(), nullptr);
    EXPECT_EQ(context->toString(), "UDP 192.0.2.1:5000 40");
    context->addAddress(std::make_shared<NetworkAddress>("UDP 192.0.2.2:5000 40"));
    context->addAddress(std::make_shared<NetworkAddress>("UDP 192.0.2.3:5000 40"));
    EXPECT_EQ(context->address(), nullptr);
    ASSERT_NE(context->addresses(), nullptr);
    EXPECT_EQ(context->addresses()->size(), 3);

    RecordingDialogue request;
    auto conn = std::make_shared<ScriptedConnection>();
    request.makeConnection = [conn] { return conn; };
    request.addContext(context);
    request.tick();
    // The connection is offered the whole list in one connect, not one address after another.
    EXPECT_EQ(conn->connectedAddresses, 3);
}

}  // namespace
}  // namespace tovik
