#include "foundation/Signaler.h"

#include "foundation/SpinThenSleep.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

// Stands in the list for an uninstalled canceller, so that the other indices stay.
class RemovedCanceller : public Canceller {
public:
    void start() override {}
};

const std::shared_ptr<Canceller>& removedCanceller() {
    static const auto* placeholder = new std::shared_ptr<Canceller>(std::make_shared<RemovedCanceller>());
    return *placeholder;
}

// The spin of the waits of requests' run loops, which share what it learns: each
// request has a signal of its own, and a request to a supernode nearby is answered
// within some tens of microseconds.
SpinThenSleep& waitSpin() {
    static auto* spin = new SpinThenSleep();
    return *spin;
}

}  // namespace

void Signaler::set() {
    {
        std::lock_guard lock(mutex_);
        b_ = true;
    }
    std::shared_ptr<Cancellers> cancellers;
    {
        std::lock_guard lock(objectLock_);
        cancellers = std::move(cancellers_);
        cancellers_ = nullptr;
    }
    if (!cancellers) return;
    for (const auto& canceller : cancellers->queue())
        if (canceller != removedCanceller()) canceller->start();
}

bool Signaler::waitLocked(std::unique_lock<std::mutex>& lock, double timeoutMs) {
    const bool set = kit::Clock::waitFor(condition_, lock, timeoutMs / 1000.0, [this] { return b_.load(); });
    b_ = false;
    return set;
}

void Signaler::eventWaitEx(double timeoutMs) {
    if (timeoutMs < 0) return;
    std::unique_lock lock(mutex_, std::defer_lock);
    auto sleep = [&] {
        lock.lock();
        return waitLocked(lock, timeoutMs);
    };
    if (timeoutMs == 0) {
        sleep();
        return;
    }
    waitSpin().wait([this] { return b_.load(std::memory_order_relaxed); }, sleep);
}

void Signaler::eventWait(double timeoutMs) {
    if (timeoutMs < 0) return;
    std::unique_lock objectLock(objectLock_);
    std::unique_lock lock(mutex_);
    // The mutex is held from here on, so nothing can set the state unseen.
    objectLock.unlock();
    waitLocked(lock, timeoutMs);
}

void Signaler::eventNotifyEx() {
    {
        std::lock_guard lock(mutex_);
        b_ = true;
    }
    // Outside the mutex: a waiter woken while it is still held would block on it at
    // once, and be woken a second time when it is let go.
    condition_.notify_one();
}

void Signaler::eventNotify() {
    std::lock_guard objectLock(objectLock_);
    eventNotifyEx();
}

void Signaler::reset() {
    std::lock_guard objectLock(objectLock_);
    {
        std::lock_guard lock(mutex_);
        b_ = false;
    }
    cancellers_ = nullptr;
}

bool Signaler::isSet() const { return b_.load() || (embeddedSignal_ && embeddedSignal_->isSet()); }

int64_t Signaler::installCanceller(std::shared_ptr<Canceller> canceller) {
    if (!canceller) return -1;
    std::lock_guard lock(objectLock_);
    if (!cancellers_) cancellers_ = std::make_shared<Cancellers>();
    cancellers_->add(canceller);
    return cancellers_->size() - 1;
}

void Signaler::uninstallCanceller(int64_t index) {
    std::lock_guard lock(objectLock_);
    if (index >= 0 && cancellers_ && index < cancellers_->size()) cancellers_->setObject(removedCanceller(), index);
}

}  // namespace tovik
