#include "kit/Wakeup.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace tovik::kit {
namespace {

// The kernel's wait on a word: it sleeps only while the word still holds `expected`,
// so a signal between the last look and the sleep is never lost.
// A timeout (relative) ends the wait too.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, const timespec* timeout = nullptr) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout, nullptr, 0);
}

void futexWakeOne(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

}  // namespace

void Wakeup::sleep() {
    // A wait may also end for nothing (a signal to the process): only the producer's
    // exchange ends the sleep.
    while (state_.load(std::memory_order_acquire) == kSleeping) futexWait(state_, kSleeping);
}

void Wakeup::sleepFor(std::chrono::nanoseconds bound) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + bound;
    for (;;) {
        if (state_.load(std::memory_order_acquire) != kSleeping) return;
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) break;
        const auto secondsLeft = duration_cast<seconds>(left);
        const timespec timeout{static_cast<time_t>(secondsLeft.count()),
                               static_cast<long>(duration_cast<nanoseconds>(left - secondsLeft).count())};
        futexWait(state_, kSleeping, &timeout);
    }
    // Withdraws the announcement; a producer that took it first has signalled (or
    // is about to, into an empty wait), which costs nothing more.
    state_.store(kAwake, std::memory_order_release);
}

void Wakeup::wake() {
    wakeups_.fetch_add(1, std::memory_order_relaxed);
    futexWakeOne(state_);
}

}  // namespace tovik::kit
