#include "history/VoteList.h"

#include <algorithm>

namespace tovik {

std::vector<std::shared_ptr<VoteListEntry>>::const_iterator VoteList::lowerBound(const std::string& vid) const {
    return std::lower_bound(list_.begin(), list_.end(), vid,
                            [](const std::shared_ptr<VoteListEntry>& stored, const std::string& key) {
                                return stored->vid() < key;
                            });
}

bool VoteList::update(const VoteListEntry& entry) {
    std::lock_guard lock(lock_);
    auto found = lowerBound(entry.vid());
    if (found == list_.end() || (*found)->vid() != entry.vid()) return false;
    (*found)->setLikeCount(entry.likeCount());
    (*found)->setUnlikeCount(entry.unlikeCount());
    return true;
}

bool VoteList::remove(const std::string& vid) {
    std::lock_guard lock(lock_);
    auto found = lowerBound(vid);
    if (found == list_.end() || (*found)->vid() != vid) return false;
    list_.erase(found);
    return true;
}

std::shared_ptr<VoteListEntry> VoteList::get(const std::string& vid) const {
    std::lock_guard lock(lock_);
    auto found = lowerBound(vid);
    if (found == list_.end() || (*found)->vid() != vid) return nullptr;
    return *found;
}

bool VoteList::insert(std::shared_ptr<VoteListEntry> entry) {
    if (!entry) return false;
    std::lock_guard lock(lock_);
    auto found = lowerBound(entry->vid());
    if (found != list_.end() && (*found)->vid() == entry->vid()) return false;
    list_.insert(found, std::move(entry));
    return true;
}

std::size_t VoteList::count() const {
    std::lock_guard lock(lock_);
    return list_.size();
}

}  // namespace tovik
