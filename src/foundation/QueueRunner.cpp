#include "foundation/QueueRunner.h"

namespace tovik {

QueueRunner::QueueRunner(std::optional<std::string> name, std::string_view className)
    : queue_(kit::DispatchQueue::makeSerial(name ? std::move(*name) : std::string(className))) {
    queue_->setSpecific(&dqMarker_, this);
}

QueueRunner::~QueueRunner() {
    // The queue may outlive the runner while blocks are left; a later runner at the
    // same address must not be taken for this one.
    queue_->setSpecific(&dqMarker_, nullptr);
}

void QueueRunner::runSync(const std::function<void()>& block) {
    if (kit::DispatchQueue::getSpecific(&dqMarker_) != nullptr)
        block();
    else
        queue_->sync(block);
}

void QueueRunner::runAsync(std::function<void()> block) { queue_->async(std::move(block)); }

}  // namespace tovik
