// The shell's background tasks on the manual clock: the one-instance flag shared
// with a subclass, a refused task, the expiry, the keep-alive wait's ends against
// testnet, and watch requests that come while one is answered.
#include "hub/HubNetworkTest.h"

#include "app/BackgroundKeepAlive.h"
#include "app/BackgroundWait.h"
#include "app/BackgroundWatchKit.h"
#include "app/TovikAppDelegate.h"
#include "kit/background/BackgroundTasks.h"
#include "kit/runloop/RunLoop.h"
#include "support/ClockSteps.h"
#include "support/Eventually.h"

#include <condition_variable>

namespace tovik {
namespace {

using kit::BackgroundTasks;
using test::eventually;

bool noOpenTask() {
    // The expiry comes on the main thread.
    kit::RunLoop::main()->runUntilIdle();
    return BackgroundTasks::openTasks() == 0;
}

bool ended() { return eventually(noOpenTask); }

// Steps the clock each time the task's block sleeps on it, until the task ends.
bool stepUntilEnded(double seconds, double step) { return test::stepWhenIdle(noOpenTask, seconds, step, 1); }

// The task's block sleeps on the clock.
bool asleep() {
    return eventually([] { return kit::Clock::pendingWaiters() == 1; });
}

// A subclass without a flag of its own: it shares its parent's.
class LongerWait : public BackgroundWait {};

class ShellBackgroundTasksTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Clock::useManualTime(0);
        TovikAppDelegate::sharedInstance().setBackgroundStart(kit::Clock::nowSinceReferenceDate());
        BackgroundTasks::setRemainingTimeForTesting(100);
    }
    void TearDown() override {
        TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
        BackgroundTasks::setInBackground(false);
        stepUntilEnded(10, 1);
    }
    kit::log::Capture capture_;
};

TEST_F(ShellBackgroundTasksTest, ASubclassWithoutItsOwnFlagSharesItsParentsOne) {
    ASSERT_TRUE(std::make_shared<BackgroundWait>()->run());
    EXPECT_FALSE(std::make_shared<LongerWait>()->run());
    EXPECT_TRUE(capture_.contains("[BTH] already running BackgroundWait"));
    EXPECT_TRUE(BackgroundWait::oneInstance());
    ASSERT_TRUE(asleep());
    ASSERT_TRUE(stepUntilEnded(3, 0.5));
    EXPECT_FALSE(BackgroundWait::oneInstance());
    EXPECT_TRUE(std::make_shared<LongerWait>()->run());
}

TEST_F(ShellBackgroundTasksTest, AfterARefusedTaskTheNextOneRuns) {
    BackgroundTasks::setRefuseForTesting(true);
    EXPECT_FALSE(std::make_shared<BackgroundWait>()->run());
    EXPECT_TRUE(capture_.contains("[BTH] UIBackgroundTaskInvalid! BackgroundWait"));
    EXPECT_FALSE(BackgroundWait::oneInstance());
    BackgroundTasks::setRefuseForTesting(false);
    EXPECT_TRUE(std::make_shared<BackgroundWait>()->run());
    EXPECT_TRUE(capture_.contains("[BTH] running - BackgroundWait"));
}

TEST_F(ShellBackgroundTasksTest, TheExpiryEndsTheShortWaitBeforeItsSleep) {
    BackgroundTasks::setRemainingTimeForTesting(1);
    ASSERT_TRUE(std::make_shared<BackgroundWait>()->run());
    ASSERT_TRUE(asleep());
    kit::Clock::advance(1);
    EXPECT_TRUE(ended());
    EXPECT_TRUE(capture_.contains("[BTH] The time is up BackgroundWait"));
}


TEST_F(ShellBackgroundTasksTest, TheRemainingTimeIsCappedAt300Seconds) {
    BackgroundTasks::setInBackground(false);
    EXPECT_FLOAT_EQ(BackgroundTaskHandler::remainingBackgroundTime(), 300);
    BackgroundTasks::setRemainingTimeForTesting(42);
    EXPECT_FLOAT_EQ(BackgroundTaskHandler::remainingBackgroundTime(), 42);
}

// The watch's press and release: the release comes while the press is still
// answered, and is answered after it instead of being dropped.
TEST_F(ShellBackgroundTasksTest, AWatchRequestWhileOneIsAnsweredIsAnsweredAfterIt) {
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::string> replies;
    const nlohmann::json request = {{"action", "wakeUp"}};
    ASSERT_TRUE(std::make_shared<BackgroundWatchKit>(request, [&](std::optional<nlohmann::json>) {
                    std::unique_lock lock(mutex);
                    replies.push_back("first");
                    cv.wait(lock, [&] { return release; });
                })->run());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return !replies.empty();
    }));
    // The first task still runs: the second request waits for it.
    ASSERT_TRUE(std::make_shared<BackgroundWatchKit>(request, [&](std::optional<nlohmann::json>) {
                    std::lock_guard lock(mutex);
                    replies.push_back("second");
                })->run());
    EXPECT_TRUE(capture_.contains("[BTH] already running BackgroundWatchKit"));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(ended());
    std::lock_guard lock(mutex);
    EXPECT_EQ(replies, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(BackgroundWatchKit::oneInstance());
}

class KeepAliveWaitTest : public test::HubNetworkTest {
protected:
    void SetUp() override {
        HubNetworkTest::SetUp();
        TovikAppDelegate::sharedInstance().setBackgroundStart(kit::Clock::nowSinceReferenceDate());
    }
    void TearDown() override {
        TovikAppDelegate::sharedInstance().setBackgroundStart(std::nullopt);
        BackgroundTasks::setInBackground(false);
        HubNetworkTest::TearDown();
    }
    size_t lines(const std::string& text) const {
        size_t count = 0;
        for (const auto& line : capture_.texts()) count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(KeepAliveWaitTest, WithSevenSecondsLeftItEndsAfterSendingWithoutSleeping) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    supernode_->setKeepAliveAnswer(testnet::Supernode::KeepAliveRoute::Nothing);
    BackgroundTasks::setRemainingTimeForTesting(7);
    ASSERT_TRUE(std::make_shared<BackgroundKeepAlive>()->run());
    ASSERT_TRUE(ended());
    EXPECT_EQ(lines("[SVR] backgroundKeepAlive start"), 1u);
    EXPECT_EQ(lines("[BKA] waiting for SN KA response"), 0u);
}

TEST_F(KeepAliveWaitTest, ItWaitsInTwoSecondStepsUntilTheAnswerAndRefusesASecondMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    supernode_->setKeepAliveAnswer(testnet::Supernode::KeepAliveRoute::Nothing);
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundKeepAlive>()->run());
    ASSERT_TRUE(eventually([&] { return lines("[BKA] waiting for SN KA response") >= 1; }));
    EXPECT_FALSE(std::make_shared<BackgroundKeepAlive>()->run());
    EXPECT_TRUE(capture_.contains("[BTH] already running BackgroundKeepAlive"));
    // The answer comes in during a sleep: the next look ends the wait.
    Server::get()->setWaitBackgroundKeepAlive(false);
    ASSERT_TRUE(stepUntilEnded(4, 1));
    EXPECT_EQ(lines("[BKA] waiting for SN KA response"), 1u);
}

TEST_F(KeepAliveWaitTest, WithoutARunningTransportItOnlySends) {
    BackgroundTasks::setRemainingTimeForTesting(100);
    ASSERT_TRUE(std::make_shared<BackgroundKeepAlive>()->run());
    ASSERT_TRUE(ended());
    EXPECT_EQ(lines("[BKA] waiting for SN KA response"), 0u);
}

}  // namespace
}  // namespace tovik
