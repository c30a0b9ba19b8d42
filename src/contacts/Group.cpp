#include "contacts/Group.h"

#include <algorithm>

namespace tovik {

void Group::setMembers(std::vector<std::shared_ptr<Contact>> members) {
    std::lock_guard lock(membersLock_);
    members_ = std::move(members);
}

int64_t Group::getOnlineCount() const {
    std::lock_guard lock(membersLock_);
    return std::count_if(members_.begin(), members_.end(), [](const auto& m) { return m && m->isOnline(); });
}

int64_t Group::getCount() const {
    std::lock_guard lock(membersLock_);
    return static_cast<int64_t>(members_.size());
}

}  // namespace tovik
