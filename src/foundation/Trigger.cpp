#include "foundation/Trigger.h"

#include "foundation/ClientQueue.h"

namespace tovik {

bool Trigger::getState() const {
    std::lock_guard lock(mutex_);
    return set_;
}

void Trigger::setState() {
    std::shared_ptr<Blocks> blocks;
    {
        std::lock_guard lock(mutex_);
        set_ = true;
        blocks = std::move(queueTriggers_);
        queueTriggers_ = nullptr;
    }
    if (!blocks) return;
    // The hub's client queue keeps the blocks, in order, until its command thread
    // has made the queue; without an installed queue they are dropped.
    const auto client = ClientQueue::installed();
    if (!client) return;
    for (const Block& block : blocks->queue()) client->runOnClientQueue([block] { (*block)(); });
}

void Trigger::add(Block block) {
    if (!block) return;
    std::lock_guard lock(mutex_);
    if (!queueTriggers_) queueTriggers_ = std::make_shared<Blocks>();
    queueTriggers_->add(block);
}

void Trigger::remove(const Block& block) {
    if (!block) return;
    std::lock_guard lock(mutex_);
    if (!queueTriggers_) return;
    std::vector<Block> blocks = queueTriggers_->queue();
    for (auto index = static_cast<int64_t>(blocks.size()) - 1; index >= 0; --index) {
        if (blocks[static_cast<size_t>(index)] == block) {
            queueTriggers_->removeAtIndex(index);
            return;
        }
    }
}

void Trigger::reset() {
    std::lock_guard lock(mutex_);
    queueTriggers_ = nullptr;
}

}  // namespace tovik
