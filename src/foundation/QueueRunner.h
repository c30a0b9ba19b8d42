#pragma once

#include "kit/dispatch/DispatchQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// One named serial work queue. runSync() called from a block that runs on this
// runner's queue runs at once on the calling thread, so code on the queue may call
// back into its own runner without blocking itself; from anywhere else it waits
// behind the blocks already queued. runSync() and runAsync() may be called from
// any thread. A closable runner can be closed: then it runs nothing more, for
// blocks that refer to an owner which may end before they have run; the check
// before each of its blocks is the price, which other runners do not pay. Two
// runners whose blocks wait for each other with runSync() block each other:
// callers avoid that order.
class QueueRunner {
public:
    enum class Closable { No, Yes };

    // The queue is labelled with the name; without one, with the class name.
    explicit QueueRunner(std::optional<std::string> name = std::nullopt, Closable closable = Closable::No)
        : QueueRunner(std::move(name), "QueueRunner", closable) {}
    virtual ~QueueRunner();

    void runSync(const std::function<void()>& block);
    void runAsync(std::function<void()> block);
    // Queues the block `seconds` from now on kit::Clock.
    kit::Clock::TimerId runAfter(double seconds, std::function<void()> block);

    // A closable runner's end: drops the blocks still waiting and every later one,
    // and returns once the block running now is done (at once when called from
    // that block). Refused (NO) by a runner made without Closable::Yes.
    bool close();

    // The serial queue, for callers that submit work themselves or hand it to a
    // service as its callback queue.
    const std::shared_ptr<kit::DispatchQueue>& queue() const { return queue_; }

    QueueRunner(const QueueRunner&) = delete;
    QueueRunner& operator=(const QueueRunner&) = delete;

protected:
    // For subclasses: without a name the queue bears the subclass's name.
    QueueRunner(std::optional<std::string> name, std::string_view className, Closable closable = Closable::No);

private:
    // Its address is this runner's key in the queue-specific data: distinct per runner.
    const char dqMarker_ = 0;
    const std::shared_ptr<kit::DispatchQueue> queue_;
    // Shared with the queued blocks, which may outlive the runner; none unless closable.
    const std::shared_ptr<std::atomic<bool>> closed_;
};

}  // namespace tovik
