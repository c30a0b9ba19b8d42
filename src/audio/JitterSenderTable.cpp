/*
 * A list in order of use and a map of iterators into it change together under one mutex, so
 * neither lookup nor eviction has to scan the list.
 */
#include "audio/JitterSenderTable.h"

namespace tovik {

std::shared_ptr<JBStat> JitterSenderTable::statFor(const std::string& senderKey, double defaultLength) {
    std::lock_guard lock(mutex_);
    if (const auto found = bySender_.find(senderKey); found != bySender_.end()) {
        recency_.splice(recency_.begin(), recency_, found->second);
        return found->second->second;
    }
    if (recency_.size() >= kCapacity) {
        // The map entry goes first, because its key is read from the list node that pop_back
        // destroys.
        bySender_.erase(recency_.back().first);
        recency_.pop_back();
    }
    recency_.emplace_front(senderKey, std::make_shared<JBStat>(defaultLength));
    bySender_.emplace(senderKey, recency_.begin());
    return recency_.front().second;
}

size_t JitterSenderTable::size() const {
    std::lock_guard lock(mutex_);
    return recency_.size();
}

}  // namespace tovik
