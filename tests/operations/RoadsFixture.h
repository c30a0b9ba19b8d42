#pragma once

#include "SupernodeRoadFixture.h"

#include "contacts/Channel.h"
#include "contacts/User.h"
#include "kit/dispatch/DispatchQueue.h"
#include "testnet/LoginChannels.h"
#include "support/ProcessIdle.h"
#include "testnet/SupernodeCommands.h"

#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace tovik::test {

// The signed-in hub against the test network on the road of the login server's
// protocol version: 1 the classic road (the supernode's subscribe answers and
// whole-list saves at the login server), 2 the smart supernode's list edits.
class RoadsTest : public SupernodeRoadTest {
protected:
    void SetUp() override {
        SupernodeRoadTest::SetUp();
        commands_ = std::make_unique<testnet::SupernodeCommands>(supernode_);
    }
    void TearDown() override {
        settle();
        SupernodeRoadTest::TearDown();
        commands_.reset();
    }
    // Requests still under way when the test ends would fail against the stopped
    // supernode and undo their edits while the process exits: wait until every
    // other thread is idle (the supernode runs in this process) and the client
    // queue has run what it holds.
    void settle() {
        untilOtherThreadsIdle();
        drainCommands();
        if (const auto queue = hub_->getClientQueue()) queue->sync([] {});
    }

public:
    void useRoad(int version) { LoginServerConnector::setServerProtocolVersion(version); }

    // Waits until the bus delivered an event of the type; then its events so far.
    bool delivered(int type) {
        return eventually([&] {
            deliverEvents();
            const auto types = events_->types();
            return std::find(types.begin(), types.end(), type) != types.end();
        });
    }
    bool deliveredError(int code) {
        return eventually([&] {
            deliverEvents();
            const auto codes = events_->errorCodes();
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        });
    }
    // The first delivered event of the type as T, nullptr when none.
    template <class T>
    std::shared_ptr<const T> first(int type) {
        for (const auto& event : events_->events.values())
            if (event->type() == type) return std::dynamic_pointer_cast<const T>(event);
        return nullptr;
    }
    // Lets the command thread finish what is queued.
    void drainCommands() { onCommandThread([] {}); }
    // The edits the smart supernode took with this command.
    std::vector<nlohmann::json> editsNamed(const std::string& command) const {
        std::vector<nlohmann::json> named;
        for (const auto& edit : smart_.edits())
            if (edit.value("command", "") == command) named.push_back(edit);
        return named;
    }
    std::string savedList() const { return accounts_->find("ann")->buddyList; }
    testnet::LoginChannels& directory() { return *login_.channels(); }

    std::unique_ptr<testnet::SupernodeCommands> commands_;
};

}  // namespace tovik::test
