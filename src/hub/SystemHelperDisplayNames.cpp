/*
 * Chooses the name shown for a username: an authorized contact comes first, then a non-empty full
 * name from the profile list, and last the username itself.
 */
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"

namespace tovik {

std::string SystemHelper::getDisplayUserName(const std::string& username, bool ignoreProfile) {
    const auto& client = Tovik::getClient();
    // One's own profile is always considered.
    if (text::equalsIgnoreCase(username, client->username())) ignoreProfile = false;
    // An authorized contact settles the result, so its profile is not consulted. When profiles are
    // ignored, the username comes back exactly as the caller spelled it.
    if (auto user = client->getContactList()->getUser(username); user && user->authorized())
        return ignoreProfile ? username : user->displayName();
    auto profile = Tovik::getProfileList()->getUserProfile(username);
    if (!ignoreProfile && profile) {
        std::optional<std::string> fullName = profile->userFullName();
        if (fullName && !fullName->empty()) return *fullName;
    }
    return username;
}

std::string SystemHelper::getDisplayUserName(const std::string& username) { return getDisplayUserName(username, false); }

}  // namespace tovik
