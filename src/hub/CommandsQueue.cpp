#include "hub/CommandsQueue.h"

#include <algorithm>

namespace tovik {

CommandsQueue::CommandsQueue(int size) : queue_(static_cast<size_t>(std::max(size, 1))) {}

int CommandsQueue::put(std::shared_ptr<Command> command) {
    std::lock_guard lock(mutex_);
    return putLocked(std::move(command));
}

std::optional<int> CommandsQueue::putUnless(std::shared_ptr<Command> command,
                                            bool (*repeatsHead)(const Command& head, const Command& command)) {
    std::lock_guard lock(mutex_);
    if (command && readPosition_ != writePosition_ &&
        repeatsHead(*queue_[static_cast<size_t>(readPosition_)], *command))
        return std::nullopt;
    return putLocked(std::move(command));
}

int CommandsQueue::putLocked(std::shared_ptr<Command> command) {
    const int waiting = countLocked();
    if (!command) return waiting;
    queue_[static_cast<size_t>(writePosition_)] = std::move(command);
    writePosition_ = (writePosition_ + 1) % static_cast<int>(queue_.size());
    if (writePosition_ != readPosition_) return waiting;
    // Full: free slots open between the newest and the oldest command, which with
    // everything after it moves up by kGrowth places.
    queue_.insert(queue_.begin() + readPosition_, kGrowth, nullptr);
    readPosition_ += kGrowth;
    return waiting;
}

std::shared_ptr<Command> CommandsQueue::get() {
    std::lock_guard lock(mutex_);
    if (readPosition_ == writePosition_) return nullptr;
    auto command = std::move(queue_[static_cast<size_t>(readPosition_)]);  // leaves the slot empty
    readPosition_ = (readPosition_ + 1) % static_cast<int>(queue_.size());
    return command;
}

std::shared_ptr<Command> CommandsQueue::pick() const {
    std::lock_guard lock(mutex_);
    if (readPosition_ == writePosition_) return nullptr;
    return queue_[static_cast<size_t>(readPosition_)];
}

int CommandsQueue::countLocked() const {
    if (writePosition_ >= readPosition_) return writePosition_ - readPosition_;
    return static_cast<int>(queue_.size()) - readPosition_ + writePosition_;
}

int CommandsQueue::commandsCount() const {
    std::lock_guard lock(mutex_);
    return countLocked();
}

bool CommandsQueue::hasCommand(const std::shared_ptr<Command>& command) const {
    if (!command) return false;
    const int id = command->commandId();
    std::lock_guard lock(mutex_);
    const int size = static_cast<int>(queue_.size());
    for (int i = 0, position = readPosition_; i < countLocked(); ++i, position = (position + 1) % size) {
        if (queue_[static_cast<size_t>(position)]->commandId() == id) return true;
    }
    return false;
}

void CommandsQueue::clear() {
    std::lock_guard lock(mutex_);
    // The slots let go of their commands too, so that nothing dropped stays alive.
    std::fill(queue_.begin(), queue_.end(), nullptr);
    readPosition_ = 0;
    writePosition_ = 0;
}

int CommandsQueue::capacity() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

}  // namespace tovik
