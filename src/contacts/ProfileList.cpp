#include "contacts/ProfileList.h"

namespace tovik {

std::shared_ptr<UserProfile> ProfileList::getUserProfile(const std::string& name) const {
    std::lock_guard lock(lock_);
    auto found = profiles_.find(name);
    return found == profiles_.end() ? nullptr : found->second;
}

bool ProfileList::profileWasRequested(const std::string&, int) const { return false; }

void ProfileList::setUserProfile(const std::string& name, std::shared_ptr<UserProfile> profile) {
    std::lock_guard lock(lock_);
    profiles_[name] = std::move(profile);
}

void ProfileList::removeProfile(const std::shared_ptr<Profile>& profile) {
    if (!profile) return;
    std::lock_guard lock(lock_);
    std::erase_if(profiles_, [&](const auto& entry) { return entry.second == profile; });
}

}  // namespace tovik
