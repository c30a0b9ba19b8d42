/*
 * Checks the event bus: who is registered, when events arrive, and what happens when listeners
 * vanish or change the bus while being called. A send queues the delivery on the main run loop and
 * returns, so the tests send, then run the loop, then compare the recorded types. Recipients are
 * fixed at the time of the send but not kept alive by it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "hub/events/EventManager.h"
#include "kit/runloop/RunLoop.h"

namespace tovik {
namespace {

// Records the types it receives; checks that it runs on the main thread.
class Recording : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        EXPECT_TRUE(kit::RunLoop::isMainThread());
        types.push_back(event->type());
        // The type is recorded first, so it is in the list even if the reaction unregisters the
        // listener. Calling an empty std::function would throw, hence the test.
        if (react) react(*event);
    }
    std::vector<int> types;
    std::function<void(const Event&)> react;
};

class EventManagerTest : public ::testing::Test {
protected:
    // Running until idle also covers events that listeners send during the delivery.
    static void deliver() { kit::RunLoop::main()->runUntilIdle(); }
    static std::shared_ptr<const Event> event(int type) { return Event::initWithType(type); }

    EventManager bus;
    // The fixture owns the listeners, because the bus does not keep them alive.
    std::shared_ptr<Recording> first = std::make_shared<Recording>();
    std::shared_ptr<Recording> second = std::make_shared<Recording>();
};

TEST_F(EventManagerTest, OneEntryPerListener) {
    bus.addListener(first);
    // Adding the same object twice or adding null changes nothing, which leaves one entry.
    bus.addListener(first);
    bus.addListener(nullptr);
    EXPECT_EQ(bus.listeners().size(), 1u);
    EXPECT_TRUE(bus.hasListener(first));
    EXPECT_FALSE(bus.hasListener(second));
    EXPECT_FALSE(bus.hasListener(nullptr));

    bus.addListener(second);
    bus.removeListener(std::make_shared<Recording>());  // unknown: nothing changes
    bus.removeListener(nullptr);
    EXPECT_EQ(bus.listeners().size(), 2u);
    bus.removeListener(first);
    EXPECT_FALSE(bus.hasListener(first));
    EXPECT_TRUE(bus.hasListener(second));

    bus.sendEvent(event(EVENT_CONTACT_ADDED));
    bus.sendEvent(nullptr);
    deliver();
    EXPECT_TRUE(first->types.empty());
    EXPECT_EQ(second->types, std::vector<int>{EVENT_CONTACT_ADDED});
}

TEST_F(EventManagerTest, ReleasedListenerIsSkippedAndPrunedBySend) {
    bus.addListener(first);
    bus.addListener(second);
    // The weak pointer shows at the end that the bus held no ownership of the released listener.
    std::weak_ptr<Recording> gone = second;
    second.reset();
    EXPECT_EQ(bus.listeners().size(), 2u);  // pruned only by a send
    bus.sendEvent(event(EVENT_KICKED));
    // The send drops the dead entry at once, before any delivery has run.
    EXPECT_EQ(bus.listeners().size(), 1u);
    deliver();
    EXPECT_EQ(first->types, std::vector<int>{EVENT_KICKED});
    EXPECT_TRUE(gone.expired());
}

TEST_F(EventManagerTest, ListenerReleasedBeforeDeliveryGetsNothing) {
    bool delivered = false;
    auto late = std::make_shared<Recording>();
    // The result goes to a local flag, because the listener and its list are gone by the time of
    // the check.
    late->react = [&](const Event&) { delivered = true; };
    bus.addListener(late);
    bus.sendEvent(event(EVENT_KICKED));
    // The event is already queued here. If the queue owned the listener, this reset would not stop
    // the delivery.
    late.reset();
    deliver();
    EXPECT_FALSE(delivered);
}

TEST_F(EventManagerTest, DeliveryIsNeverInsideTheSendEvenOnTheMainThread) {
    // On another thread the delay would be no surprise; the main thread is where a direct call
    // would be possible.
    ASSERT_TRUE(kit::RunLoop::isMainThread());
    bus.addListener(first);
    bus.sendEvent(event(EVENT_CONTACT_ADDED));
    EXPECT_TRUE(first->types.empty());
    deliver();
    EXPECT_EQ(first->types, std::vector<int>{EVENT_CONTACT_ADDED});
}

TEST_F(EventManagerTest, EventsFromABackgroundThreadArriveInOrderAtEveryListener) {
    bus.addListener(first);
    bus.addListener(second);
    std::vector<int> sent;
    // The numbers serve as distinct types, so a lost, doubled or swapped event shows up in the
    // comparison.
    for (int type = 0; type < 50; ++type) sent.push_back(type);
    std::thread sender([&] {
        for (int type : sent) bus.sendEvent(event(type));
    });
    sender.join();
    // The second listener was added last, so once it has all 50 events the first is expected to
    // have them as well.
    ASSERT_TRUE(kit::RunLoop::main()->runUntil([&] { return second->types.size() == sent.size(); }));
    EXPECT_EQ(first->types, sent);
    EXPECT_EQ(second->types, sent);
}

TEST_F(EventManagerTest, ListenerRemovedAfterSendStillGetsWhatWasQueued) {
    bus.addListener(first);
    bus.sendEvent(event(EVENT_CONTACT_ADDED));
    // Removal affects later sends only. The first event already has its recipient, while the next
    // one finds nobody.
    bus.removeListener(first);
    bus.sendEvent(event(EVENT_KICKED));
    deliver();
    EXPECT_EQ(first->types, std::vector<int>{EVENT_CONTACT_ADDED});
}

TEST_F(EventManagerTest, ListenersMayChangeTheBusAndSendFromOnEvent) {
    // The first listener removes itself and sends from inside onEvent, so the bus must not hold a
    // non-recursive lock or walk its live list during the call. The new event then reaches only
    // the second listener. The early return limits this to the first event.
    first->react = [&](const Event& received) {
        if (received.type() != EVENT_CONTACT_ADDED) return;
        bus.removeListener(first);
        bus.sendEvent(event(EVENT_KICKED));
    };
    bus.addListener(first);
    bus.addListener(second);
    bus.sendEvent(event(EVENT_CONTACT_ADDED));
    deliver();
    EXPECT_EQ(first->types, std::vector<int>{EVENT_CONTACT_ADDED});
    EXPECT_EQ(second->types, (std::vector<int>{EVENT_CONTACT_ADDED, EVENT_KICKED}));
}

}  // namespace
}  // namespace tovik
