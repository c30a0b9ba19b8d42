/*
 * Keeps the sorted profile cache and the records of recent profile requests in step with each
 * other, with the contacts and with the picture cache. A lookup builds a probe from name and type
 * and searches with the same comparator that sorted the entries. addProfile() updates the cached
 * entry in place or inserts a new one; removeProfile() also drops pictures and request records.
 * Methods call each other while holding a lock, which works only because the locks are re-entrant.
 */
#include "contacts/ProfileList.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "contacts/PictureCache.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {

ProfileList::ProfileList() : profileFileName_("tovik_profiles.profiles") {}

// ---- Lookups ----------------------------------------------------------------------------

int64_t ProfileList::indexOf(const Profile::Pointer& probe) const {
    return contactProfiles_.sortedIndex(Profile::getCompareBlock(), probe);
}

Profile::Pointer ProfileList::getProfile(const std::string& name, int contactType) const {
    auto probe = Profile::initWithContactName(name, contactType);
    Profile::Pointer found;
    {
        // Index and entry are read under one lock, since an insert or removal in between could
        // shift the index to another profile.
        std::lock_guard guard(contactProfiles_);
        int64_t index = indexOf(probe);
        if (index == kNotFound) return nullptr;
        found = contactProfiles_.get(index);
    }
    // The comparator sees just the type number, so the entry's class is checked as well. A type
    // other than user or channel ends in nullptr here, even when an entry was found.
    bool rightKind = (contactType == ContactTypeUser && std::dynamic_pointer_cast<UserProfile>(found)) ||
                     (contactType == ContactTypeChannel && std::dynamic_pointer_cast<ChannelProfile>(found));
    if (!rightKind) {
        TLOG_ERROR("[PL]Wrong profile returned Type: {} profile: {}",
                   contactType == ContactTypeChannel ? "Channel" : "User", found ? found->toString() : "(null)");
        return nullptr;
    }
    return found;
}

std::shared_ptr<UserProfile> ProfileList::getUserProfile(const std::string& name) const {
    return std::dynamic_pointer_cast<UserProfile>(getProfile(name, ContactTypeUser));
}

std::shared_ptr<ChannelProfile> ProfileList::getChannelProfile(const std::string& name) const {
    return std::dynamic_pointer_cast<ChannelProfile>(getProfile(name, ContactTypeChannel));
}

Profile::Pointer ProfileList::findProfile(const Profile::Pointer& profile) const {
    if (!profile) return nullptr;
    return getProfile(profile->contactName(), profile->contactType());
}

bool ProfileList::hasProfile(const Profile::Pointer& profile) const { return findProfile(profile) != nullptr; }

std::shared_ptr<ProfileList::Profiles> ProfileList::getProfiles() const { return contactProfiles_.copy(); }

int64_t ProfileList::getProfileCount() const { return contactProfiles_.size(); }

std::shared_ptr<Contact> ProfileList::contactFor(const Profile& profile) {
    const auto contacts = ContactModelHost::current()->contactList();
    return contacts ? contacts->getContact(profile.contactName(), profile.contactType()) : nullptr;
}

bool ProfileList::isSignedInUser(const std::string& name) {
    return text::equalsIgnoreCase(name, ContactModelHost::current()->username());
}

// ---- Changes ----------------------------------------------------------------------------

bool ProfileList::addProfile(const Profile::Pointer& profile, bool requireContact) {
    if (!profile) return false;
    // Looked up before the profile lock is taken (see the lock order in the header).
    std::shared_ptr<Contact> contact = contactFor(*profile);
    bool added = false;
    {
        std::lock_guard guard(contactProfiles_);
        if (auto cached = findProfile(profile)) {
            cached->update(*profile);
        } else if (!contact && requireContact) {
            double now = kit::Clock::now();
            double age = now - profile->timeStamp();
            double days = age / 86400;
            std::string date = SystemHelper::dateStringLong(profile->timeStamp());
            // Keeps a profile without a contact when its stamp lies within the past 30 days: 10
            // days is 864000 s, below 2592000, and stays; 40 days is 3456000 s and goes. A stamp
            // of 0 is decades old and goes too. A stamp in the future gives a negative age, which
            // passes the first test but fails the second.
            if (age < kKeepWithoutContactSeconds && now > profile->timeStamp()) {
                contactProfiles_.addSorted(profile, Profile::getCompareBlock());
                TLOG_INFO("[PL]addProfile: {} Keeping old profile without a contact {} {:f} days old", date,
                          profile->contactName(), days);
                added = true;
            } else {
                TLOG_INFO("[PL]addProfile: {} not adding: {} is {:f} days old", date, profile->contactName(), days);
                flushProfileImageCache(profile, true);
            }
        } else {
            contactProfiles_.addSorted(profile, Profile::getCompareBlock());
            added = true;
        }
        if (contact) contact->setProfile(profile);
    }
    return added;
}

void ProfileList::flushProfileImageCache(const Profile::Pointer& profile) { flushProfileImageCache(profile, true); }

void ProfileList::flushProfileImageCache(const Profile::Pointer& profile, bool fromDisk) {
    if (!profile) return;
    const auto cache = PictureCache::current();
    for (const std::string& url : {profile->pictureThumbnailUrl(), profile->pictureUrl()}) {
        if (!url.empty()) cache->removeImageForKey(url, fromDisk);
    }
}

bool ProfileList::removeProfile(const Profile::Pointer& profile) {
    if (!profile) return true;
    // Held to the end, so nobody can insert the profile again between the flush and the removal.
    // forgetRequests() takes the request lock under it, in the required order.
    std::lock_guard guard(contactProfiles_);
    flushProfileImageCache(profile, true);
    // A probe of the name and type carries no picture addresses; the cached entry does.
    auto cached = contactProfiles_.get(indexOf(profile));
    // Compares pointers, not names: when the caller passed the cached object itself, its pictures
    // are already flushed.
    if (cached != profile) flushProfileImageCache(cached, true);
    // Without this, a recent record would make profileWasRequested() answer true for up to 15
    // minutes after the removal.
    forgetRequests(ProfileRequest::initWithName(profile->contactName(), profile->contactType()));
    contactProfiles_.remove(profile);
    return true;
}

void ProfileList::resetProfileList() {
    std::lock_guard guard(contactProfiles_);
    // Goes through removeProfile() because emptying the vector alone would leave the pictures and
    // request records behind. Each pass shrinks the vector, so the loop needs the snapshot that
    // getArray() gives.
    for (const auto& profile : contactProfiles_.getArray()) removeProfile(profile);
    contactProfiles_.reset();
}

void ProfileList::showProfiles() const {
    for (const auto& profile : contactProfiles_.getArray()) TLOG_INFO("[PL] {}", profile->toString());
}

void ProfileList::showRequestedProfiles() const {
    for (const auto& request : requestedProfiles_.getArray()) TLOG_INFO("[PL] {}", request->description());
}

// ---- Request records --------------------------------------------------------------------

int64_t ProfileList::findRequest(const ProfileRequest::Pointer& request) const {
    std::lock_guard guard(requestedProfiles_);
    auto compare = ProfileRequest::getCompareBlock();
    int64_t index = requestedProfiles_.sortedIndex(compare, request);
    if (index == kNotFound) return kNotFound;
    // Records of one name and type compare the same; the first equal one is the newest.
    for (int64_t i = index; i < requestedProfiles_.size(); ++i) {
        auto record = requestedProfiles_.get(i);
        if (compare(record, request) != 0) break;
        if (record->isEqual(*request)) return i;
    }
    return kNotFound;
}

void ProfileList::addRequestedProfile(const std::string& name, int contactType) {
    auto request = ProfileRequest::initWithName(name, contactType);
    std::lock_guard guard(requestedProfiles_);
    // Check and insert share one lock, so two threads asking at once leave one record. A record
    // still in its window keeps its first stamp: asked for at 0 s and again at 600 s, it still
    // runs out at 900 s.
    if (requestedProfileExists(request)) return;
    request->setTimeStamp(kit::Clock::now());
    // An expired record is not removed here, so one name can have several; forgetRequests()
    // therefore loops.
    requestedProfiles_.addSorted(request, ProfileRequest::getCompareBlock());
}

bool ProfileList::requestedProfileExists(const ProfileRequest::Pointer& request) const {
    if (!request) return false;
    std::lock_guard guard(requestedProfiles_);
    int64_t index = findRequest(request);
    // The limit itself is outside the window: a record 899 s old still counts, one of 900 s does
    // not.
    return index != kNotFound && kit::Clock::now() - requestedProfiles_.get(index)->timeStamp() < kRequestWindowSeconds;
}

bool ProfileList::profileWasRequested(const std::string& name, int contactType) const {
    return requestedProfileExists(ProfileRequest::initWithName(name, contactType));
}

void ProfileList::removeRequestedProfile(const std::string& name, int contactType) {
    std::lock_guard guard(requestedProfiles_);
    int64_t index = findRequest(ProfileRequest::initWithName(name, contactType));
    if (index == kNotFound) return;
    TLOG_INFO("[PL] removeRequestedProfile {}", name);
    requestedProfiles_.removeAtIndex(index);
}

void ProfileList::forgetRequests(const ProfileRequest::Pointer& request) {
    std::lock_guard guard(requestedProfiles_);
    // Searches afresh after each removal, as the records behind the removed one have moved.
    for (int64_t index = findRequest(request); index != kNotFound; index = findRequest(request))
        requestedProfiles_.removeAtIndex(index);
}

void ProfileList::clearRequestedProfiles() {
    // The profile lock comes first because getProfile() takes it inside the loop. Taking it only
    // there would put it after the request lock, against the lock order, and could deadlock.
    std::lock_guard profiles(contactProfiles_);
    std::lock_guard requests(requestedProfiles_);
    for (const auto& record : requestedProfiles_.getArray()) {
        // The signed-in user's pictures stay cached, though the record itself goes with the others
        // in the reset below.
        if (record->type() == ContactTypeUser && isSignedInUser(record->name())) continue;
        if (record->type() != ContactTypeUser && record->type() != ContactTypeChannel) continue;
        // Passes false, so the flush does not ask for removal from disk. getProfile() gives
        // nullptr for a profile that is not cached, which the flush ignores.
        flushProfileImageCache(getProfile(record->name(), record->type()), false);
    }
    requestedProfiles_.reset();
}

}  // namespace tovik
