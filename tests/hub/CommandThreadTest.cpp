// The hub's command thread: start, set-up, one command at a time in the order of
// acceptance, dispatch through the table, timers between commands.
#include "hub/TovikClient.h"
#include "hub/Tovik.h"

#include "audio/Player.h"
#include "kit/app/ProcessEnd.h"
#include "kit/audio/AudioDevice.h"
#include "kit/dispatch/DispatchQueue.h"

#include "kit/ThreadName.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/runloop/Thread.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"

#include "support/EndlessStream.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tovik {
namespace {

using Id = InternalCommandId;
using Dictionary = CommandValue::Dictionary;
using test::eventually;
using test::Recorder;

// Ids beyond the named ones, so that no row of the hub's own answers them.
constexpr int kFirst = 200;
constexpr int kSecond = 201;
constexpr int kThird = 202;

class CommandThread : public ::testing::Test {
protected:
    // A row for the id that records the id and the data's "n" value.
    void recordRow(int id) {
        hub_->commandDispatchTable().add(id, [this, id](TovikClient&, const CommandValue& data) {
            ran_.add(std::to_string(id) + ":" + std::to_string(data["n"].asInteger()));
        });
    }
    void queue(int id, int n = 0) { hub_->queueCommand(std::make_shared<Command>(id, Dictionary{{"n", n}})); }
    bool ranCount(size_t count) {
        return eventually([&] { return ran_.values().size() >= count; });
    }

    std::shared_ptr<TovikClient> hub_ = std::make_shared<TovikClient>("device-1");
    Recorder<std::string> ran_;
};

TEST_F(CommandThread, StartsWithTheFirstCommandSetsItselfUpAndRenamesItself) {
    EXPECT_EQ(hub_->getClientThread(), nullptr);
    EXPECT_EQ(hub_->getClientRunloop(), nullptr);
    hub_->setSignedIn(true);
    hub_->setSigningOut(true);
    hub_->setWorking(true);
    recordRow(kFirst);
    queue(kFirst);
    ASSERT_TRUE(ranCount(1));

    const auto thread = hub_->getClientThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->name(), "TovikClient pump");
    EXPECT_EQ(hub_->getClientRunloop(), thread->runLoop());
    std::string name;
    thread->performAndWait([&] { name = kit::currentThreadName(); });
    EXPECT_EQ(name, "Tovik_Pump");
    EXPECT_TRUE(hub_->running());
    EXPECT_TRUE(hub_->signedOut());
    EXPECT_FALSE(hub_->working());
    ASSERT_NE(hub_->getClientQueue(), nullptr);
    EXPECT_EQ(hub_->getClientQueue()->label(), "tovik.client");
    const auto connector = hub_->getLoginServerConnector();
    ASSERT_NE(connector, nullptr);
    EXPECT_EQ(connector->delegate(), hub_);
    EXPECT_EQ(connector->client(), hub_);
    EXPECT_EQ(connector->runLoop(), thread->runLoop());
    ASSERT_NE(hub_->supernodes(), nullptr);
    EXPECT_EQ(hub_->supernodes()->client(), hub_);
    EXPECT_EQ(hub_->supernodes()->qos(), hub_->getQualityOfService());

    queue(kFirst, 1);  // the same thread serves later commands
    ASSERT_TRUE(ranCount(2));
    EXPECT_EQ(hub_->getClientThread(), thread);
}

TEST_F(CommandThread, CommandsRunInOrderAndOneWithoutARowIsDiscarded) {
    recordRow(kFirst);
    recordRow(kSecond);
    kit::log::Capture capture;
    // Queued as the thread is still starting: the posted runs wait for it.
    queue(kFirst, 1);
    queue(Id::LOAD_SETTINGS);  // named, but no worker
    queue(kThird);             // neither name nor worker
    queue(kSecond, 2);
    queue(kFirst, 3);
    ASSERT_TRUE(ranCount(3));
    EXPECT_EQ(ran_.values(), (std::vector<std::string>{"200:1", "201:2", "200:3"}));
    EXPECT_TRUE(eventually([&] { return hub_->waitingCommandsCount() == 0; }));
    EXPECT_TRUE(capture.contains("[QC] Command pumpThread is not running, starting it now"));
    EXPECT_TRUE(capture.contains("[QC] QueueCommand putting command on queue LOAD_SETTINGS 2, queue size"));
    EXPECT_TRUE(capture.contains("[QC] QueueCommand putting command on queue (null) 202, queue size"));
}

TEST_F(CommandThread, AWorkerRunsToItsEndBeforeTheNextAndItsFollowUpRunsAfterIt) {
    // The first worker queues its follow-up only once the second command waits, so
    // that the follow-up is accepted after it.
    std::promise<void> secondQueued;
    auto queued = secondQueued.get_future().share();
    hub_->commandDispatchTable().add(kFirst, [this, queued](TovikClient& hub, const CommandValue&) {
        ran_.add("first starts");
        queued.wait();
        hub.queueCommand(std::make_shared<Command>(kThird));  // from the command thread itself
        ran_.add("first ends");
    });
    hub_->commandDispatchTable().add(kSecond, [this](TovikClient&, const CommandValue&) { ran_.add("second"); });
    hub_->commandDispatchTable().add(kThird, [this](TovikClient&, const CommandValue&) { ran_.add("follow-up"); });
    queue(kFirst);
    queue(kSecond);
    secondQueued.set_value();
    ASSERT_TRUE(ranCount(4));
    EXPECT_EQ(ran_.values(), (std::vector<std::string>{"first starts", "first ends", "second", "follow-up"}));
}

TEST_F(CommandThread, ARepeatOfTheWaitingHeadIsDroppedOnlyWithEqualData) {
    // The first command holds the thread, so that the later ones wait at the head.
    std::promise<void> release;
    auto released = release.get_future().share();
    hub_->commandDispatchTable().add(kFirst, [released](TovikClient&, const CommandValue&) { released.wait(); });
    hub_->commandDispatchTable().add(Id::SIGN_OUT, [this](TovikClient&, const CommandValue& data) {
        ran_.add(data["soft"].asBool() ? "soft" : "hard");
    });
    queue(kFirst);
    ASSERT_TRUE(eventually([&] { return hub_->waitingCommandsCount() == 0; }));
    kit::log::Capture capture;
    auto signOut = [&](bool soft) {
        hub_->queueCommand(std::make_shared<Command>(Id::SIGN_OUT, Dictionary{{"soft", soft}}));
    };
    signOut(true);
    signOut(true);   // equal: dropped
    signOut(false);  // a hard sign-out behind the soft one stays
    EXPECT_EQ(hub_->waitingCommandsCount(), 2);
    EXPECT_TRUE(capture.contains("[QC] Skip duplicate command: SIGN_OUT 1"));
    release.set_value();
    ASSERT_TRUE(ranCount(2));
    EXPECT_EQ(ran_.values(), (std::vector<std::string>{"soft", "hard"}));
}

TEST_F(CommandThread, WorkersGetTheirDataWhichIsClearedAfterwards) {
    hub_->commandDispatchTable().add(kFirst, [this](TovikClient&, const CommandValue& data) {
        ran_.add(data["user"].asText().value_or("none"));
    });
    auto command = std::make_shared<Command>(kFirst, Dictionary{{"user", "bob"}});
    hub_->queueCommand(command);
    ASSERT_TRUE(ranCount(1));
    EXPECT_EQ(ran_.values(), std::vector<std::string>{"bob"});
    EXPECT_TRUE(eventually([&] { return command->commandData().isNil(); }));
}

TEST_F(CommandThread, TimersOnItsRunLoopFireBetweenCommands) {
    kit::Clock::useManualTime(1000);
    recordRow(kFirst);
    queue(kFirst, 1);
    ASSERT_TRUE(ranCount(1));
    const auto timer = kit::RunLoopTimer::schedule(hub_->getClientRunloop(), 10, false, [this] {
        EXPECT_EQ(kit::currentThreadName(), "Tovik_Pump");
        ran_.add("timer");
    });
    kit::Clock::advance(9);
    queue(kFirst, 2);
    ASSERT_TRUE(ranCount(2));
    kit::Clock::advance(1);
    ASSERT_TRUE(ranCount(3));
    queue(kFirst, 3);
    ASSERT_TRUE(ranCount(4));
    EXPECT_EQ(ran_.values(), (std::vector<std::string>{"200:1", "200:2", "timer", "200:3"}));
}

TEST_F(CommandThread, ConcurrentFirstCommandsStartOneThread) {
    recordRow(kFirst);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { queue(kFirst, i); });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(ranCount(8));
    EXPECT_EQ(ran_.values().size(), 8u);
}

TEST_F(CommandThread, TheThemeChangeCommandRunsOnTheCommandThread) {
    std::promise<std::string> ranOn;
    hub_->commandDispatchTable().add(Id::THEME_CHANGE, [&](TovikClient&, const CommandValue&) {
        ranOn.set_value(kit::currentThreadName());
    });
    hub_->themeChange();
    EXPECT_EQ(ranOn.get_future().get(), "Tovik_Pump");
}

TEST(CommandThreadLifetime, AHubThatEndsOnItsOwnCommandThreadEndsCleanly) {
    auto hub = std::make_shared<TovikClient>("device-2");
    std::promise<void> ended;
    hub->commandDispatchTable().add(kFirst, [](TovikClient&, const CommandValue&) {});
    hub->queueCommand(std::make_shared<Command>(kFirst));
    ASSERT_TRUE(eventually([&] { return hub->waitingCommandsCount() == 0; }));
    const auto loop = hub->getClientRunloop();
    // The last owner lets go inside a block of the command thread.
    loop->perform([&ended, hub = std::move(hub)]() mutable {
        hub.reset();
        ended.set_value();
    });
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(CommandThreadLifetime, CommandsStillQueuedWhenTheHubEndsNeverRun) {
    auto hub = std::make_shared<TovikClient>("device-3");
    std::promise<void> release;
    Recorder<int> ran;
    hub->commandDispatchTable().add(kFirst, [&](TovikClient&, const CommandValue& data) {
        ran.add(static_cast<int>(data["n"].asInteger()));
        if (data["n"].asInteger() == 1) release.get_future().wait();
    });
    for (int n = 1; n <= 3; ++n) hub->queueCommand(std::make_shared<Command>(kFirst, Dictionary{{"n", n}}));
    ASSERT_TRUE(eventually([&] { return !ran.values().empty(); }));
    const auto loop = hub->getClientRunloop();
    // The running worker holds the hub, so the hub ends on its thread once the worker returns.
    hub.reset();
    release.set_value();
    ASSERT_TRUE(eventually([&] { return !loop->perform([] {}); }));
    EXPECT_EQ(ran.values(), std::vector<int>{1});
}

// Work that reads a value destroyed at exit and hands itself on again, on one of the
// hub's threads: as long as that thread runs, it reads.
struct Rereader {
    TovikClient* hub;
    const std::string* value;
    void (*handOn)(TovikClient&, std::function<void()>);
    void operator()() const {
        sink.store(value->find('y'));
        handOn(*hub, *this);
    }
    static inline std::atomic<std::size_t> sink{0};
};

struct HubThread {
    const char* name;
    void (*handOn)(TovikClient&, std::function<void()>);
    friend void PrintTo(const HubThread& thread, std::ostream* out) { *out << thread.name; }
};

class ShutDown : public CommandThread, public ::testing::WithParamInterface<HubThread> {};

TEST_P(ShutDown, LeavesTheThreadIdleAsTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts threads
    EXPECT_EXIT(
        {
            // Longer than a short string's own buffer: freed at exit.
            static const std::string value(64, 'x');
            recordRow(kFirst);
            queue(kFirst);  // starts the command thread, which makes the client queue
            ASSERT_TRUE(ranCount(1));
            GetParam().handOn(*hub_, Rereader{hub_.get(), &value, GetParam().handOn});
            hub_->shutDown();  // as main() ends
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The process's one client, whose host the player's queue calls back through.
TEST(ClientShutDown, TheProcessEndEndsEveryThreadTheClientStarted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts threads
    EXPECT_EXIT(
        {
            const auto& hub = Tovik::getClient();
            std::atomic<bool> ranCommand{false};
            hub->commandDispatchTable().add(kFirst, [&](TovikClient&, const CommandValue&) { ranCommand = true; });
            hub->queueCommand(std::make_shared<Command>(kFirst, Dictionary{}));
            ASSERT_TRUE(eventually([&] { return ranCommand.load(); }));
            std::atomic<bool> ranOnClientQueue{false};
            hub->runOnClientQueue([&] { ranOnClientQueue = true; });
            ASSERT_TRUE(eventually([&] { return ranOnClientQueue.load(); }));
            kit::DispatchQueue::global()->after(100, [] {});
            kit::audio::AudioDevice::instance().callbackLoop()->performAndWait([] {});
            auto stream = std::make_shared<test::EndlessStream>();
            auto player = Player::create();
            player->setDelegate(stream);
            player->prepareWith(1, 8000, 16, 100);
            player->play();
            ASSERT_TRUE(eventually([&] { return stream->started.load() && player->totalBuffers() > 4; }));
            kit::ProcessEnd::run();  // as main() ends: the hub ends as it was made to
            std::string left;
            // The log's writer stays; a thread without a name of its own bears the
            // program's (the thread checker's background thread), and every thread
            // the client starts names itself.
            for (const auto& name : test::otherThreadNamesAfterJoins({"Tovik_Log", test::ownThreadName()}))
                left += name + " ";
            std::fprintf(stderr, "left: [%s]\n", left.c_str());
            std::exit(left.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "left: \\[\\]");
}

// The history's pump asks for the command thread on its own thread, also while the
// hub ends: a thread started after the end would be stopped by nobody.
TEST(ClientShutDown, NoCommandThreadStartsOnceTheHubHasEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts threads
    EXPECT_EXIT(
        {
            auto hub = std::make_shared<TovikClient>("device-1");
            hub->shutDown();
            hub->start();
            std::exit(hub->getClientThread() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Threads, ShutDown,
    ::testing::Values(
        HubThread{"CommandThread",
                  [](TovikClient& hub, std::function<void()> work) { hub.getClientRunloop()->perform(std::move(work)); }},
        HubThread{"ClientQueue", [](TovikClient& hub, std::function<void()> work) { hub.runOnClientQueue(std::move(work)); }},
        HubThread{"PlayerRecorder",
                  [](TovikClient& hub, std::function<void()> work) {
                      hub.getPlayerRecorderRunloop()->perform(std::move(work));
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
