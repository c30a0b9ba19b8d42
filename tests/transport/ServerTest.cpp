/*
 * Runs the engine behind Server::get() against a test supernode and checks its sends, reads,
 * voice, pipe and shutdown. A send is taken up by a pass of the engine, goes out as datagrams,
 * through the TCP pipe or both, and ends confirmed, written or failed; the result reaches the
 * connection or the subscription. Packets that no read claims go to the hub, recorded in events_.
 * Engine time moves only when a test advances it, while threads and sockets run in real time, so
 * tests wait for a condition before they move the clock on.
 */
#include "kit/log/Log.h"
#include "kit/net/UdpSocket.h"
#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"
#include "wire/ZlibStream.h"
#include "transport/EngineFixture.h"
#include "transport/NetworkResult.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace tovik::test {
namespace {

std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ServerSendTest, PassesFollowTheTimeOut) {
    // Half the time-out in whole numbers, but at least one pass: 3 gives 1, 7 gives 3, 10 gives 5.
    // Zero and negative time-outs are treated like 10 and give 5.
    const std::vector<std::pair<int64_t, int64_t>> cases = {{1, 1}, {0, 5}, {-3, 5}, {2, 1}, {3, 1}, {7, 3}, {10, 5}};
    for (auto [timeout, passes] : cases) EXPECT_EQ(ServerSend::retriesForTimeout(timeout), passes) << timeout;
}

TEST(ServerSendTest, UniqueIdsAreEightLowerCaseHexDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = Server::generateUniqueId();
        ASSERT_EQ(id.size(), 8u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        seen.insert(id);
    }
    // Random ids may repeat, so a few duplicates among the 200 are tolerated rather than demanding
    // that all differ.
    EXPECT_GT(seen.size(), 190u);
}

TEST_F(EngineTest, ARequestGoesOutAsADatagramAndItsConfirmationEndsTheResends) {
    auto connection = std::make_shared<ConnectionUdp>();
    ASSERT_EQ(connection->connect(supernodeUdp()), NetworkResult::NR_Success);
    auto rid = connection->createConfirmationId();
    // The call only queues the packet, hence InProgress; the outcome shows later through
    // isSendFinished().
    EXPECT_EQ(connection->send(request(connection->connectionId(), rid), true), NetworkResult::NR_InProgress);
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));
    auto requests = supernode_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].viaPipe);
    EXPECT_EQ(requests[0].connectionId, connection->connectionId());
    // Ten seconds would cover several resends if the confirmation had not ended them.
    advance(10);
    // A negative check: it waits 0.1 s of real time for a second request that must not come.
    EXPECT_FALSE(supernode_.waitUntil([&] { return supernode_.requests().size() > 1; }, 0.1));
}

TEST_F(EngineTest, AnUnansweredRequestIsResentEveryTwoSecondsUntilItsTimeOut) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto subscription = std::make_shared<RecordingSubscription>();
    std::vector<std::shared_ptr<NetworkAddress>> targets{supernodeUdp()};
    ASSERT_TRUE(Server::get()->sendWithConnectionId("c1", "r1", &targets, request("c1", "r1"), subscription, true, 10));
    // Refused because a send for connection c1 is still pending; the different confirmation id
    // does not help.
    EXPECT_FALSE(Server::get()->sendWithConnectionId("c1", "r2", &targets, request("c1", "r2"), subscription, true, 10));
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() == 1; }));
    // While a send is pending the engine keeps two timers: its 10 s tick and the 1 s
    // chain, which each pass arms again; the clock moves on only once it is armed.
    auto chainArmed = [] { return eventually([] { return kit::Clock::pendingTimers() == 2; }); };
    ASSERT_TRUE(chainArmed());
    for (int second = 1; second <= 10; ++second) {
        advance(1);
        // A time-out of 10 allows five passes, at 0, 2, 4, 6 and 8 s. At second 5 that is 1 + 5 /
        // 2 = 3 requests, and from second 8 on it stays at 5.
        size_t expected = 1 + static_cast<size_t>(std::min(second, 8) / 2);
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() == expected; })) << second;
        ASSERT_TRUE(chainArmed()) << second;
    }
    // At 10 s exactly two seconds have passed since the last pass at 8 s, which is not yet more
    // than two.
    EXPECT_FALSE(subscription->has("send error 3"));
    advance(1);  // whole seconds more than 2 s past the last pass
    ASSERT_TRUE(eventually([&] { return subscription->has("send error 3"); }));
    EXPECT_EQ(supernode_.requests().size(), 5u);
}

// A send queued between two steps of the chain that an earlier send armed goes out
// again on its own 2 s mark, not at the chain's next step after it.
TEST_F(EngineTest, ASendQueuedBetweenTwoChainStepsIsResentTwoSecondsAfterItsFirstPass) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto subscription = std::make_shared<RecordingSubscription>();
    std::vector<std::shared_ptr<NetworkAddress>> targets{supernodeUdp()};
    // Requests of both sends arrive mixed, so they are counted by connection id.
    const auto copiesOf = [&](const std::string& connectionId) {
        const auto requests = supernode_.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [&](const auto& request) { return request.connectionId == connectionId; });
    };
    // Idle before the step, so that the timers are armed, and idle after it, so that the passes
    // they asked for have run. Without either wait a step could go by unnoticed.
    const auto advanceBy = [](double seconds) {
        untilOtherThreadsIdle();
        kit::Clock::advance(seconds);
        untilOtherThreadsIdle();
    };
    const auto send = [&](const std::string& id) {
        return Server::get()->sendWithConnectionId(id, "r-" + id, &targets, request(id, "r-" + id), subscription, true,
                                                   10);
    };
    ASSERT_TRUE(send("early"));
    ASSERT_TRUE(supernode_.waitUntil([&] { return copiesOf("early") == 1; }));
    // The late send therefore has its first pass at 0.6 s and its own resend mark at 2.6 s.
    advanceBy(0.6);
    ASSERT_TRUE(send("late"));
    ASSERT_TRUE(supernode_.waitUntil([&] { return copiesOf("late") == 1; }));
    // The manual clock fires a timer before the pass it asks for has run: one step
    // to each of the chain's steps.
    advanceBy(0.4);
    advanceBy(1);  // 2 s after the early one's first pass
    ASSERT_TRUE(supernode_.waitUntil([&] { return copiesOf("early") == 2; }));
    // At 2.0 s only 1.4 s have passed since the late send's first pass, so the early one's resend
    // must not take it along.
    EXPECT_EQ(copiesOf("late"), 1);
    // Past 2 s after the late one's first pass (the clock's seconds since 2001 round
    // off a few nanoseconds), still well before the chain's next whole step.
    advanceBy(0.7);
    // The clock is at 2.7 s, just past the mark at 2.6 s; the chain's next whole step would come
    // only at 3 s.
    EXPECT_TRUE(supernode_.waitUntil([&] { return copiesOf("late") == 2; }));
}

TEST_F(EngineTest, AReplyArrivingBeforeTheReadIsBufferedByConnectionIdAndConfirmed) {
    supernode_.setAnswer(testnet::Supernode::Answer::Reply);
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(supernodeUdp());
    auto rid = connection->createConfirmationId();
    connection->send(request(connection->connectionId(), rid), true);
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));  // the reply confirms the send
    // The engine confirms the reply as it arrives, although no read has been made for it yet.
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.confirmationsReceived() == 1; }));
    // The receiving queue that confirmed the reply buffers it before it is idle.
    ASSERT_TRUE(untilOtherThreadsIdle());
    ProtocolParser parser;
    // No waiting here: the packet is already kept under the connection id, and the read takes it
    // at once.
    EXPECT_EQ(connection->readWithParser(&parser), NetworkResult::NR_Success);
    ASSERT_TRUE(parser.isDone());
    // Compares parsed JSON, so spacing and the order of keys do not matter.
    EXPECT_THAT(parser.getJson(), ::testing::Pointee(nlohmann::json::parse(TovikProtocol::getSuccessMessage())));
    EXPECT_EQ(parser.confirmationId(), *rid);
}

TEST_F(EngineTest, ScriptedAnswersReplaceTheSwitchesOnlyForTheRequestsTheyTake) {
    // Returning no value hands the request back to the supernode's ordinary answer; a list of
    // packets replaces it.
    supernode_.setRequestAnswerer([](const testnet::ReceivedRequest& request)
                                      -> std::optional<std::vector<std::vector<uint8_t>>> {
        if (request.body != R"({"command":"scripted"})") return std::nullopt;
        return std::vector<std::vector<uint8_t>>{testnet::Supernode::replyTo(request, R"({"scripted":true})")};
    });
    auto scripted = std::make_shared<ConnectionUdp>();
    scripted->connect(supernodeUdp());
    scripted->send(request(scripted->connectionId(), scripted->createConfirmationId(), R"({"command":"scripted"})"),
                   true);
    ASSERT_TRUE(eventually([&] { return scripted->isSendFinished(); }));  // the reply confirms the send
    ProtocolParser parser;
    ASSERT_EQ(readReply(*scripted, parser), NetworkResult::NR_Success);
    EXPECT_THAT(parser.getJson(), ::testing::Pointee(nlohmann::json({{"scripted", true}})));

    auto other = std::make_shared<ConnectionUdp>();
    other->connect(supernodeUdp());
    auto rid = other->createConfirmationId();
    other->send(request(other->connectionId(), rid), true);
    ASSERT_TRUE(eventually([&] { return other->isSendFinished(); }));  // confirmed by the default switch
    // The default answer confirmed this request, and the packet arrived byte for byte as it was
    // built.
    EXPECT_EQ(supernode_.requests().back().packet, request(other->connectionId(), rid));
}

// A reply's body may come deflated ("icl"): its reader gets the packet as the engine
// parsed it, not its inflated bytes under the header that announced the deflated ones.
TEST_F(EngineTest, ADeflatedReplyReachesItsReaderWhole) {
    nlohmann::json contacts = nlohmann::json::array();
    // 120 similar names give deflate something to shrink and make the body clearly different from
    // its deflated form.
    for (int i = 0; i < 120; ++i) contacts.push_back("user" + std::to_string(i));
    const std::string plain = nlohmann::json({{"contacts", contacts}}).dump();
    // The text is captured by value because the answerer is kept by the supernode, which lives
    // longer than the locals of this test.
    supernode_.setRequestAnswerer([plain](const testnet::ReceivedRequest& request)
                                      -> std::optional<std::vector<std::vector<uint8_t>>> {
        const auto deflated = ZlibStream::deflate(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
        // The body is deflated, while the "icl" field gives the length of the plain text.
        return std::vector<std::vector<uint8_t>>{testnet::Supernode::replyTo(
            request, std::string(deflated.begin(), deflated.end()), {{"icl", std::to_string(plain.size())}})};
    });
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(supernodeUdp());
    connection->send(request(connection->connectionId(), connection->createConfirmationId()), true);
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));
    ProtocolParser parser;
    ASSERT_EQ(readReply(*connection, parser), NetworkResult::NR_Success);
    EXPECT_THAT(parser.getJson(), ::testing::Pointee(nlohmann::json::parse(plain)));
}

TEST_F(EngineTest, AReadWaitsForItsPacketAndFailsAfterItsTimeOut) {
    // Reads time out at the engine's next pass after their time-out: with nothing
    // else going on, the 10 s tick.
    auto timingOut = std::make_shared<RecordingSubscription>();
    ASSERT_TRUE(Server::get()->readWithConnectionId("c8", timingOut, 3));
    // The read has been overdue since 3 s, yet no pass has run to notice it; the tenth second
    // brings the tick.
    advance(9);
    EXPECT_FALSE(timingOut->has("read error 3"));
    advance(1);
    ASSERT_TRUE(eventually([&] { return timingOut->has("read error 3"); }));

    auto waiting = std::make_shared<RecordingSubscription>();
    ASSERT_TRUE(Server::get()->readWithConnectionId("c7", waiting, 3));
    // The supernode was never asked for this packet. It is matched to the waiting read by its
    // connection id c7 alone.
    supernode_.sendDatagram("127.0.0.1", Server::get()->localPort(), request("c7", "x"));
    ASSERT_TRUE(eventually([&] { return waiting->has("read " + text(request("c7", "x"))); }));
    EXPECT_TRUE(events_->incoming.values().empty());  // replies to own reads never reach the hub
}

TEST_F(EngineTest, RequestsNoReadClaimsReachTheHubAndAreConfirmedToTheirSender) {
    supernode_.sendDatagram("127.0.0.1", Server::get()->localPort(), request("c9", "r9"));
    ASSERT_TRUE(eventually([&] { return events_->incoming.values().size() == 1; }));
    // With neither a read nor a connection for c9, the packet is handed to the hub without one,
    // and its sender still gets a confirmation.
    EXPECT_EQ(events_->incoming.values()[0], "c9 without connection");
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.confirmationsReceived() == 1; }));
}

TEST_F(EngineTest, IncomingVoiceReachesTheHubWithItsIds) {
    std::vector<uint8_t> voice = TovikProtocol::getUdpAudioHeaderWithMessageId(5, 1, 3);
    // The payload follows directly behind the header. The hub's record "5/1:abc" shows the message
    // id, the packet id and the bytes after the header.
    voice.insert(voice.end(), {'a', 'b', 'c'});
    supernode_.sendDatagram("127.0.0.1", Server::get()->localPort(), voice);
    ASSERT_TRUE(eventually([&] { return events_->audio.values() == std::vector<std::string>{"5/1:abc"}; }));
}

TEST_F(EngineTest, RequestsToTheSupernodeGoThroughThePipeWholeAndItsReplyComesBackThere) {
    supernode_.setAnswer(testnet::Supernode::Answer::Reply);
    installPipe();
    EXPECT_EQ(events_->pipeChanges.values().size(), 1u);
    auto connection = std::make_shared<ConnectionUdp>();
    // No address means the supernode itself, as the printed form shows.
    connection->connect(nullptr);
    EXPECT_EQ(connection->toString(), "ConnectionUDP: <supernode>");
    auto rid = connection->createConfirmationId();
    connection->send(request(connection->connectionId(), rid), true);
    // Through the pipe a send is finished once it is written, not when it is confirmed, which is
    // why no confirmation is counted at the end.
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));  // written to the pipe
    ProtocolParser parser;
    EXPECT_EQ(readReply(*connection, parser), NetworkResult::NR_Success);
    EXPECT_TRUE(parser.isDone());
    auto requests = supernode_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].viaPipe);
    // The supernode is the addressee itself, so the packet carries no routing line.
    EXPECT_EQ(requests[0].to, "");
    EXPECT_EQ(supernode_.confirmationsReceived(), 0);  // nothing is confirmed through the pipe
}

TEST_F(EngineTest, TcpTargetsGoThroughThePipeWithOneRoutingEntryEachAndAsDatagrams) {
    installPipe();
    auto peer = std::make_shared<NetworkAddress>();
    peer->setHost("127.0.0.1");
    peer->setPort(supernode_.udpPort());
    peer->setTcp(true);
    peer->setRank(40);
    // The same host and port with another rank. Together with the plain copy there are three
    // targets for one location.
    auto local = std::make_shared<NetworkAddress>(*peer);
    local->setRank(10);
    Queue<std::shared_ptr<NetworkAddress>> targets;
    targets.add(peer);
    targets.add(std::make_shared<NetworkAddress>(*peer));
    targets.add(local);
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connectAddresses(&targets);
    auto rid = connection->createConfirmationId();
    auto packet = request(connection->connectionId(), rid);
    connection->send(packet, true);
    // Three datagrams (one per target) and one pipe packet with the routing line.
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.requests().size() == 4; }));
    auto routed = supernode_.routedPackets();
    ASSERT_EQ(routed.size(), 1u);
    // The routing line is inserted after the first line: the expected text starts with "QM\n" and
    // the line, then goes on with the packet from its fourth byte, past its own "QM\n".
    std::string expected = "QM\nto:127.0.0.1:" + std::to_string(supernode_.udpPort()) + "\n" + text(packet).substr(3);
    EXPECT_EQ(text(routed[0]), expected);
}

TEST_F(EngineTest, AHostWithAControlCharacterNeverReachesTheRoutingLine) {
    installPipe();
    // The engine has to be stopped before it can start in another mode, and the pipe must be
    // installed again for the new start.
    Server::get()->stop();
    startEngine(0, true);  // TCP only: the pipe is the one way out
    installPipe();
    auto forged = std::make_shared<NetworkAddress>();
    // Routing entries are lines of text, so the line break would end the entry early and turn the
    // rest of the host into a header line of its own.
    forged->setHost("192.0.2.1\nct:snka");
    forged->setPort(5000);
    forged->setRank(40);
    std::vector<std::shared_ptr<NetworkAddress>> targets{forged};
    auto subscription = std::make_shared<RecordingSubscription>();
    kit::log::Capture capture;
    // The send is accepted, as the host is looked at only when the routing line is built; the
    // failure reaches the subscription later.
    ASSERT_TRUE(Server::get()->sendWithConnectionId("c2", "r2", &targets, request("c2", "r2"), subscription, true, 4));
    ASSERT_TRUE(eventually([&] { return subscription->has("send error 3"); }));  // nowhere to go
    EXPECT_TRUE(capture.contains("[SVR] Routing entry refused: its host holds a control character"));
    EXPECT_TRUE(supernode_.routedPackets().empty());
}

TEST_F(EngineTest, VoiceGoesOutAsDatagramsOrThroughThePipeAndIsCountedPerMessage) {
    auto stream = Server::get()->createAudioStream(supernodeUdp(), 42, 20);
    ASSERT_TRUE(stream->hasUdpSocket());
    stream->setFirstPacketId(7);
    for (int i = 0; i < 3; ++i) stream->write({'v', static_cast<uint8_t>('0' + i)});
    stream->write({});
    // The three writes take 7, 8 and 9, and the empty write takes no number, so the next packet
    // would be 10.
    EXPECT_EQ(stream->currentPacketId(), 10);
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.udpVoicePacketIds(42) == std::vector<int64_t>{7, 8, 9}; }));

    installPipe();
    auto pipeStream = Server::get()->createAudioStream(supernodeTcp(), 43, 20);
    // A TCP target gets no datagram socket of its own; its packets travel through the installed
    // pipe.
    EXPECT_FALSE(pipeStream->hasUdpSocket());
    pipeStream->write({'a'});
    pipeStream->write({'b'});
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.pipeVoicePackets(43) == 2; }));
    // Without a target there is no stream, so callers have to check the result.
    EXPECT_EQ(Server::get()->createAudioStream(nullptr, 1, 20), nullptr);
}

TEST(AudioStreamTest, WithoutSocketsItStillNumbersThePackets) {
    // Both sockets are absent, so nothing can be sent, but each write still moves the number on,
    // from 0 to 2.
    AudioStream stream(std::make_shared<NetworkAddress>("UDP 192.0.2.1:5000"), 1, 20, nullptr, nullptr);
    stream.write({'x'});
    stream.write({'y'});
    EXPECT_EQ(stream.currentPacketId(), 2);
}

TEST_F(EngineTest, StopFailsThePendingSendsAndRefusesNewOnes) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto subscription = std::make_shared<RecordingSubscription>();
    std::vector<std::shared_ptr<NetworkAddress>> targets{supernodeUdp()};
    ASSERT_TRUE(Server::get()->sendWithConnectionId("c3", "r3", &targets, request("c3", "r3"), subscription, true, 10));
    Server::get()->stop();
    // Checked without waiting: the pending sends are failed before stop() returns.
    EXPECT_TRUE(subscription->has("send error 3"));
    EXPECT_TRUE(Server::get()->isStopping());
    EXPECT_FALSE(Server::get()->isRunning());
    // After the stop neither sends nor reads are taken, so a caller learns at once that no result
    // will follow.
    EXPECT_FALSE(Server::get()->sendWithConnectionId("c4", "r4", &targets, request("c4", "r4"), subscription, true, 10));
    EXPECT_FALSE(Server::get()->readWithConnectionId("c4", subscription, 10));
    kit::log::Capture capture;
    Server::get()->stop();
    EXPECT_TRUE(capture.contains("[SVR] Stop: Not Running"));
}

// A pass queued just before a stop runs into the stop and ends early: the next
// start must still send its first request at once, not at its first timed pass.
TEST_F(EngineTest, APassCutShortByAStopDoesNotHoldUpTheNextStartsRequests) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Occupies the engine's run loop, so that the pass queued below cannot run before the stop has
    // begun.
    ASSERT_TRUE(Server::get()->runLoop()->perform([&] {
        held = true;
        while (!release) std::this_thread::yield();
    }));
    ASSERT_TRUE(eventually([&] { return held.load(); }));
    // This pass is now waiting behind the held block.
    Server::get()->queueProcessEvent();
    // Stopping happens on a thread of its own because the run loop is still held, and this thread
    // has to release it.
    std::thread stopper([] { Server::get()->stop(); });
    // Released any earlier, the queued pass could finish normally before the stop, and the case
    // would not arise.
    ASSERT_TRUE(eventually([] { return Server::get()->isStopping(); }));
    release = true;
    stopper.join();

    startEngine();
    auto subscription = std::make_shared<RecordingSubscription>();
    std::vector<std::shared_ptr<NetworkAddress>> targets{supernodeUdp()};
    ASSERT_TRUE(Server::get()->sendWithConnectionId("c5", "r5", &targets, request("c5", "r5"), subscription, true, 10));
    // The clock is not advanced, so only a pass run at once can send this request; a timed one
    // would never come.
    EXPECT_TRUE(eventually([&] { return supernode_.requests().size() == 1; }));
}

TEST_F(EngineTest, ASecondStartOnlyLogs) {
    kit::log::Capture capture;
    // The fixture's engine is already running, so this start must leave it alone.
    startEngine();
    EXPECT_TRUE(capture.contains("[SVR] Server already running - socketTcpPipe: No"));
}

TEST_F(EngineTest, ASecondUdpStartClosesTheOldSocketSoTheSamePortBindsAgain) {
    int port = Server::get()->localPort();
    ASSERT_GT(port, 0);
    kit::log::Capture capture;
    auto count = [&capture](const std::string& line) {
        auto texts = capture.texts();
        return std::count(texts.begin(), texts.end(), line);
    };
    Server::get()->onBackground();  // keeps the port for later
    // The socket is closed after onBackground() has returned; going on earlier could find the old
    // socket still open.
    ASSERT_TRUE(eventually([&] { return capture.contains("[SVR] Stop: closing UDP socket"); }));
    Server::get()->onForeground();
    // The second call finds the socket of the first one open. It must close that before it binds,
    // or the same port would be refused.
    Server::get()->onForeground();
    const std::string listening = "[SVR] Listening on port: " + std::to_string(port);
    // Two listening lines for one port show that both binds succeeded.
    ASSERT_TRUE(eventually([&] { return count(listening) == 2; }));
    EXPECT_TRUE(capture.contains("[SVR] Tried to start UDP socket twice twice"));
    EXPECT_FALSE(capture.contains("[SVR] Error when binding socket"));
}

TEST_F(EngineTest, AFailedBindIsLoggedAndTheEngineGoesOnOverThePipe) {
    Server::get()->stop();
    // Takes a free port first, so that the engine, told to use the same one, cannot bind it.
    auto squatter = kit::net::UdpSocket::create({}, kit::DispatchQueue::makeSerial("squatter"));
    ASSERT_TRUE(squatter->bind(0));
    kit::log::Capture capture;
    startEngine(squatter->localPort());
    EXPECT_TRUE(capture.contains("[SVR] Error when binding socket"));
    EXPECT_TRUE(Server::get()->isRunning());
    // Without a bound socket the port reads as -1, while the engine itself keeps running.
    EXPECT_EQ(Server::get()->localPort(), -1);

    installPipe();
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(nullptr);
    connection->createConfirmationId();
    connection->send(request(connection->connectionId(), connection->confirmationId()), true);
    // Finishing this send shows that the pipe serves without any datagram socket.
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));

    squatter->close();
    // Closing takes effect later, and the port is free only then.
    ASSERT_TRUE(eventually([&] { return squatter->isClosed(); }));
    Server::get()->onForeground();  // the next chance binds
    ASSERT_TRUE(eventually([&] { return Server::get()->localPort() == squatter->localPort(); }));
}

TEST_F(EngineTest, APipeThatDropsAsksForAReconnect) {
    installPipe();
    // The connection has to be known to the supernode first, or there would be nothing for
    // closePipes() to drop.
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnections() == 1; }));
    supernode_.closePipes();
    ASSERT_TRUE(eventually([&] { return events_->reconnects.values().size() == 1; }));
    // By the time the hub is asked to reconnect, the dead pipe is already removed, so no send can
    // be written to it.
    EXPECT_EQ(Server::get()->socketTcpPipe(), nullptr);
    EXPECT_FALSE(Server::get()->isTLS());
}

TEST_F(EngineTest, IpQosMarksTheUdpSocketForVoice) {
    // The running engine has to go first, because a second start would only log and never open a
    // new socket.
    Server::get()->stop();
    ::testing::internal::CaptureStderr();
    Server::get()->startWithUsername("alice", events_, nullptr, 0, false, "cookie", false, true);
    std::string console = ::testing::internal::GetCapturedStderr();
    // The line goes to the console, so the capture has to be in place before the engine starts.
    EXPECT_NE(console.find("UDP socket changing IP_TOS opt = 184"), std::string::npos) << console;
}

}  // namespace
}  // namespace tovik::test
