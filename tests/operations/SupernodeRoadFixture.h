#pragma once

#include "ListEditFixture.h"

#include "hub/events/ErrorEvent.h"
#include "kit/runloop/RunLoop.h"
#include "wire/CurrentSupernode.h"
#include "support/FixedSupernode.h"
#include "support/Recorder.h"
#include "testnet/SmartSupernode.h"
#include "testnet/Supernode.h"
#include "transport/QAsyncSocket.h"
#include "transport/Server.h"

#include <algorithm>

namespace tovik::test {

constexpr const char* kSupernodeName = "sn-lab1";

// Every event the hub delivers, in order.
class EventLog : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    std::vector<int> types() const {
        std::vector<int> types;
        for (const auto& event : events.values()) types.push_back(event->type());
        return types;
    }
    size_t count(int type) const {
        const auto all = types();
        return static_cast<size_t>(std::count(all.begin(), all.end(), type));
    }
    std::vector<int> errorCodes() const {
        std::vector<int> codes;
        for (const auto& event : events.values())
            if (const auto* error = dynamic_cast<const ErrorEvent*>(event.get())) codes.push_back(error->errorCode());
        return codes;
    }
    Recorder<std::shared_ptr<const Event>> events;
};

// The signed-in hub on the supernode road: its transport's pipe goes to a
// supernode of the test network whose smart answerer takes the list edits and
// echoes each accepted one, signed, through the pipe.
class SupernodeRoadTest : public SignedInHubTest {
protected:
    void SetUp() override {
        SignedInHubTest::SetUp();
        LoginServerConnector::setServerProtocolVersion(2);
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, supernodePair_->getKeyPublic()));
        supernode_.setKeyPair(supernodePair_);
        smart_.attachTo(supernode_);
        smart_.setEchoSigner(supernodePair_, kSupernodeName);
        ASSERT_TRUE(supernode_.start());
        Server::get()->startWithUsername("ann", hub_, nullptr, 0, false, "cookie", false, false);
        installPipe();
        hub_->addListener(events_);
    }
    void TearDown() override {
        Server::get()->stop();
        supernode_.stop();
        CurrentSupernode::install(nullptr);
        SignedInHubTest::TearDown();
    }

    void installPipe() {
        const size_t accepted = supernode_.tcpConnectionsAccepted();
        auto address = std::make_shared<NetworkAddress>();
        address->setHost("127.0.0.1");
        address->setPort(supernode_.tcpPort());
        address->setTcp(true);
        address->setRank(40);
        auto pipe = QAsyncSocket::create(Server::get());
        ASSERT_TRUE(pipe->connectTo(*address, 5));
        ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnectionsAccepted() > accepted; }));
        Server::get()->setSocketTcpPipe(pipe);
    }
    // Delivers the events sent so far.
    void deliverEvents() { kit::RunLoop::main()->runUntilIdle(); }
    size_t editsSeen() const { return smart_.edits().size(); }

    const std::shared_ptr<RsaKeyPairImpl> supernodePair_ = std::make_shared<RsaKeyPairImpl>(1024);
    testnet::Supernode supernode_;
    testnet::SmartSupernode smart_;
    std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

}  // namespace tovik::test
