/*
 * Builds, copies and restores users, and looks up their profiles. The shorter initWithName forms
 * end in the five-argument one, so trimming and list membership are settled there. clone() starts
 * from that same path and then lays the copied fields over the new user. Profile lookup answers
 * from the cache of the current host and may ask that host for a fetch.
 */
#include "contacts/User.h"

#include <utility>

#include "foundation/Text.h"
#include "config/TovikConfig.h"
#include "contacts/ContactModelHost.h"
#include "contacts/PendingCommand.h"
#include "contacts/ProfileList.h"
#include "foundation/Version.h"
#include "wire/TovikProtocol.h"

namespace tovik {

User::User() : Contact(ContactTypeUser) {}

std::shared_ptr<User> User::init() { return std::make_shared<User>(); }

std::shared_ptr<User> User::initWithName(std::optional<std::string> name,
                                         std::optional<std::string> fullName,
                                         std::optional<std::string> email,
                                         std::optional<std::string> phoneNumber, int status) {
    auto user = init();
    user->setName(std::move(name));
    // Only a given name is trimmed: " Ann Lee " becomes "Ann Lee", while nullopt stays nullopt.
    if (fullName) fullName = text::trim(*fullName);
    user->setFullName(std::move(fullName));
    user->setEmailAddress(std::move(email));
    user->setPhoneNumber(std::move(phoneNumber));
    user->setStatus(status);
    user->setInList(true);
    return user;
}

std::shared_ptr<User> User::initWithName(std::optional<std::string> name) {
    return initWithName(std::move(name), std::string(), std::nullopt, std::nullopt,
                        ContactStatusOffline);
}

std::shared_ptr<User> User::initWithName(std::optional<std::string> name,
                                         std::optional<std::string> fullName) {
    return initWithName(std::move(name), std::move(fullName), ContactStatusOffline);
}

std::shared_ptr<User> User::initWithName(std::optional<std::string> name,
                                         std::optional<std::string> fullName, int status) {
    return initWithName(std::move(name), std::move(fullName), std::nullopt, std::nullopt, status);
}

bool User::isEcho() const { return name() == "echo"; }

void User::copyStatus(const std::shared_ptr<Contact>& target) const {
    auto user = std::dynamic_pointer_cast<User>(target);
    // Another kind of contact is left untouched, base fields included, as this test comes before
    // the base copy.
    if (!user) return;
    Contact::copyStatus(user);
    user->setCustomStatusText(customStatusText());
}

std::shared_ptr<Contact> User::clone() const {
    auto user = initWithName(name(), fullName(), status());
    user->copyFrom(*this);
    user->setCustomStatusText(customStatusText());
    user->setAwaitingAuthorization(awaitingAuthorization());
    return user;
}

bool User::rollback() {
    Contact::rollback();
    auto pending = pendingCommand();
    // A pending rename is the one command with a full name to restore here; for another command,
    // or none, the result is false even though the base rollback has run.
    if (!pending || pending->command != TovikProtocol::renameContact()) return false;
    setFullName(pending->fullNameOriginal);
    return true;
}

std::shared_ptr<Profile> User::requestProfile() { return requestProfileFor(name()); }

std::shared_ptr<Profile> User::requestProfileFor(const std::optional<std::string>& name) {
    if (!name) return nullptr;
    const auto host = ContactModelHost::current();
    const auto profiles = host->profileList();
    if (!profiles) return nullptr;
    auto cached = profiles->getUserProfile(*name);
    if (!cached && TovikConfig::get()->showAllPictures() &&
        !profiles->profileWasRequested(*name, ContactTypeUser) && !Version::isMesh()) {
        host->getUserProfileMetaData(*name);
    }
    // The value was read before the fetch was asked for, so the caller gets nullptr in that case
    // and has to ask again later.
    return cached;
}

int User::listPresenceRank(int status) const {
    // Authorization is tested first, so a user still awaiting it ranks 3 whatever the status.
    if (!authorized()) return 3;
    if (status == ContactStatusOffline) return 2;
    if (status == ContactStatusStandby) return 1;
    return 0;
}

}  // namespace tovik
