#pragma once

#include "SupernodeRoadFixture.h"

#include "support/ProcessIdle.h"
#include "testnet/SupernodeCommands.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace tovik::test {

// The signed-in hub's pipe to a supernode that answers "wake" and "sleep".
class WakeSleep : public SupernodeRoadTest {
protected:
    void SetUp() override {
        SupernodeRoadTest::SetUp();
        hub_->commandDispatchTable().add(InternalCommandId::RE_LOGIN,
                                         [this](TovikClient&, const CommandValue&) { ++relogins_; });
    }
    size_t wakesSeen() const { return commands_.commandsNamed("wake").size(); }
    // Runs the wake on its own thread while the manual clock moves in small steps,
    // short beside the request time-outs, so that only the waits between attempts
    // pass; each step once every other thread is idle, so that no step overtakes an
    // answer on its way.
    void wakeMovingTheClock() {
        kit::Clock::useManualTime();
        std::atomic<bool> done{false};
        std::thread worker([&] {
            hub_->doWake();
            done = true;
        });
        while (!done) {
            untilOtherThreadsIdle();
            if (!done) kit::Clock::advance(0.1);
        }
        worker.join();
    }

    testnet::SupernodeCommands commands_{supernode_};
    std::atomic<int> relogins_{0};
};

}  // namespace tovik::test
