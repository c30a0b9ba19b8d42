#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tovik::kit {

// The sleep of one consumer thread that any number of producers hand work to. A
// producer wakes the consumer only after the consumer has said it is going to sleep,
// so a consumer that is still draining costs its producers one atomic load per item
// and a burst costs one wake-up, at its start. No timer, no spinning: the consumer
// sleeps in the kernel until a producer signals.
//
// The consumer thread runs
//     for (;;) { drain(); wakeup.sleepUnless([&] { return hasWork(); }); }
// and a producer makes its item visible to hasWork() (pushes it, releases any lock it
// took) and then calls notify(). One consumer thread per Wakeup; any producer thread.
class Wakeup {
public:
    // Consumer only. Announces the sleep, asks hasWork() once more and sleeps unless
    // it answers true; returns once a producer has called notify() after the
    // announcement (or at once when hasWork() answered true). A producer whose item
    // hasWork() missed sees the announcement, so no item waits unseen. A notify()
    // that comes late, for work this thread already took, may end a later sleep too:
    // callers look for work again after every return.
    template <class HasWork>
    void sleepUnless(HasWork&& hasWork) {
        announce();
        if (hasWork()) {
            state_.store(kAwake, std::memory_order_relaxed);
            return;
        }
        sleep();
    }
    // The same, but sleeps at most `bound` of real time (for a caller that looks at
    // something else now and then, such as a test's run of a loop until a condition).
    template <class HasWork>
    void sleepUnless(HasWork&& hasWork, std::chrono::nanoseconds bound) {
        announce();
        if (hasWork()) {
            state_.store(kAwake, std::memory_order_relaxed);
            return;
        }
        sleepFor(bound);
    }

    // Producer: wakes the consumer if it has announced its sleep. Call after the item
    // is visible and outside any lock the consumer takes.
    void notify() {
        // Pairs with the fence in announce(): either this load sees the announcement
        // or the consumer's hasWork() sees the item.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (state_.load(std::memory_order_relaxed) != kSleeping) return;
        if (state_.exchange(kAwake, std::memory_order_acq_rel) == kSleeping) wake();
    }

    // Whether the consumer has announced its sleep and no producer has signalled since
    // (for benchmarks that start from a sleeping consumer).
    bool asleep() const { return state_.load(std::memory_order_acquire) == kSleeping; }
    // How many times a producer has signalled a sleeping consumer.
    std::uint64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }

private:
    static constexpr std::uint32_t kAwake = 0;
    static constexpr std::uint32_t kSleeping = 1;

    void announce() {
        state_.store(kSleeping, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    void sleep();
    void sleepFor(std::chrono::nanoseconds bound);
    void wake();

    std::atomic<std::uint32_t> state_{kAwake};
    std::atomic<std::uint64_t> wakeups_{0};
};

}  // namespace tovik::kit
