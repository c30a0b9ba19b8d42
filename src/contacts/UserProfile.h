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
    // How complete the profile is, a whole percentage from 0 to 100 (100 when every
    // item and the full name are filled). Least form: the profile model sets it.
    int getUserCompleteness() const {
        std::lock_guard lock(lock_);
        return userCompleteness_;
    }
    void setUserCompleteness(int percent) {
        std::lock_guard lock(lock_);
        userCompleteness_ = percent;
    }

private:
    mutable std::mutex lock_;
    std::optional<std::string> userFullName_;
    int userCompleteness_ = 0;
};

}  // namespace tovik
