#include "kit/Wakeup.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tovik::kit {
namespace {

// The kernel's wait on a word: it sleeps only while the word still holds `expected`,
// so a signal between the last look and the sleep is never lost.
void futexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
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

void Wakeup::wake() {
    wakeups_.fetch_add(1, std::memory_order_relaxed);
    futexWakeOne(state_);
}

}  // namespace tovik::kit
