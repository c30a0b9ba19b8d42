#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

namespace tovik {

// A short busy wait before a sleep, for waits whose signal often comes within tens
// of microseconds (a request's reply from a supernode on the same machine or the
// next one): a thread that is still on its core when the signal comes needs no
// wake-up from the kernel, which costs the signalling thread a system call and the
// waiter a trip through the scheduler, more than such a wait itself.
//
// The spin's length is learnt from the waits made through this object: a wait that
// slept but whose signal came within kLongestSpin lengthens it to cover such waits;
// one that slept longer, or until its time-out, halves it, so that waits that last
// milliseconds soon spin for nothing. At most kMostSpinning threads spin at once: the
// others sleep at once rather than take cores from the threads that signal them.
// Spins count real time, also under the manual clock. Any thread.
class SpinThenSleep {
public:
    static constexpr std::chrono::nanoseconds kLongestSpin = std::chrono::microseconds(250);
    static constexpr int kMostSpinning = 2;
    // Every this many looks the spin lets other threads on its core run (a few
    // microseconds apart): the thread that brings the signal may have been woken
    // onto this very core, where a spinner would keep it waiting for the scheduler
    // to preempt the spin.
    static constexpr unsigned kLooksPerYield = 32;

    explicit SpinThenSleep(std::chrono::nanoseconds firstSpin = std::chrono::microseconds(50))
        : spinNs_(std::clamp<std::int64_t>(firstSpin.count(), 0, kLongestSpin.count())) {}

    // Spins while ready() answers false, for at most the learnt length, then calls
    // sleep() in any case (it finds at once what the spin saw come): sleep() waits,
    // takes what came and answers whether it came before its time-out. Answers
    // sleep()'s answer.
    template <class Ready, class Sleep>
    bool wait(Ready&& ready, Sleep&& sleep) {
        const auto started = std::chrono::steady_clock::now();
        const bool early = spin(ready, started);
        const bool came = sleep();
        learn(early, came, std::chrono::steady_clock::now() - started);
        return came;
    }

    // The spin's length now.
    std::chrono::nanoseconds spinLength() const {
        return std::chrono::nanoseconds(spinNs_.load(std::memory_order_relaxed));
    }
    // What wait() learns from one wait: whether the spin saw the signal, whether it
    // came before the time-out and how long the wait took.
    void learn(bool early, bool came, std::chrono::nanoseconds took) {
        if (early) return;
        const std::int64_t now = spinNs_.load(std::memory_order_relaxed);
        std::int64_t next = now / 2;
        // The wait's length includes the wake-up's, so the new length covers it with room.
        if (came && took <= kLongestSpin) next = std::min(kLongestSpin.count(), std::max(now, took.count() * 3 / 2));
        // Two waits that learn at once may each lose the other's lesson: the next waits teach it again.
        spinNs_.store(next, std::memory_order_relaxed);
    }

private:
    template <class Ready>
    bool spin(Ready& ready, std::chrono::steady_clock::time_point started) {
        if (ready()) return true;
        const auto length = spinLength();
        if (length <= std::chrono::nanoseconds::zero()) return false;
        if (spinning_.fetch_add(1, std::memory_order_relaxed) >= kMostSpinning) {
            spinning_.fetch_sub(1, std::memory_order_relaxed);
            return false;
        }
        const auto end = started + length;
        bool seen = false;
        for (unsigned looks = 1; !(seen = ready()) && std::chrono::steady_clock::now() < end; ++looks) {
            if (looks % kLooksPerYield == 0) sched_yield();
            else pause();
        }
        spinning_.fetch_sub(1, std::memory_order_relaxed);
        return seen;
    }
    // Tells the core that this is a spin: it lets a sibling thread run meanwhile.
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    std::atomic<std::int64_t> spinNs_;
    std::atomic<int> spinning_{0};
};

}  // namespace tovik
