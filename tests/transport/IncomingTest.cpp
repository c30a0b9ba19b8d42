#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "kit/net/Interfaces.h"
#include "testnet/ClientPushes.h"
#include "transport/Network.h"
#include "transport/EngineFixture.h"
#include "transport/QualityOfService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace tovik::test {
namespace {

using testnet::ClientPushes;

// Also records the notices, the bodies with their reply addresses and threads,
// answers a best address per name, and can hold the engine thread in a delivery.
class IncomingEvents : public RecordingEvents {
public:
    void onIncomingConnection(const std::shared_ptr<ConnectionUdp>& connection,
                              const std::shared_ptr<ProtocolParser>& parser) override {
        // The thread first: a test that sees the delivery reads its thread.
        threads.add(std::this_thread::get_id());
        RecordingEvents::onIncomingConnection(connection, parser);
        std::unique_lock lock(holdMutex);
        holding = hold;
        held.notify_all();
        held.wait(lock, [this] { return !hold; });
        holding = false;
    }
    void onServerContactListChanged() override { contactListChanges.add(1); }
    void onRelayUnavailable() override { relayLosses.add(1); }
    bool background() const override { return inBackground; }
    std::shared_ptr<NetworkAddress> getBestConfirmAddress(const std::string& name, bool isChannel) override {
        bestAsked.add(name + (isChannel ? " channel" : " user"));
        return best;
    }
    void startHolding() {
        std::lock_guard lock(holdMutex);
        hold = true;
    }
    void release() {
        std::lock_guard lock(holdMutex);
        hold = false;
        held.notify_all();
    }
    bool waitHolding() {
        std::unique_lock lock(holdMutex);
        return held.wait_for(lock, std::chrono::seconds(5), [this] { return holding; });
    }
    Recorder<std::thread::id> threads;
    Recorder<int> contactListChanges;
    Recorder<int> relayLosses;
    Recorder<std::string> bestAsked;
    std::shared_ptr<NetworkAddress> best;
    std::atomic<bool> inBackground{false};
    std::mutex holdMutex;
    std::condition_variable held;
    bool hold = false;
    bool holding = false;
};

// A datagram from another loopback host (127.0.0.2), as from a stranger.
void sendFromStranger(const std::vector<uint8_t>& data, int port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000002);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)),
              static_cast<ssize_t>(data.size()));
    ::close(fd);
}

class IncomingTest : public EngineTest {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        ASSERT_TRUE(supernode_.start());
        events_ = incoming_;
        Server::get()->startWithUsername("alice", incoming_, qos_, 0, false, "cookie", false, false);
        start_ = kit::Clock::nowSinceReferenceDate();
    }
    // One event pass now, after the work already queued on the engine thread, and
    // waited for. The engine's run loop runs blocks in order; a pass that is already
    // queued (and stands for this one) runs after that work too.
    static void pass() {
        settle();
        Server::get()->queueProcessEvent();
        settle();
    }
    static void settle() { Server::get()->runLoop()->performAndWait([] {}); }
    // Moves the clock to this many seconds after the start.
    void at(double seconds) const { kit::Clock::advance(start_ + seconds - kit::Clock::nowSinceReferenceDate()); }
    static size_t count(const kit::log::Capture& capture, const std::function<bool(const std::string&)>& matches) {
        auto texts = capture.texts();
        return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), matches));
    }

    struct Silence {
        std::vector<int> sent;  // seconds of the keep-alives after the answered one
        int lostAt = -1;
    };
    // The supernode answers the first keep-alive with "SN" alone over UDP, 2 s late,
    // then never again; passes run every passEvery seconds from 600 s on.
    Silence answerOnceThenFallSilent(int passEvery) {
        kit::log::Capture capture;
        auto sends = [&] {
            return count(capture, [](const std::string& text) {
                return text == "[SVR]->CSNKA Supernode keep-alive over TCP pipe <<--";
            });
        };
        installPipe();
        supernode_.setKeepAliveAnswer(testnet::Supernode::KeepAliveRoute::ClientUdp, Server::get()->localPort(), 2);
        pass();  // due at the first pass
        EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.keepAlivesReceived() == 1; }));
        at(2);
        EXPECT_TRUE(eventually([&] { return qos_->supernodeKeepAlive() == 2000; }));
        supernode_.setKeepAliveAnswer(testnet::Supernode::KeepAliveRoute::Nothing);
        at(600);
        pass();
        size_t seen = sends();
        EXPECT_EQ(seen, 1u);
        Silence run;
        for (int second = 600 + passEvery; second <= 700 && run.lostAt < 0; second += passEvery) {
            at(second);
            pass();
            // A second pass at the same second (the engine's own) starts afresh.
            if (!incoming_->reconnects.values().empty()) run.lostAt = second;
            else if (sends() > seen) run.sent.push_back(second);
            seen = sends();
        }
        EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.keepAlivesReceived() == static_cast<int64_t>(sends()); }));
        EXPECT_TRUE(capture.contains("[SVR]->CSNKA Supernode is not responsive"));
        return run;
    }
    double start_ = 0;
    void toClient(const std::vector<uint8_t>& data) {
        supernode_.sendDatagram("127.0.0.1", Server::get()->localPort(), data);
    }
    bool handedOn(size_t count) {
        return eventually([&] { return incoming_->incoming.values().size() >= count; }) &&
               incoming_->incoming.values().size() == count;
    }
    std::shared_ptr<IncomingEvents> incoming_ = std::make_shared<IncomingEvents>();
    std::shared_ptr<QualityOfService> qos_ = std::make_shared<QualityOfService>();
};

TEST_F(IncomingTest, WithPassesEverySecondASilentSupernodeIsAskedEveryFiveSecondsAndLostAfterTheFourthResend) {
    // Due one interval (600 s) after the answer at 2 s; resent four times 5 s apart;
    // lost at the next check, before its death time (632 s) runs out.
    auto run = answerOnceThenFallSilent(1);
    EXPECT_EQ(run.sent, (std::vector<int>{602, 607, 612, 617, 622}));
    EXPECT_EQ(run.lostAt, 627);
    EXPECT_EQ(qos_->supernodeKeepAlive(), 5000);  // each resend reported a lost answer
}

TEST_F(IncomingTest, WithPassesEveryTenSecondsTheDeathTimeEndsASilentSupernodeFirst) {
    auto run = answerOnceThenFallSilent(10);
    EXPECT_EQ(run.sent, (std::vector<int>{610, 620, 630}));
    EXPECT_EQ(run.lostAt, 640);  // 630 s after the last answer, with two resends left
}

TEST_F(IncomingTest, ARelayThatStopsEchoingIsLostAtTheFirstCheckPastSixtySecondsAndTheHubIsTold) {
    kit::log::Capture capture;
    auto relaySends = [&] {
        return count(capture, [](const std::string& text) {
            return text.starts_with("[SVR]->CRKA   ***   ") && text.ends_with(" Relay keep-alive");
        });
    };
    installPipe();  // the supernode answers its keep-alives there
    Server::get()->setRlAddr(supernodeUdp(30));  // and plays the relay
    pass();  // both due at once; the relay's echo in the foreground ends TCP mode
    ASSERT_TRUE(eventually([] { return !Server::get()->isTcpMode(); }));
    // The supernode's answer too: unanswered, its keep-alive would be resent and lost
    // in the steps below, and that loss starts the relay's silence afresh.
    ASSERT_TRUE(eventually([&] { return capture.contains("[SVR]->PP   ***   setting QOS Supernode keep-alive"); }));
    supernode_.setRelayEcho(false);
    std::vector<int> sent;
    int lostAt = -1;
    size_t seen = relaySends();
    for (int second = 10; second <= 120; second += 10) {
        at(second);
        pass();
        if (relaySends() > seen) sent.push_back(second);
        seen = relaySends();
        if (lostAt < 0 && !incoming_->relayLosses.values().empty()) lostAt = second;
    }
    // Due 30 s after the echo, resent every pass after 5 s, lost once more than
    // 60 s have passed since the echo; then relay keep-alives stay off.
    EXPECT_EQ(sent, (std::vector<int>{30, 40, 50, 60}));
    EXPECT_EQ(lostAt, 70);
    EXPECT_EQ(incoming_->relayLosses.values().size(), 1u);
    EXPECT_TRUE(Server::get()->isTcpMode());
    EXPECT_TRUE(capture.contains("[SVR]->CRKA Relay is unreliable, switching to TCP mode"));
    EXPECT_EQ(qos_->relayKeepAlive(), 5000);  // the run of lost echoes reported once
    auto relayDatagrams = [&] {
        auto all = supernode_.datagrams();
        return std::count_if(all.begin(), all.end(), [](const auto& d) { return d.size() >= 2 && d[0] == 'R' && d[1] == 'L'; });
    };
    EXPECT_TRUE(supernode_.waitUntil([&] { return relayDatagrams() == 5; }));
}

TEST_F(IncomingTest, TcpModeEndsOnlyAtARelayEchoInTheForegroundOutsideTcpOnly) {
    kit::log::Capture capture;
    auto echoes = [&] {
        return count(capture, [](const std::string& text) { return text.find("receiving Relay keep-alive") != std::string::npos; });
    };
    installPipe();
    Server::get()->setRlAddr(supernodeUdp(30));
    incoming_->inBackground = true;
    pass();  // the relay keep-alive is due at once
    ASSERT_TRUE(eventually([&] { return echoes() == 1; }));
    EXPECT_TRUE(Server::get()->isTcpMode()) << "echo in the background";
    incoming_->inBackground = false;
    at(30);
    pass();
    ASSERT_TRUE(eventually([] { return !Server::get()->isTcpMode(); }));
    installPipe();  // a new pipe: TCP mode again until the next echo
    EXPECT_TRUE(Server::get()->isTcpMode());
    at(60);
    pass();
    ASSERT_TRUE(eventually([] { return !Server::get()->isTcpMode(); }));
    // TCP-only closes the UDP socket: no relay keep-alives, no echoes.
    Server::get()->setTcpOnly(true, false);
    EXPECT_TRUE(Server::get()->isTcpMode());
    at(120);
    pass();
    EXPECT_EQ(echoes(), 3u);
    EXPECT_TRUE(Server::get()->isTcpMode());
    // Back out of it: a new UDP socket, the relay keep-alive due at once, and its echo.
    Server::get()->setTcpOnly(false, false);
    pass();
    ASSERT_TRUE(eventually([&] { return echoes() == 4; }));
    EXPECT_TRUE(eventually([] { return !Server::get()->isTcpMode(); }));
}

TEST_F(IncomingTest, TheSupernodeClosingAReplacedPipeChangesNothing) {
    kit::log::Capture capture;
    auto stale = installPipe();
    auto current = installPipe();
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnections() == 2; }));
    supernode_.closeStalePipes();
    ASSERT_TRUE(eventually([&] { return capture.contains("is not our current socket"); }));
    EXPECT_TRUE(incoming_->reconnects.values().empty());
    EXPECT_EQ(Server::get()->socketTcpPipe(), current);
    // The pipe in use still carries the keep-alive and its answer.
    Server::get()->backgroundKeepAlive();
    EXPECT_TRUE(eventually([&] { return !Server::get()->waitBackgroundKeepAlive(); }));
    EXPECT_TRUE(incoming_->reconnects.values().empty());
}

TEST_F(IncomingTest, AResentRequestIsConfirmedAgainButHandedOnOnceWithinThirtySeconds) {
    supernode_.setPushRepeatDelay(45);  // each push comes once more, 45 s later
    toClient(ClientPushes::request("bob", "c1", "r1"));
    ASSERT_TRUE(handedOn(1));
    toClient(ClientPushes::request("bob", "C1", "R1"));
    ASSERT_TRUE(eventually([&] { return supernode_.confirmationsReceived() == 2; }));
    EXPECT_TRUE(handedOn(1));
    // Purged at the first pass (every 10 s) that finds it more than 30 s old: at
    // 40 s. The copies at 45 s: the first is handed on again, the second, within 30 s
    // of it, is not; both are confirmed.
    for (int second = 10; second <= 40; second += 10) {
        at(second);
        pass();
    }
    at(45);
    ASSERT_TRUE(eventually([&] { return supernode_.confirmationsReceived() == 4; }));
    EXPECT_TRUE(handedOn(2));
}

TEST_F(IncomingTest, TheSeenListIsPurgedAtMostEveryFiveSeconds) {
    // With passes every second the purges run at 6, 12, ..., 30 and 36 s: a pair
    // seen at 0 s is more than 30 s old from 31 s on but forgotten only at 36 s.
    supernode_.setPushRepeatDelay(33);
    toClient(ClientPushes::request("bob", "c1", "r1"));
    ASSERT_TRUE(handedOn(1));
    for (int second = 1; second <= 33; ++second) {
        at(second);
        pass();
    }
    ASSERT_TRUE(eventually([&] { return supernode_.confirmationsReceived() == 2; }));
    settle();  // the pass that confirmed the copy has decided on it
    EXPECT_TRUE(handedOn(1));
    for (int second = 34; second <= 36; ++second) {
        at(second);
        pass();
    }
    supernode_.setPushRepeatDelay(0);
    toClient(ClientPushes::request("bob", "c1", "r1"));
    EXPECT_TRUE(handedOn(2));
}

TEST_F(IncomingTest, PacketsWithoutConfirmationIdAreNeverBlockedAndWithoutConnectionIdNeverHandedOn) {
    toClient(ClientPushes::request("bob", "c2", ""));
    toClient(ClientPushes::request("bob", "c2", ""));
    toClient(ClientPushes::request("bob", "", "r9"));
    EXPECT_TRUE(handedOn(2));
}

TEST_F(IncomingTest, AFloodBeyondTheQueueBoundIsDroppedAndCounted) {
    EXPECT_EQ(Server::get()->maxQueuedInputs(), 4096);
    const int64_t bound = 64;  // a small bound shows the same as the default, faster
    Server::get()->setMaxQueuedInputs(bound);
    kit::log::Capture capture;
    incoming_->hold = true;
    toClient(ClientPushes::request("bob", "first", "r"));
    ASSERT_TRUE(incoming_->waitHolding());
    // The engine thread is held in the hub: nothing drains the queue.
    auto socket = kit::net::UdpSocket::create({}, kit::DispatchQueue::makeSerial("flood"));
    const int64_t flood = bound + 500;
    for (int64_t i = 0; i < flood; ++i)
        Server::get()->onReceived(*socket, ClientPushes::request("bob", "f" + std::to_string(i), ""), "127.0.0.1",
                                  supernode_.udpPort());
    EXPECT_EQ(Server::get()->droppedInputs(), 500);
    EXPECT_TRUE(capture.contains("[SVR] Incoming queue full (64 packets): 1 packets dropped"));
    incoming_->release();
    EXPECT_TRUE(handedOn(static_cast<size_t>(bound) + 1));
    // The dropped ones are the newest.
    auto ids = incoming_->incoming.values();
    EXPECT_EQ(ids.back(), "f63 without connection");
}

TEST_F(IncomingTest, TheClientsOwnRequestsAreSentAndAnsweredWhileTheEngineThreadIsHeld) {
    supernode_.setAnswer(testnet::Supernode::Answer::Reply);
    installPipe();
    incoming_->startHolding();
    struct Release {
        IncomingEvents& events;
        ~Release() { events.release(); }
    } release{*incoming_};
    toClient(ClientPushes::request("bob", "busy", "r"));
    ASSERT_TRUE(incoming_->waitHolding());
    for (bool viaPipe : {false, true}) {
        SCOPED_TRACE(viaPipe ? "through the pipe" : "over UDP");
        auto connection = std::make_shared<ConnectionUdp>();
        connection->connect(viaPipe ? nullptr : supernodeUdp());
        connection->send(request(connection->connectionId(), connection->createConfirmationId()), true);
        ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));
        ProtocolParser parser;
        EXPECT_EQ(readReply(*connection, parser), NetworkResult::NR_Success);
        EXPECT_TRUE(parser.isDone());
    }
    EXPECT_EQ(supernode_.requests().size(), 2u);
}

// A request's connection that has its reply leaves the engine's queues when it
// closes: it stayed queued 30 s, and each request's made the list that every later
// one searched and inserted in longer. A copy of its reply is still dropped as one
// handed on already; what comes with new ids is the supernode's own request.
TEST_F(IncomingTest, AClosedConnectionThatHadItsReplyLeavesNothingQueuedButItsCopiesAreDropped) {
    supernode_.setAnswer(testnet::Supernode::Answer::Reply);
    auto connection = std::make_shared<ConnectionUdp>();
    connection->connect(supernodeUdp());
    const auto rid = connection->createConfirmationId();
    ASSERT_TRUE(rid);
    const std::string cid = connection->connectionId().value_or("");
    connection->send(request(cid, rid), true);
    ASSERT_TRUE(eventually([&] { return connection->isSendFinished(); }));
    ProtocolParser parser;
    ASSERT_EQ(readReply(*connection, parser), NetworkResult::NR_Success);
    connection->disconnect();
    toClient(ClientPushes::request("bob", cid, *rid));
    pass();
    EXPECT_TRUE(handedOn(0)) << "a copy of the reply";
    toClient(ClientPushes::request("bob", cid, "new"));
    EXPECT_TRUE(handedOn(1)) << "a request under the closed connection's id";
}

TEST_F(IncomingTest, ADatagramThatConfirmsASendAndCarriesAPeersRequestHandsTheRequestToTheEngineThread) {
    supernode_.setAnswer(testnet::Supernode::Answer::Nothing);
    auto subscription = std::make_shared<RecordingSubscription>();
    std::vector<std::shared_ptr<NetworkAddress>> targets{supernodeUdp()};
    ASSERT_TRUE(Server::get()->sendWithConnectionId("c4", "r4", &targets, request("c4", "r4"), subscription, true, 10));
    std::thread::id engine;
    Server::get()->runLoop()->performAndWait([&] { engine = std::this_thread::get_id(); });
    auto datagram = *TovikProtocol::getConfirm("c4", "r4");
    const auto peers = ClientPushes::request("bob", "c5", "r5");
    datagram.insert(datagram.end(), peers.begin(), peers.end());
    toClient(datagram);
    ASSERT_TRUE(handedOn(1));
    EXPECT_EQ(incoming_->incoming.values()[0], "c5 without connection");
    EXPECT_EQ(incoming_->threads.values()[0], engine);
    EXPECT_TRUE(eventually([&] { return subscription->has("send complete"); }));
}

TEST_F(IncomingTest, StatusUpdatesAreHandedOnFromABackgroundQueueAndConfirmedOverUdpOnly) {
    toClient(ClientPushes::statusUpdate("bob", "s1", "r1"));
    ASSERT_TRUE(handedOn(1));
    EXPECT_NE(incoming_->threads.values()[0], std::this_thread::get_id());
    ASSERT_TRUE(eventually([&] { return supernode_.confirmationsReceived() == 1; }));
    toClient(ClientPushes::request("bob", "c1", "r1"));
    ASSERT_TRUE(handedOn(2));
    EXPECT_NE(incoming_->threads.values()[0], incoming_->threads.values()[1]);
    installPipe();
    ASSERT_TRUE(supernode_.sendToPipe(ClientPushes::statusUpdate("bob", "s2", "r2")));
    ASSERT_TRUE(handedOn(3));
    ASSERT_TRUE(untilOtherThreadsIdle());
    EXPECT_EQ(supernode_.confirmationsReceived(), 2);
}

TEST_F(IncomingTest, ReplyAddressesFollowRanksAndTheHubsBestAddress) {
    struct Case {
        const char* what;
        std::string replyTo;
        std::shared_ptr<NetworkAddress> best;
        bool pipe;
        std::optional<std::string> expected;  // long form
    };
    auto at = [](const std::string& text) { return std::make_shared<NetworkAddress>(text); };
    const std::vector<Case> cases = {
        {"no reply-to: the hub's", "", at("UDP 198.51.100.1:6000 40"), false, "UDP 198.51.100.1:6000 40"},
        {"no reply-to, no best", "", nullptr, false, std::nullopt},
        {"local rank becomes relay", "UDP 192.0.2.7:5000 10", at("UDP 198.51.100.1:6000 30"), false,
         "UDP 192.0.2.7:5000 30"},
        {"relay kept", "UDP 192.0.2.7:5000 30", at("UDP 198.51.100.1:6000 30"), false, "UDP 192.0.2.7:5000 30"},
        {"public yields to the hub's relay", "UDP 192.0.2.7:5000 40", at("UDP 198.51.100.1:6000 30"), false,
         "UDP 198.51.100.1:6000 30"},
        {"public kept without a relay", "UDP 192.0.2.7:5000 40", at("UDP 198.51.100.1:6000 20"), false,
         "UDP 192.0.2.7:5000 40"},
        {"TCP replaced by the hub's", "TCP 192.0.2.7:5000 30", at("UDP 198.51.100.1:6000 40"), false,
         "UDP 198.51.100.1:6000 40"},
        {"invalid replaced by the hub's", "UDP 0.0.0.0:5000 30", nullptr, false, std::nullopt},
        {"through the pipe: TCP", "UDP 192.0.2.7:5000 30", nullptr, true, "TCP 192.0.2.7:5000 30"},
    };
    for (const auto& c : cases) {
        incoming_->best = c.best;
        auto packet = ClientPushes::request("bob", "c1", "r1", c.replyTo);
        std::shared_ptr<ServerInput> input;
        if (c.pipe) {
            auto parser = std::make_shared<ProtocolParser>();
            parser->write(packet, 0, static_cast<int64_t>(packet.size()));
            input = std::make_shared<ServerInput>(parser);
        } else {
            input = std::make_shared<ServerInput>(std::make_shared<SocketDataBuffer>(
                packet, 0, static_cast<int64_t>(packet.size()), NetworkAddress("UDP 127.0.0.1:7000")));
        }
        auto address = Server::get()->getReplyAddress(*input);
        EXPECT_EQ(address ? std::optional(address->toString()) : std::nullopt, c.expected) << c.what;
    }
    // The hub is asked with the sender's name and the channel flag.
    auto channelRequest = ClientPushes::request("news", "c1", "r1", "", "ping", true);
    ServerInput input(std::make_shared<SocketDataBuffer>(channelRequest, 0, static_cast<int64_t>(channelRequest.size()),
                                                         NetworkAddress("UDP 127.0.0.1:7000")));
    Server::get()->getReplyAddress(input);
    EXPECT_EQ(incoming_->bestAsked.values().back(), "news channel");
}

TEST_F(IncomingTest, KeepAliveAnswersAreTakenOnlyFromTheirOwnServers) {
    kit::log::Capture capture;
    installPipe();
    kit::Clock::advance(0.25);  // the round trip measured
    toClient({'S', 'N'});
    ASSERT_TRUE(eventually([&] { return qos_->isRelevant(); }));
    EXPECT_EQ(qos_->supernodeKeepAlive(), 250);
    sendFromStranger({'S', 'N'}, Server::get()->localPort());
    ASSERT_TRUE(eventually([&] { return capture.contains("[SVR]->PPUP dropped a supernode keep-alive answer from 127.0.0.2"); }));
    // The relay echo counts only from the relay address in use.
    Server::get()->setRlAddr(supernodeUdp(30));
    std::vector<uint8_t> echo = TovikProtocol::getRlKeepAlive("cookie");
    sendFromStranger(echo, Server::get()->localPort());
    ASSERT_TRUE(eventually([&] { return capture.contains("[SVR]->PPUP dropped a relay keep-alive echo from 127.0.0.2"); }));
    EXPECT_TRUE(Server::get()->isTcpMode());
    Server::get()->backgroundKeepAlive();  // sends the relay keep-alive; the relay echoes it
    EXPECT_TRUE(eventually([&] { return !Server::get()->isTcpMode(); }));
}

TEST_F(IncomingTest, TheEnterpriseContactListNoticeIsEchoedFromTheSupernodeOnly) {
    installPipe();
    // Consumer edition: parsed like any datagram, and no packet. The request behind
    // it shows that it has been handled.
    toClient(ClientPushes::contactListNotice());
    toClient(ClientPushes::request("bob", "c1", "r1"));
    ASSERT_TRUE(handedOn(1));
    EXPECT_TRUE(incoming_->contactListChanges.values().empty());
    Version::setMesh(true);
    toClient(ClientPushes::contactListNotice(7));
    ASSERT_TRUE(eventually([&] { return incoming_->contactListChanges.values().size() == 1; }));
    ASSERT_TRUE(supernode_.waitUntil([&] {
        auto all = supernode_.datagrams();
        return !all.empty() && std::string(all.back().begin(), all.back().end()) == "AL 7";
    }));
    sendFromStranger(ClientPushes::contactListNotice(8), Server::get()->localPort());
    ASSERT_TRUE(untilOtherThreadsIdle());
    EXPECT_EQ(incoming_->contactListChanges.values().size(), 1u);
    Version::setMesh(false);
}

TEST_F(IncomingTest, ThePipeCarriesKeepAliveAnswersContactListNoticesAndKeepAliveRequests) {
    installPipe();
    Server::get()->backgroundKeepAlive(true);
    EXPECT_TRUE(eventually([&] { return !Server::get()->waitBackgroundKeepAlive(); }));
    ASSERT_TRUE(supernode_.sendToPipe(ClientPushes::contactListChanged()));
    EXPECT_TRUE(eventually([&] { return incoming_->contactListChanges.values().size() == 1; }));
    kit::log::Capture capture;
    ASSERT_TRUE(supernode_.sendToPipe(ClientPushes::keepAliveRequest()));
    EXPECT_TRUE(eventually([&] { return capture.contains("[SVR]->CSNKA Supernode keep-alive over TCP pipe <<--"); }));
}

TEST_F(IncomingTest, AnUdpSupernodeAnswerLeavesTheBackgroundWaitSet) {
    Server::get()->backgroundKeepAlive();
    EXPECT_TRUE(Server::get()->waitBackgroundKeepAlive());
    installPipe();
    kit::Clock::advance(0.2);
    toClient({'S', 'N'});
    ASSERT_TRUE(eventually([&] { return qos_->isRelevant(); }));
    EXPECT_TRUE(Server::get()->waitBackgroundKeepAlive());
}

TEST_F(IncomingTest, ADisconnectOfAReplacedPipeChangesNothing) {
    auto first = installPipe();
    auto second = installPipe();
    first->disconnect();
    ASSERT_TRUE(untilOtherThreadsIdle());
    EXPECT_TRUE(incoming_->reconnects.values().empty());
    EXPECT_EQ(Server::get()->socketTcpPipe(), second);
    second->disconnect();
    EXPECT_TRUE(eventually([&] { return incoming_->reconnects.values().size() == 1; }));
}

// Past a framing fault the pipe's stream cannot be read on: what came before the
// fault is handed on, then the pipe is closed and the hub asked to reconnect, once;
// the pipe made again reads with a parser of its own.
TEST_F(IncomingTest, APipeWhosePacketsStopParsingIsClosedAfterThoseBeforeAndTheReconnectAsked) {
    kit::log::Capture capture;
    auto broken = installPipe();
    auto stream = request("before", "r1");
    const auto garbage = testnet::Supernode::unparsableBytes();
    stream.insert(stream.end(), garbage.begin(), garbage.end());
    const auto after = request("lost", "r2");
    stream.insert(stream.end(), after.begin(), after.end());
    ASSERT_TRUE(supernode_.sendToPipe(stream));
    ASSERT_TRUE(eventually([&] { return incoming_->reconnects.values().size() == 1; }));
    EXPECT_EQ(Server::get()->socketTcpPipe(), nullptr);
    EXPECT_FALSE(broken->isConnected());
    EXPECT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnections() == 0; }));
    EXPECT_TRUE(handedOn(1));
    EXPECT_EQ(incoming_->incoming.values(), std::vector<std::string>{"before without connection"});
    EXPECT_EQ(count(capture, [](const std::string& text) {
                  return text == "[SVR] onSocket: parser has failed, closing the pipe to reconnect";
              }),
              1u);

    installPipe();
    ASSERT_TRUE(supernode_.sendToPipe(request("again", "r3")));
    EXPECT_TRUE(handedOn(2));
    EXPECT_EQ(incoming_->incoming.values().back(), "again without connection");
    EXPECT_EQ(incoming_->reconnects.values().size(), 1u);
}

// Each datagram is a packet of its own: one that does not parse is skipped alone.
TEST_F(IncomingTest, ADatagramThatDoesNotParseIsSkippedAloneAndThePipeStays) {
    auto pipe = installPipe();
    toClient(testnet::Supernode::unparsableBytes());
    toClient(request("next", "r1"));
    EXPECT_TRUE(handedOn(1));
    EXPECT_EQ(incoming_->incoming.values(), std::vector<std::string>{"next without connection"});
    EXPECT_EQ(Server::get()->socketTcpPipe(), pipe);
    EXPECT_TRUE(incoming_->reconnects.values().empty());
}

TEST_F(IncomingTest, AnUnansweredSupernodeIsDeclaredLostWithoutAPipe) {
    // No pipe: each due keep-alive only counts. Passes every 10 s: sent at 10 s,
    // resent at 20, 30, 40 and 50 s, lost at 60 s.
    kit::log::Capture capture;
    auto attempts = [&] {
        auto texts = capture.texts();
        return std::count(texts.begin(), texts.end(), "[SVR]->CSNKA Supernode no TCP pipe--");
    };
    for (int i = 1; i <= 5; ++i) {
        advance(10);
        ASSERT_TRUE(eventually([&] { return attempts() == i; })) << i;
        EXPECT_TRUE(incoming_->reconnects.values().empty()) << i;
    }
    advance(10);
    EXPECT_TRUE(eventually([&] { return incoming_->reconnects.values().size() == 1; }));
    EXPECT_TRUE(capture.contains("[SVR]->CSNKA Supernode is not responsive"));
    EXPECT_EQ(qos_->supernodeKeepAlive(), 5000);
}

TEST_F(IncomingTest, LocationsAreTheInterfaceAddressWithTheEnginesPortAndNeverAnEmptyHost) {
    kit::net::setInterfaceEntriesForTesting(
        std::vector<kit::net::InterfaceEntry>{{"wlan0", kit::net::InterfaceEntry::Family::IPv4, "192.0.2.7", "", ""}});
    auto locations = Network::getLocations();
    ASSERT_EQ(locations->size(), 1);
    EXPECT_EQ(locations->getAtIndex(0)->toString(true), "192.0.2.7:" + std::to_string(Server::get()->localPort()));
    EXPECT_FALSE(locations->getAtIndex(0)->tcp());
    kit::net::setInterfaceEntriesForTesting(std::vector<kit::net::InterfaceEntry>{});
    EXPECT_EQ(Network::getLocations()->size(), 0);
    Server::get()->stop();
    kit::net::setInterfaceEntriesForTesting(
        std::vector<kit::net::InterfaceEntry>{{"wlan0", kit::net::InterfaceEntry::Family::IPv4, "192.0.2.7", "", ""}});
    EXPECT_EQ(Network::getLocations()->size(), 0);
}

}  // namespace
}  // namespace tovik::test
