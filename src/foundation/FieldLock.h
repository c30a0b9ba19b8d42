#pragma once

#include <atomic>
#include <cstdint>

namespace tovik {

// A mutex of four bytes for the many small fields of the contact model, where a
// std::mutex (40 bytes) would take more room than most of the values it guards.
// Free it costs one atomic operation to take and one to give back; a thread that
// finds it taken sleeps in the kernel until the holder gives it back. Not
// recursive. Lockable, so std::lock_guard and std::scoped_lock take it.
class FieldLock {
public:
    FieldLock() = default;
    FieldLock(const FieldLock&) = delete;
    FieldLock& operator=(const FieldLock&) = delete;

    void lock() {
        uint32_t expected = kFree;
        if (state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire)) return;
        // Marked as awaited, so that unlock wakes a sleeper; taken once it was free.
        while (state_.exchange(kAwaited, std::memory_order_acquire) != kFree)
            state_.wait(kAwaited, std::memory_order_relaxed);
    }

    bool try_lock() {
        uint32_t expected = kFree;
        return state_.compare_exchange_strong(expected, kTaken, std::memory_order_acquire);
    }

    void unlock() {
        if (state_.exchange(kFree, std::memory_order_release) == kAwaited) state_.notify_one();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kTaken = 1;
    static constexpr uint32_t kAwaited = 2;  // taken, and another thread may be waiting
    std::atomic<uint32_t> state_{kFree};
};

}  // namespace tovik
