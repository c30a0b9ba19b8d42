#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "contacts/Profile.h"

namespace tovik {

// The cached profile of a user: the part that display names rely on.
// Any thread may read and set the full name.
class UserProfile : public Profile {
public:
    // The full name in the profile, or nullopt.
    std::optional<std::string> userFullName() const {
        std::lock_guard lock(lock_);
        return userFullName_;
    }
    void setUserFullName(std::optional<std::string> fullName) {
        std::lock_guard lock(lock_);
        userFullName_ = std::move(fullName);
    }

private:
    mutable std::mutex lock_;
    std::optional<std::string> userFullName_;
};

}  // namespace tovik
