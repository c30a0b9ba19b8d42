#pragma once

#include <pthread.h>

namespace tovik::kit {

// A mutex for a hand-off whose lock is held for a few dozen nanoseconds by a
// producer and its consumer at once: a contended lock spins briefly, for about as
// long as such a hold lasts, before it sleeps in the kernel. A plain mutex sleeps at
// once, so two threads that meet on it trade a sleep and a wake-up per meeting,
// which costs microseconds. Never spins while the lock is free or while the thread
// waits for work: only on a lock another thread holds now.
class AdaptiveMutex {
public:
    AdaptiveMutex() = default;
    ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    void lock() { pthread_mutex_lock(&mutex_); }
    bool try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_ = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
};

}  // namespace tovik::kit
