#include "hub/Tovik.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using tovik::Tovik;
using tovik::TovikClient;

TEST(Tovik, GetClientMakesOneHubAlsoFromManyThreadsAtOnce) {
    std::mutex mutex;
    std::set<TovikClient*> seen;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            TovikClient* client = Tovik::getClient().get();
            std::lock_guard lock(mutex);
            seen.insert(client);
        });
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(*seen.begin(), nullptr);
}

TEST(TovikClient, BlocksSubmittedBeforeTheClientQueueExistsRunInOrderOnceItIsMade) {
    const auto& client = Tovik::getClient();
    EXPECT_EQ(client->getClientQueue(), nullptr);
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int tag) {
        return [&, tag] {
            std::lock_guard lock(mutex);
            order.push_back(tag);
        };
    };
    client->runOnClientQueue(record(1));
    client->runOnClientQueue(record(2));

    client->makeClientQueue();
    auto queue = client->getClientQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->label(), "tovik.client");
    client->runOnClientQueue(record(3));
    client->makeClientQueue();  // once only: the same queue stays
    EXPECT_EQ(client->getClientQueue(), queue);

    queue->sync([] {});
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
