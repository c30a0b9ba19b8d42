#include "contacts/Channel.h"

namespace tovik {

std::optional<std::string> Channel::owner() const {
    std::lock_guard lock(usersLock_);
    return owner_;
}

void Channel::setOwner(std::optional<std::string> owner) {
    std::lock_guard lock(usersLock_);
    owner_ = std::move(owner);
}

void Channel::setUserRole(const std::string& username, Role role) {
    std::lock_guard lock(usersLock_);
    roles_.emplace(role, username);
}

bool Channel::hasRole(const std::string& username, Role role) const {
    if (username.empty()) return false;
    std::lock_guard lock(usersLock_);
    return roles_.count({role, username}) > 0;
}

}  // namespace tovik
