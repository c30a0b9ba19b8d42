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
    // Whether a profile request for that name and contact type is on record. Least
    // form: requests are not recorded yet, so none is.
    bool profileWasRequested(const std::string& name, int contactType) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<UserProfile>> profiles_;
};

}  // namespace tovik
