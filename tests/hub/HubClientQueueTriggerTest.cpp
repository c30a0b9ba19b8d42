#include "foundation/Trigger.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

using tovik::Tovik;
using tovik::Trigger;

// The process's hub installs its client queue, which keeps the blocks until it is made.
TEST(TriggerBeforeTheClientQueue, BlocksWaitForTheQueueAndThenRunInOrder) {
    ASSERT_EQ(Tovik::getClient()->getClientQueue(), nullptr);
    tovik::test::Recorder<> recorder;
    Trigger trigger;
    trigger.add(Trigger::makeBlock([&] { recorder.add(1); }));
    trigger.add(Trigger::makeBlock([&] { recorder.add(2); }));
    trigger.setState();
    EXPECT_TRUE(trigger.getState());
    EXPECT_TRUE(recorder.values().empty());

    Tovik::getClient()->makeClientQueue();
    Tovik::getClient()->getClientQueue()->sync([] {});
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2}));
}
