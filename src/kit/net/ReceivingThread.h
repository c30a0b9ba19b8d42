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
// Signals the wake descriptor (-1: none).
void wake(int wakeDescriptor);
// Waits until the descriptor (-1: none) is readable or the wake descriptor is
// signalled, and takes the wake-up. Answers whether the descriptor is readable.
bool waitReadable(int descriptor, int wakeDescriptor);
}  // namespace receiving

// What a socket's receiving thread shares with the socket's other threads: its wake
// descriptor (open while the thread runs), the calls handed to it for the delegate,
// and whether it waits on the socket's descriptor, which a close must not close
// meanwhile. Guarded by the socket's own mutex: every member but wait() runs under it.
template <class Delegate, class Socket>
class ReceivingThread {
public:
    using Call = std::function<void(Delegate&, Socket&)>;

    bool running() const { return wakeDescriptor_ >= 0; }
    // Before the thread starts: false, errno set, when it cannot be woken.
    bool open() {
        wakeDescriptor_ = receiving::openWakeDescriptor();
        return running();
    }
    void wake() const { receiving::wake(wakeDescriptor_); }

    // Hands the call to the thread while it runs, waking it when no other call
    // waited, unless the thread hands it to itself (it takes its calls before it
    // waits again); else queues it on the delegate queue, where `deliver` makes it.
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
        if (idle && std::this_thread::get_id() != thread_) wake();
    }

    // On the thread: the calls handed to it since it last took them.
    std::vector<Call> takeCalls() {
        thread_ = std::this_thread::get_id();
        return std::exchange(calls_, {});
    }
    // On the thread, once it has made its last call: later calls go to the delegate queue.
    void end() {
        receiving::closeWakeDescriptor(wakeDescriptor_);
        wakeDescriptor_ = -1;
    }

    // On the thread, without the lock, which it takes after: waits until the
    // descriptor (-1: none) is readable or the thread is woken. The socket's
    // descriptor is held from `waitBegins` on until the wait ends.
    void waitBegins() { waiting_ = true; }
    bool wait(int descriptor, std::mutex& mutex) {
        const bool readable = receiving::waitReadable(descriptor, wakeDescriptor_);
        {
            std::lock_guard lock(mutex);
            waiting_ = false;
        }
        waitEnded_.notify_all();
        return readable;
    }
    // For a close, with the lock held and the thread woken: until no wait holds the
    // socket's descriptor.
    void awaitNoWait(std::unique_lock<std::mutex>& lock) {
        waitEnded_.wait(lock, [this] { return !waiting_; });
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
    // Written under the lock while no thread runs, and by the thread itself as it
    // ends: the thread reads it in its wait without the lock.
    int wakeDescriptor_ = -1;
    std::vector<Call> calls_;  // in order
    std::thread::id thread_;   // the thread's, once it took its calls
    bool waiting_ = false;
    std::condition_variable waitEnded_;
};

}  // namespace tovik::kit::net
