#include "foundation/QueueRunner.h"

namespace tovik {

QueueRunner::QueueRunner(std::optional<std::string> name, std::string_view className, Closable closable)
    : queue_(kit::DispatchQueue::makeSerial(name ? std::move(*name) : std::string(className))),
      closed_(closable == Closable::Yes ? std::make_shared<std::atomic<bool>>(false) : nullptr) {
    queue_->setSpecific(&dqMarker_, this);
}

QueueRunner::~QueueRunner() {
    // The queue may outlive the runner while blocks are left; a later runner at the
    // same address must not be taken for this one.
    queue_->setSpecific(&dqMarker_, nullptr);
}

void QueueRunner::runSync(const std::function<void()>& block) {
    if (closed_ && *closed_) return;
    if (kit::DispatchQueue::getSpecific(&dqMarker_) != nullptr)
        block();
    else if (!closed_)
        queue_->sync(block);
    else
        queue_->sync([&block, closed = closed_] {
            if (!*closed) block();
        });
}

void QueueRunner::runAsync(std::function<void()> block) {
    if (!closed_) return queue_->async(std::move(block));
    queue_->async([block = std::move(block), closed = closed_] {
        if (!*closed) block();
    });
}

kit::Clock::TimerId QueueRunner::runAfter(double seconds, std::function<void()> block) {
    if (!closed_) return queue_->after(seconds, std::move(block));
    return queue_->after(seconds, [block = std::move(block), closed = closed_] {
        if (!*closed) block();
    });
}

bool QueueRunner::close() {
    if (!closed_) return false;
    *closed_ = true;
    // Waits behind the running block; those queued meanwhile see the flag.
    queue_->sync([] {});
    return true;
}

}  // namespace tovik
