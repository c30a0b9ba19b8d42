#include "kit/Wakeup.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using tovik::kit::Wakeup;

// Producers push numbered items into a locked queue and notify; one consumer drains
// it and sleeps through the Wakeup whenever it finds the queue empty. Some producers
// pause between items so that the consumer keeps falling asleep and being woken in
// the middle of the race, others push in bursts.
struct Relay {
    std::mutex mutex;
    std::deque<std::pair<int, int>> items;  // producer, sequence number
    Wakeup wakeup;
    std::atomic<bool> stop{false};

    bool hasWork() {
        std::lock_guard lock(mutex);
        return !items.empty() || stop.load();
    }
    void push(int producer, int sequence) {
        {
            std::lock_guard lock(mutex);
            items.emplace_back(producer, sequence);
        }
        wakeup.notify();
    }
};

TEST(Wakeup, ManyProducersRacingTheSleepNeverLoseAnItemOrAWakeup) {
    constexpr int kProducers = 8;
    constexpr int kItems = 5000;
    Relay relay;
    std::vector<int> next(kProducers, 0);
    std::atomic<int> received{0};
    std::atomic<bool> outOfOrder{false};
    std::thread consumer([&] {
        for (;;) {
            std::deque<std::pair<int, int>> batch;
            {
                std::lock_guard lock(relay.mutex);
                batch.swap(relay.items);
            }
            for (const auto& [producer, sequence] : batch) {
                if (next[static_cast<size_t>(producer)]++ != sequence) outOfOrder = true;
                ++received;
            }
            if (relay.stop.load() && batch.empty()) return;
            relay.wakeup.sleepUnless([&] { return relay.hasWork(); });
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&relay, p] {
            for (int i = 0; i < kItems; ++i) {
                relay.push(p, i);
                if (p % 2 == 0 && i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    for (auto& producer : producers) producer.join();
    // A lost wake-up leaves the consumer asleep with items waiting: the bound tells.
    const bool drained = tovik::test::eventually([&] { return received.load() == kProducers * kItems; });
    EXPECT_TRUE(drained) << received.load() << " of " << kProducers * kItems;
    relay.stop = true;
    relay.wakeup.notify();
    consumer.join();
    EXPECT_FALSE(outOfOrder.load());
    EXPECT_GE(relay.wakeup.wakeups(), 1u);
}

TEST(Wakeup, ADrainingConsumerIsNeverSignalled) {
    Relay relay;
    // No consumer has announced a sleep: producers only look at the flag.
    for (int i = 0; i < 1000; ++i) relay.push(0, i);
    EXPECT_EQ(relay.wakeup.wakeups(), 0u);
    // Work already waiting: the consumer does not sleep at all.
    relay.wakeup.sleepUnless([&] { return relay.hasWork(); });
    relay.push(0, 1000);
    EXPECT_EQ(relay.wakeup.wakeups(), 0u);
}

TEST(Wakeup, ASleepingConsumerIsWokenOncePerBurst) {
    Relay relay;
    std::atomic<bool> asleep{false};
    std::atomic<bool> woken{false};
    std::thread consumer([&] {
        asleep = true;
        relay.wakeup.sleepUnless([&] { return relay.hasWork(); });
        woken = true;
    });
    ASSERT_TRUE(tovik::test::eventually([&] { return asleep.load(); }));
    for (int i = 0; i < 1000; ++i) relay.push(0, i);
    consumer.join();
    EXPECT_TRUE(woken.load());
    // None when the burst began before the consumer announced its sleep.
    EXPECT_LE(relay.wakeup.wakeups(), 1u);
}

}  // namespace
