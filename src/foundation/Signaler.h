#pragma once

#include "foundation/Queue.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tovik {

// What a Signaler starts when it is set.
class Canceller {
public:
    virtual ~Canceller() = default;
    virtual void start() = 0;
};

// An auto-reset event: one thread waits for it with a timeout in milliseconds,
// another sets it and wakes the waiter, and every wait ends with the state clear.
//
// Two locks: the object's own (recursive, objectLock()) and the mutex of the
// condition. Lock order: the object's lock first, then the mutex; nothing holds the
// mutex while taking the object's lock. Timed waits run on kit::Clock.
// All operations may be called from any thread.
class Signaler {
public:
    // The embedded signal's state also counts as this one's (see isSet()).
    explicit Signaler(std::shared_ptr<Signaler> embeddedSignal = nullptr)
        : embeddedSignal_(std::move(embeddedSignal)) {}
    virtual ~Signaler() = default;

    // Sets the state without waking anybody, then starts the installed cancellers,
    // each once, in installation order; later installs belong to the next set().
    void set();
    // Waits until the state is set or the timeout has passed, then clears the state
    // (also after a timeout; a timeout of 0 consumes a pending set without waiting).
    // A negative timeout returns at once and leaves the state as it is. A wait with
    // a timeout first spins briefly (SpinThenSleep): a request's reply from a
    // supernode nearby then needs no wake-up of the waiting thread.
    void eventWaitEx(double timeoutMs);
    // eventWaitEx() ordered with the operations that take the object's lock: it
    // takes that lock, then the mutex, and lets go of the object's lock before it
    // sleeps, so no notifier, reset() or canceller call waits for a waiting thread.
    // Do not call it while holding objectLock() yourself.
    void eventWait(double timeoutMs);
    // Sets the state and wakes one waiter. The caller keeps the signal alive for the
    // call, as for any member function: the waiter may be done before it returns.
    void eventNotifyEx();
    // eventNotifyEx() while holding the object's lock.
    void eventNotify();
    // Clears the state and drops the cancellers without starting them.
    void reset();
    // The state, or the embedded signal's isSet(). Takes no lock.
    bool isSet() const;

    // Answers the canceller's index, or -1 for nullptr.
    int64_t installCanceller(std::shared_ptr<Canceller> canceller);
    // Takes the canceller at the index out; the other indices stay valid. An index
    // outside the list changes nothing.
    void uninstallCanceller(int64_t index);

    // The object's own lock, for callers that pair set() with eventNotifyEx().
    std::recursive_mutex& objectLock() { return objectLock_; }

    Signaler(const Signaler&) = delete;
    Signaler& operator=(const Signaler&) = delete;

private:
    using Cancellers = Queue<std::shared_ptr<Canceller>>;
    // Answers whether the state was set before the timeout.
    bool waitLocked(std::unique_lock<std::mutex>& lock, double timeoutMs);

    const std::shared_ptr<Signaler> embeddedSignal_;
    std::recursive_mutex objectLock_;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> b_{false};              // changed only under mutex_
    std::shared_ptr<Cancellers> cancellers_;  // under objectLock_; none until the first install
};

}  // namespace tovik
