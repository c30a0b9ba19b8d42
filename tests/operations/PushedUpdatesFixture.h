#pragma once

#include "SupernodeRoadFixture.h"

#include "history/History.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "wire/ProtocolParser.h"
#include "testnet/StatusPushes.h"
#include "support/ClientQueue.h"

namespace tovik::test {

// The signed-in hub of "ann" on the manual clock, with the current supernode
// "sn-lab1" and a history, taking the test network's pushes as its transport
// thread would: each packet parsed and dispatched on the test thread.
class PushedUpdatesTest : public SignedInHubTest {
protected:
    using json = nlohmann::json;
    using Pushes = testnet::StatusPushes;

    void SetUp() override {
        kit::Clock::useManualTime(1e9);
        SignedInHubTest::SetUp();
        // Making the customization put the built-in login server back.
        Constants::setLoginServer(std::make_shared<NetworkAddress>(login_.address()));
        CurrentSupernode::install(std::make_shared<test::FixedSupernode>(kSupernodeName, supernodePair_->getKeyPublic()));
        hub_->setHistory(history_);
        hub_->addListener(events_);
    }
    void TearDown() override {
        CurrentSupernode::install(nullptr);
        SignedInHubTest::TearDown();
    }

    // The model reaches the hub through the accessor: one hub, whose stage and
    // key pair stay the installed ones.
    std::shared_ptr<TovikClient> makeHub() override { return Tovik::getClient(); }

    static std::shared_ptr<ProtocolParser> parse(const std::vector<uint8_t>& packet) {
        auto parser = std::make_shared<ProtocolParser>();
        parser->write(packet, 0, static_cast<int64_t>(packet.size()));
        return parser;
    }
    // The packet under the name, signed by the pair, handed to the dispatch; the
    // events it sent are then delivered.
    void push(const RsaKeyPairImpl* signer, const std::string& username, const json& body) {
        hub_->onIncomingConnection(nullptr, parse(Pushes::packet(signer, username, body)), body);
        kit::RunLoop::main()->runUntilIdle();
    }
    void fromSupernode(const json& body) { push(supernodePair_.get(), kSupernodeName, body); }
    // The same under the supernode's name with another key.
    void forged(const json& body) { push(otherPair_.get(), kSupernodeName, body); }

    // Moves the clock once the timers posted to the command thread are set; what
    // fell due there and on the client queue then runs.
    void advance(double seconds) {
        onCommandThread([] {});
        kit::Clock::advance(seconds);
        onCommandThread([] {});
        ASSERT_TRUE(clientQueueDrained(*hub_));
        kit::RunLoop::main()->runUntilIdle();
    }
    size_t count(int type) const { return events_->count(type); }
    template <typename T>
    std::vector<std::shared_ptr<const T>> eventsOf() const {
        std::vector<std::shared_ptr<const T>> found;
        for (const auto& event : events_->events.values())
            if (auto typed = std::dynamic_pointer_cast<const T>(event)) found.push_back(typed);
        return found;
    }
    static std::string keyText(const RsaKeyPairImpl& pair) { return pair.getKeyPublic()->serialize().value_or(""); }

    const std::shared_ptr<RsaKeyPairImpl> supernodePair_ = std::make_shared<RsaKeyPairImpl>(1024);
    const std::shared_ptr<RsaKeyPairImpl> otherPair_ = std::make_shared<RsaKeyPairImpl>(1024);
    const std::shared_ptr<History> history_ = std::make_shared<History>();
    const std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
};

}  // namespace tovik::test
