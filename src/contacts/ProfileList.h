#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "contacts/UserProfile.h"

namespace tovik {

// The process-wide cache of profiles. Least form: user profiles by name.
class ProfileList {
public:
    std::shared_ptr<UserProfile> getUserProfile(const std::string& name) const;
    void setUserProfile(const std::string& name, std::shared_ptr<UserProfile> profile);
    // Whether a profile of that name and contact type was asked of the server and not
    // answered yet. Least form: no request is ever kept, so NO.
    bool profileWasRequested(const std::string& name, int contactType) const;
    // Drops the cached profile (nothing for nullptr).
    void removeProfile(const std::shared_ptr<Profile>& profile);

private:
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<UserProfile>> profiles_;
};

}  // namespace tovik
