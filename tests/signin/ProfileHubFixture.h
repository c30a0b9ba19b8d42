#pragma once

#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/net/Reachability.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "testnet/ProfileServer.h"

#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"

#include "wire/FixedKeyPair.h"

#include <gtest/gtest.h>

namespace tovik::test {

// Keeps every event the hub delivers.
class EventRecorder : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    Recorder<std::shared_ptr<const Event>> events;
};

// A running hub on the manual clock, signed in as "ann" with a network, whose
// profile requests reach a testnet profile server that knows ann's key.
class ProfileHubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(1'700'000'000);
        kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::WiFi);
        activateStoredAccount(std::make_shared<AccountEntry>("ann", "secret", "", false));
        ASSERT_TRUE(server.start());
        Constants::setLoginServerKey(server.publicKeyText());
        Constants::setAlternateAddresses(nlohmann::json{{"profileServer", server.address()}});
        server.setUserKey("ann", pair->getKeyPublic()->serialize().value_or(""));
        hub = std::make_shared<TovikClient>("device-1");
        hub->setUsername("ann");
        hub->addListener(recorder);
        hub->start();
        ASSERT_TRUE(eventually([&] { return hub->running(); }));
        // After the command thread installed the hub's own pair.
        ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(pair));
    }
    void TearDown() override {
        ClientKeyPairSource::install(nullptr);
        Constants::clearAlternateAddresses();
    }

    // The events delivered so far, once at least count have come.
    std::vector<std::shared_ptr<const Event>> events(size_t count) {
        eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return recorder->events.values().size() >= count;
        });
        return recorder->events.values();
    }
    // The types of the events delivered once count have come, less info events.
    std::vector<int> eventTypes(size_t count) {
        std::vector<int> types;
        eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            types.clear();
            for (const auto& event : recorder->events.values())
                if (event->type() != EVENT_INFO) types.push_back(event->type());
            return types.size() >= count;
        });
        return types;
    }
    // The server's requests once count have come.
    std::vector<testnet::ProfileServer::Request> requests(size_t count) {
        eventually([&] { return server.requests().size() >= count; });
        return server.requests();
    }
    // Moves the manual clock so that timers on the command thread fire, and lets
    // the command thread run what they queued.
    void advance(double seconds) {
        kit::Clock::advance(seconds);
        eventually([&] { return hub->waitingCommandsCount() == 0; });
    }

    std::shared_ptr<RsaKeyPairImpl> pair = std::make_shared<RsaKeyPairImpl>(1024);
    testnet::ProfileServer server;
    std::shared_ptr<TovikClient> hub;
    std::shared_ptr<EventRecorder> recorder = std::make_shared<EventRecorder>();
};

}  // namespace tovik::test
