/*
 * Keeps an entry for each issued tag in a map under one mutex. A signal clears the entry's flag
 * for good, so a wait that starts after it returns at once. The result has to be read before
 * releaseTag, which drops it with the entry.
 */
#include "transport/Synchronizer.h"

namespace tovik {

long Synchronizer::nextTag() {
    std::lock_guard lock(mutex_);
    long tag = ++index_;
    tags_[tag] = std::make_shared<Waiting>();
    return tag;
}

bool Synchronizer::isIssued(long tag) const {
    std::lock_guard lock(mutex_);
    return tags_.contains(tag);
}

void Synchronizer::wait(long tag) {
    std::unique_lock lock(mutex_);
    auto found = tags_.find(tag);
    if (found == tags_.end()) return;
    // The shared copy keeps the condition alive if the tag is released during the wait. Releasing
    // does not wake the waiter, so the signal must come first.
    std::shared_ptr<Waiting> waiting = found->second;
    waiting->condition.wait(lock, [&] { return !waiting->flag; });
}

void Synchronizer::signal(long tag, std::optional<int64_t> result) {
    std::lock_guard lock(mutex_);
    auto found = tags_.find(tag);
    if (found == tags_.end()) return;
    found->second->flag = false;
    if (result) found->second->result = result;
    found->second->condition.notify_all();
}

std::optional<int64_t> Synchronizer::getResult(long tag) const {
    std::lock_guard lock(mutex_);
    auto found = tags_.find(tag);
    return found == tags_.end() ? std::nullopt : found->second->result;
}

void Synchronizer::signalAll() {
    std::lock_guard lock(mutex_);
    for (auto& [tag, waiting] : tags_) {
        waiting->flag = false;
        waiting->condition.notify_all();
    }
}

void Synchronizer::releaseTag(long tag) {
    std::lock_guard lock(mutex_);
    tags_.erase(tag);
}

}  // namespace tovik
