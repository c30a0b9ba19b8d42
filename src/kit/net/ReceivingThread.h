#pragma once

#include "kit/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the receiving threads of the kit's sockets share: the wait for their
// descriptor or a wake-up, and the calls they make on the delegate queue.
namespace tovik::kit::net::receiving {

// Signals the wake descriptor (an eventfd; -1: none).
void wake(int wakeDescriptor);

// Waits until the descriptor (-1: none) is readable or the wake descriptor is
// signalled, and takes the wake-up. The caller set `polling` under `mutex` before
// and holds no lock now; it is cleared under `mutex` after, and `pollEnded` told, so
// that a close that waits for the wait to end may then close the descriptor.
// Answers whether the descriptor is readable.
bool waitReadable(int descriptor, int wakeDescriptor, std::mutex& mutex, bool& polling,
                  std::condition_variable& pollEnded);

// Hands the call to the receiving thread while one runs (its wake descriptor is
// open), waking it when no other call waited; else queues it on the delegate queue,
// where `deliver` makes it. Under the lock that guards `pending`.
template <class Call, class Deliver>
void handOver(Call call, int wakeDescriptor, std::vector<Call>& pending, DispatchQueue& queue, Deliver deliver) {
    if (wakeDescriptor < 0) {
        queue.async([call = std::move(call), deliver = std::move(deliver)]() mutable {
            std::vector<Call> calls{std::move(call)};
            deliver(calls);
        });
        return;
    }
    const bool idle = pending.empty();
    pending.push_back(std::move(call));
    if (idle) wake(wakeDescriptor);
}

// Makes the calls on the delegate queue, on this thread, in turn with the queue's
// other blocks and in order, each with the delegate as it is then; empties them.
template <class Delegate, class Socket>
void callDelegate(DispatchQueue& queue, std::mutex& delegateMutex, const std::weak_ptr<Delegate>& delegate,
                  Socket& socket, std::vector<std::function<void(Delegate&, Socket&)>>& calls) {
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

}  // namespace tovik::kit::net::receiving
