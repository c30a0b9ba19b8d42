#pragma once

#include "kit/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tovik::kit::net {

namespace receiving {
// Opens a wake descriptor (an eventfd); -1, errno set, when it cannot.
int openWakeDescriptor();
void closeWakeDescriptor(int wakeDescriptor);
// The calling thread's own wake descriptor, for its waits in a receiving thread's
// stead: opened at its first use, closed as the thread ends; -1 when it cannot be.
int threadWakeDescriptor();
// Signals the wake descriptor (-1: none).
void wake(int wakeDescriptor);
// Waits until the descriptor (-1: none) is readable, the wake descriptor is
// signalled or timeoutMs have passed (less than 0: no time limit), and takes the
// wake-up. Answers whether the descriptor is readable.
bool waitReadable(int descriptor, int wakeDescriptor, int timeoutMs = -1);
}  // namespace receiving

// What a socket's receiving thread shares with the socket's other threads: its wake
// descriptor (open while the thread runs), the calls handed to it for the delegate,
// and the waits on the socket's descriptor, which a close must not close meanwhile.
//
// Another thread that waits for what the bytes bring may read in the thread's stead
// (borrow(), until giveBack()): it then takes the calls and makes them, and the thread
// waits aside, so that the calls stay in order, made by one thread at a time, and
// the bytes wake the thread that waits for them without a hand-off. A borrower waits
// on a wake descriptor of its own.
// Guarded by the socket's own mutex: every member but the waits runs under it.
template <class Delegate, class Socket>
class ReceivingThread {
public:
    using Call = std::function<void(Delegate&, Socket&)>;
    // How long the thread first waits aside while borrowed (asideWaitMs).
    static constexpr int kFirstAsideWaitMs = 2;

    bool running() const { return wakeDescriptor_ >= 0; }
    // Before the thread starts: false, errno set, when it cannot be woken.
    bool open() {
        wakeDescriptor_ = receiving::openWakeDescriptor();
        return running();
    }
    // Wakes the thread that reads: the borrower while there is one, else the thread.
    void wake() const { receiving::wake(borrowed() ? borrowerWake_ : wakeDescriptor_); }
    // For a close: the thread may still wait on the descriptor while borrowed.
    void wakeAll() const {
        receiving::wake(wakeDescriptor_);
        receiving::wake(borrowerWake_);
    }

    // Hands the call to the thread that reads while the thread runs, waking it when
    // no other call waited, unless it hands the call to itself (it takes its calls
    // before it waits again); else queues it on the delegate queue, where `deliver`
    // makes it.
    template <class Deliver>
    void handOver(Call call, DispatchQueue& queue, Deliver deliver) {
        if (!running()) {
            queue.async([call = std::move(call), deliver = std::move(deliver)]() mutable {
                std::vector<Call> calls{std::move(call)};
                deliver(calls);
            });
            return;
        }
        const bool idle = calls_.empty();
        calls_.push_back(std::move(call));
        if (idle && std::this_thread::get_id() != reader()) wake();
    }

    // On the thread that reads: the calls handed over since they were last taken.
    std::vector<Call> takeCalls() {
        if (!borrowed()) thread_ = std::this_thread::get_id();
        return std::exchange(calls_, {});
    }
    // On the thread, once it has made its last call: later calls go to the delegate queue.
    void end() {
        receiving::closeWakeDescriptor(wakeDescriptor_);
        wakeDescriptor_ = -1;
    }

    // Whether another thread may read in the thread's stead now: the thread runs and
    // waits, making no calls, and nobody reads in its stead yet.
    bool borrowable() const { return running() && threadWaits_ && !borrowed(); }
    // The calling thread reads from here on, woken through its wake descriptor. The
    // thread is moved aside at once, before bytes come that would wake it too.
    void borrow(int borrowerWake) {
        borrower_ = std::this_thread::get_id();
        borrowerWake_ = borrowerWake;
        if (!threadWaitsAside_) receiving::wake(wakeDescriptor_);
    }
    bool borrowed() const { return borrowerWake_ >= 0; }
    // Ends the borrower's wait, from another thread, so that it looks again whether it
    // is done waiting.
    void wakeBorrower() const {
        if (borrowed() && std::this_thread::get_id() != borrower_) receiving::wake(borrowerWake_);
    }
    // The borrower is done, with no call left to make: the thread reads again, woken
    // when it waits aside until woken (a thread that still waits on the descriptor
    // goes on, one that waits aside a while comes back by itself).
    void giveBack() {
        borrower_ = {};
        borrowerWake_ = -1;
        if (threadWaits_ && threadWaitsAside_ && threadWaitsUntilWoken_) receiving::wake(wakeDescriptor_);
    }
    // On the thread, while borrowed: how long it waits aside. A while at first, as
    // one borrower often follows another (the thread then needs no wake to come back
    // and none to go aside again; bytes that come after the borrower gave the reading
    // back wait for it at most so long); after that until it is woken.
    int asideWaitMs() { return std::exchange(firstAside_, false) ? kFirstAsideWaitMs : -1; }

    // Under the lock, on the thread or its borrower: a wait of it begins, which holds
    // the socket's descriptor (-1: none) until it ends, for at most timeoutMs (less
    // than 0: until woken).
    void waitBegins(int descriptor, int timeoutMs = -1) {
        if (descriptor >= 0) ++descriptorWaits_;
        if (std::this_thread::get_id() != thread_) return;
        threadWaits_ = true;
        threadWaitsAside_ = descriptor < 0;
        threadWaitsUntilWoken_ = timeoutMs < 0;
        if (descriptor >= 0) firstAside_ = true;
    }
    // On the thread, without the lock, which it takes after: waits until the
    // descriptor (-1: none) is readable, the thread is woken or timeoutMs have passed.
    bool wait(int descriptor, std::mutex& mutex, int timeoutMs = -1) {
        return waitOn(descriptor, wakeDescriptor_, timeoutMs, mutex);
    }
    // The same on the borrower, which waits at most timeoutMs.
    bool waitBorrowed(int descriptor, int borrowerWake, int timeoutMs, std::mutex& mutex) {
        return waitOn(descriptor, borrowerWake, timeoutMs, mutex);
    }
    // For a close, with the lock held and the waiting threads woken: until no wait
    // holds the socket's descriptor.
    void awaitNoWait(std::unique_lock<std::mutex>& lock) {
        waitEnded_.wait(lock, [this] { return descriptorWaits_ == 0; });
    }

    // Makes the calls on the delegate queue, on this thread, in turn with the
    // queue's other blocks and in order, each with the delegate as it is then;
    // empties them.
    static void callDelegate(DispatchQueue& queue, std::mutex& delegateMutex, const std::weak_ptr<Delegate>& delegate,
                             Socket& socket, std::vector<Call>& calls) {
        queue.sync([&] {
            for (auto& call : calls) {
                std::shared_ptr<Delegate> current;
                {
                    std::lock_guard lock(delegateMutex);
                    current = delegate.lock();
                }
                if (current) call(*current, socket);
            }
        });
        calls.clear();
    }

private:
    std::thread::id reader() const { return borrowed() ? borrower_ : thread_; }
    bool waitOn(int descriptor, int wakeDescriptor, int timeoutMs, std::mutex& mutex) {
        const bool readable = receiving::waitReadable(descriptor, wakeDescriptor, timeoutMs);
        {
            std::lock_guard lock(mutex);
            if (descriptor >= 0) --descriptorWaits_;
            if (std::this_thread::get_id() == thread_) threadWaits_ = false;
        }
        waitEnded_.notify_all();
        return readable;
    }

    // Written under the lock while no thread runs, and by the thread itself as it
    // ends: the thread reads it in its wait without the lock.
    int wakeDescriptor_ = -1;
    std::vector<Call> calls_;    // in order
    std::thread::id thread_;     // the thread's, once it took its calls
    std::thread::id borrower_;   // the thread that reads in its stead, while borrowed
    int borrowerWake_ = -1;      // and its wake descriptor
    int descriptorWaits_ = 0;
    bool threadWaits_ = false;
    bool threadWaitsAside_ = false;  // not on the descriptor (borrowed or paused)
    bool threadWaitsUntilWoken_ = false;
    bool firstAside_ = true;  // the thread's next wait aside while borrowed is its first since it read
    std::condition_variable waitEnded_;
};

}  // namespace tovik::kit::net
