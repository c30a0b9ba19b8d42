#pragma once

#include <memory>
#include <string>

#include "contacts/Profile.h"

namespace tovik {

// The profile of a user: the base fields and the user's full name. Threads as for
// Profile.
class UserProfile : public Profile {
public:
    explicit UserProfile(std::string contactName = std::string());
    static std::shared_ptr<UserProfile> initWithContactName(std::string contactName);

    std::string userFullName() const { return userFullName_.get(); }
    void setUserFullName(std::string fullName) { userFullName_.set(std::move(fullName)); }

    // Refuses (with an error line) a profile that is no UserProfile.
    void update(const Profile& other) override;
    void copyFrom(const Profile& other) override;
    std::string getId() const override;
    std::string toString() const override;
    // Always for the own profile; else by the configuration, the hide flag and
    // whether the user is an authorized contact.
    bool showPicture() const override;

    // Lower-case hex MD5 of getId().
    std::string idHash() const;
    // 0, 14, 28, ... 84 or 100: the completeness items and the full name.
    int getUserCompleteness() const;

private:
    LockedField<std::string> userFullName_;
};

}  // namespace tovik
