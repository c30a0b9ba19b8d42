#include "foundation/Trigger.h"

#include "foundation/ClientQueue.h"
#include "kit/dispatch/DispatchQueue.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <thread>

using tovik::ClientQueue;
using tovik::Trigger;
using tovik::kit::DispatchQueue;

namespace {

// A serial queue in the place of the hub's client queue.
class SerialClientQueue : public ClientQueue {
public:
    void runOnClientQueue(std::function<void()> block) override { queue->async(std::move(block)); }
    const std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("tovik.client");
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        client->queue->setSpecific(&onClientQueue, &onClientQueue);
        ClientQueue::install(client);
    }
    void TearDown() override { ClientQueue::install(nullptr); }
    // Waits until the client queue has run what was queued so far.
    void drainClientQueue() { client->queue->sync([] {}); }

    // Records its tag and whether it ran on the client queue, off the test's thread.
    Trigger::Block block(int tag) {
        return Trigger::makeBlock([this, tag] {
            bool right = DispatchQueue::getSpecific(&onClientQueue) != nullptr &&
                         std::this_thread::get_id() != testThread;
            recorder.add(right ? tag : -tag);
        });
    }

    static inline char onClientQueue = 0;
    const std::shared_ptr<SerialClientQueue> client = std::make_shared<SerialClientQueue>();
    std::thread::id testThread = std::this_thread::get_id();
    tovik::test::Recorder<> recorder;
    Trigger trigger;
};

}  // namespace

TEST_F(TriggerTest, RemoveTakesTheLastEntryOfThatVeryBlock) {
    auto a = block(1);
    auto b = block(2);
    auto lookalike = block(1);
    trigger.add(a);
    trigger.add(b);
    trigger.add(a);
    trigger.remove(a);
    trigger.remove(lookalike);  // equal in effect, but another object
    trigger.remove(nullptr);
    trigger.add(nullptr);
    EXPECT_FALSE(trigger.getState());
    trigger.setState();
    drainClientQueue();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(trigger.getState());
}

TEST_F(TriggerTest, BlocksAddedAfterSettingWaitForTheNextSet) {
    trigger.setState();
    trigger.add(block(1));
    drainClientQueue();
    EXPECT_TRUE(recorder.values().empty());
    trigger.setState();
    trigger.setState();  // the blocks ran once: the list went with the first call
    drainClientQueue();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1}));

    trigger.add(block(2));
    trigger.reset();
    EXPECT_TRUE(trigger.getState());
    trigger.setState();
    drainClientQueue();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1}));
}

TEST_F(TriggerTest, ABlockMayUseItsTrigger) {
    auto second = block(2);
    trigger.add(Trigger::makeBlock([&] {
        trigger.add(second);
        trigger.setState();
        recorder.add(1);
    }));
    trigger.setState();
    drainClientQueue();
    drainClientQueue();
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2}));
}
