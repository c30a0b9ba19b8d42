/*
 * Extends the base profile with the user's full name, adding it to what the base methods copy,
 * describe and count. Picture visibility is decided apart, from the current host's account and
 * contacts and the configuration.
 */
#include "contacts/UserProfile.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "config/TovikConfig.h"

namespace tovik {

UserProfile::UserProfile(std::string contactName) : Profile(std::move(contactName), ContactTypeUser) {}

std::shared_ptr<UserProfile> UserProfile::initWithContactName(std::string contactName) {
    return std::make_shared<UserProfile>(std::move(contactName));
}

void UserProfile::update(const Profile& other) {
    const auto* user = dynamic_cast<const UserProfile*>(&other);
    // Tested before the base update, so a refused profile changes nothing here.
    if (user == nullptr) {
        TLOG_ERROR("UserProfile ({}): Update not a UserProfile: {}", contactName(), other.toString());
        return;
    }
    Profile::update(other);
    setUserFullName(user->userFullName());
}

void UserProfile::copyFrom(const Profile& other) {
    copyBaseFrom(other);
    const auto* user = dynamic_cast<const UserProfile*>(&other);
    // Unlike update(), this accepts another kind of profile, which clears the full name.
    setUserFullName(user ? user->userFullName() : std::string());
}

std::string UserProfile::getId() const { return baseId() + userFullName(); }

std::string UserProfile::toString() const { return baseDescription() + "userFullName: " + userFullName() + "\n"; }

bool UserProfile::showPicture() const {
    std::string name = contactName();
    const auto host = ContactModelHost::current();
    if (text::equalsIgnoreCase(name, host->accountUsername())) return true;
    if (TovikConfig::get()->showAllPictures()) return !hidePicture();
    const auto contacts = host->contactList();
    auto user = contacts ? contacts->getUser(name) : nullptr;
    // Reached when not all pictures are shown: no contact list, an unknown user or one still
    // awaiting authorization gives false.
    return user && user->authorized() && !hidePicture();
}

std::string UserProfile::idHash() const { return StringHelper::md5hex(getId()); }

int UserProfile::getUserCompleteness() const {
    int value = getCompletenessValue() + (userFullName().empty() ? 0 : 1);
    int items = completenessItemCount() + 1;
    // With 7 items, 100 / 7 is 14, so 6 of them give 84; all 7 would give only 98, hence the
    // separate 100.
    return value == items ? 100 : value * (100 / items);
}

}  // namespace tovik
