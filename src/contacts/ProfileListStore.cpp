// The ProfileJson reader and the stored form of the profile list.
#include <algorithm>

#include "contacts/Contact.h"
#include "contacts/ContactModelHost.h"
#include "contacts/ProfileJsonValues.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

using nlohmann::json;
namespace pj = profile_json;

namespace {

// A text under the key when it is a text, else the fallback.
std::string stringOr(const json& object, const std::string& key, std::string fallback) {
    // Takes texts only: a number under the key gives the fallback here, where textForKey() would
    // give its digits.
    const json* value = pj::find(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::move(fallback);
}

// "type" and "img": a text; anything else is logged and read as the empty text.
std::string checkedText(const json& object, const std::string& key) {
    const json* value = pj::find(object, key);
    // A missing key is normal and stays quiet; a null or another value that is no text is logged.
    if (value == nullptr) return std::string();
    if (value->is_string()) return value->get<std::string>();
    TLOG_ERROR("wrong kind of class!!!");
    return std::string();
}

// Uses the same conversion as textForKey(), so the name read afterwards is not empty when this
// says yes. The number 42 counts as the name "42"; null and the empty text count as no name.
bool hasName(const json& object, const std::string& key) {
    const json* value = pj::find(object, key);
    return value && !pj::text(*value).empty();
}

void readChannelSettings(const json& dictionary, ChannelProfile& channel) {
    if (auto codes = pj::textList(pj::find(dictionary, TovikProtocol::categories()))) {
        // unique() drops equal neighbours only, so the sort must come first: "b", "a", "b" becomes
        // "a", "b".
        std::sort(codes->begin(), codes->end());
        codes->erase(std::unique(codes->begin(), codes->end()), codes->end());
        channel.setCategories(std::move(codes));
    } else {
        channel.setCategories(std::nullopt);
    }
    channel.setExplicit(pj::booleanForKey(dictionary, TovikProtocol::explicitkey(), false));
    channel.setNoReputation(pj::booleanForKey(dictionary, TovikProtocol::noReputation(), false));
    channel.setRequiresVerifiedEmail(pj::booleanForKey(dictionary, TovikProtocol::require_verified_email(), false));
    channel.setHasPassword(pj::booleanForKey(dictionary, TovikProtocol::has_password(), false));
    // Unlike the flags above, this one reads as true when the key is missing.
    channel.setPromote(pj::booleanForKey(dictionary, TovikProtocol::promote(), true));
    channel.setRequiresVerifiedPhone(
        stringOr(dictionary, TovikProtocol::require_verified_phone(), TovikProtocol::verifiedPhoneNever()));
    channel.setAdminInterruptTime(static_cast<int>(pj::integerForKey(
        dictionary, TovikProtocol::adminInterruptTime(), Constants::getDefaultChannelAdminInterruptTime())));
    channel.setUserInterruptTime(static_cast<int>(pj::integerForKey(
        dictionary, TovikProtocol::userInterruptTime(), Constants::getDefaultChannelUserInterruptTime())));
    channel.setParticipationType(checkedText(dictionary, TovikProtocol::type()));
    channel.setImageMessageType(checkedText(dictionary, TovikProtocol::img()));
    channel.setPath(stringOr(dictionary, TovikProtocol::path(), std::string()));
}

// A time of seconds as the stored integer; a read "ts" of the largest integer is a
// real just beyond that range, kept at its end instead of overflowing.
int64_t storedSeconds(double seconds) { return pj::integer(json(seconds)).value_or(0); }

}  // namespace

// Decides the kind by which key holds a name, the user key first, so an object with both becomes a
// user profile. The result is new and unshared until it is returned, so no other thread sees it
// half filled. loadSavedProfiles() feeds it the entries that profileToJSON() wrote.
Profile::Pointer ProfileList::profileFromJSON(const json& dictionary) {
    if (!dictionary.is_object()) return nullptr;
    Profile::Pointer profile;
    if (hasName(dictionary, TovikProtocol::user())) {
        auto user = UserProfile::initWithContactName(pj::textForKey(dictionary, TovikProtocol::user()));
        user->setUserFullName(pj::textForKey(dictionary, TovikProtocol::name()));
        profile = user;
    } else if (hasName(dictionary, TovikProtocol::channel())) {
        auto channel = ChannelProfile::initWithContactName(pj::textForKey(dictionary, TovikProtocol::channel()));
        readChannelSettings(dictionary, *channel);
        profile = channel;
    } else {
        return nullptr;
    }
    profile->setLocation(pj::textForKey(dictionary, TovikProtocol::location()));
    profile->setAbout(pj::textForKey(dictionary, TovikProtocol::about()));
    profile->setWebsite(pj::textForKey(dictionary, TovikProtocol::website()));
    profile->setKey(pj::textForKey(dictionary, TovikProtocol::key()));
    profile->setPictureUrl(pj::textForKey(dictionary, TovikProtocol::picture()));
    profile->setPictureThumbnailUrl(pj::textForKey(dictionary, TovikProtocol::pictureThumbnail()));
    profile->setVoiceUrl(pj::textForKey(dictionary, TovikProtocol::voice()));
    // A missing stamp becomes 0, which addProfile() counts as decades old, so such a profile is
    // dropped when a contact is required and there is none.
    profile->setTimeStamp(static_cast<double>(pj::integerForKey(dictionary, TovikProtocol::ts(), 0)));
    profile->setCreationDate(static_cast<double>(pj::integerForKey(dictionary, TovikProtocol::created(), 0)));
    profile->setLanguages(pj::textList(pj::find(dictionary, TovikProtocol::languages())));
    profile->setHidePicture(pj::booleanForKey(dictionary, TovikProtocol::hide_picture(), false));
    return profile;
}

// Writes under the keys that profileFromJSON() reads, so a field added to one must be added to the
// other. Empty lists are left out and come back as nothing rather than as an empty list.
json ProfileList::profileToJSON(const Profile& profile) {
    json entry = json::object();
    std::string name = profile.contactName();
    entry[TovikProtocol::contactname()] = name;
    // The reader picks the kind to build by this key; it does not look at the contact name written
    // above.
    entry[profile.contactType() == ContactTypeUser ? TovikProtocol::user() : TovikProtocol::channel()] = name;
    entry[TovikProtocol::location()] = profile.location();
    entry[TovikProtocol::about()] = profile.about();
    entry[TovikProtocol::website()] = profile.website();
    entry[TovikProtocol::key()] = profile.key();
    entry[TovikProtocol::picture()] = profile.pictureUrl();
    entry[TovikProtocol::pictureThumbnail()] = profile.pictureThumbnailUrl();
    entry[TovikProtocol::voice()] = profile.voiceUrl();
    // Stamps are stored as whole seconds: 12.9 is written as 12, and NaN as 0.
    entry[TovikProtocol::ts()] = storedSeconds(profile.timeStamp());
    entry[TovikProtocol::hide_picture()] = profile.hidePicture();
    if (auto languages = profile.languages(); languages && !languages->empty())
        entry[TovikProtocol::languages()] = *languages;
    entry[TovikProtocol::created()] = storedSeconds(profile.creationDate());
    // Needs both the class and the type number to say user, so the full name is written just for
    // entries that are read back as a UserProfile.
    if (const auto* user = dynamic_cast<const UserProfile*>(&profile); user && profile.contactType() == ContactTypeUser)
        entry[TovikProtocol::name()] = user->userFullName();
    if (const auto* channel = dynamic_cast<const ChannelProfile*>(&profile)) {
        entry[TovikProtocol::explicitkey()] = channel->isExplicit();
        entry[TovikProtocol::noReputation()] = channel->noReputation();
        entry[TovikProtocol::require_verified_email()] = channel->requiresVerifiedEmail();
        entry[TovikProtocol::has_password()] = channel->hasPassword();
        entry[TovikProtocol::promote()] = channel->promote();
        entry[TovikProtocol::adminInterruptTime()] = channel->adminInterruptTime();
        entry[TovikProtocol::userInterruptTime()] = channel->userInterruptTime();
        entry[TovikProtocol::require_verified_phone()] = channel->requiresVerifiedPhone().value_or(std::string());
        entry[TovikProtocol::type()] = channel->participationType().value_or(std::string());
        entry[TovikProtocol::img()] = channel->imageMessageType().value_or(std::string());
        entry[TovikProtocol::path()] = channel->path();
        if (auto codes = channel->categories(); codes && !codes->empty()) entry[TovikProtocol::categories()] = *codes;
    }
    return entry;
}

void ProfileList::loadSavedProfiles() {
    if (Version::isMesh()) return;
    // Taken before the emptiness test, so a second thread waits for the first load and then
    // returns at the test instead of adding the entries again.
    std::lock_guard load(loadLock_);
    // While the cache holds any profile this call reads nothing, so the load has to come before
    // other additions.
    if (!contactProfiles_.empty()) return;
    std::string text = PersistentStorageImpl::getInstance()->getString(profileFileName_);
    if (text.empty()) return;
    auto stored = JsonHelper::JSONValue(text);
    if (!stored || !stored->is_object()) return;
    const json* entries = pj::find(*stored, TovikProtocol::profileList());
    if (entries == nullptr || !entries->is_array()) return;
    // The profiles are added one by one outside the profile lock: adding looks the
    // contact up, which must not happen under that lock.
    for (const json& entry : *entries) {
        Profile::Pointer profile = profileFromJSON(entry);
        // An entry that is no object or has no name is skipped without ending the load.
        if (!profile) continue;
        std::string name = profile->contactName();
        // Known names are kept whatever their age. For the others addProfile() applies its 30-day
        // rule if it finds no contact: one stamped 40 days ago is dropped and its pictures
        // flushed, one stamped 10 days ago is kept.
        bool known = ContactModelHost::current()->accountExists(name) || isSignedInUser(name);
        addProfile(profile, !known);
    }
    // The first count includes entries that were skipped, dropped or merged into an equal one, so
    // it can be larger than the second.
    TLOG_INFO("[PL] getCachedAndNewProfiles: cachedCount: {} cleanCount:{}", entries->size(), getProfileCount());
}

json ProfileList::profileListToJSON() {
    // A snapshot of the cache, so that the contacts are looked up outside the profile lock.
    json entries = json::array();
    for (const auto& profile : contactProfiles_.getArray()) {
        std::string name = profile->contactName();
        if (name.empty()) continue;
        // Stricter than the load: a profile that the 30-day rule kept without a contact stays in
        // memory but is not written.
        if (!contactFor(*profile) && !isSignedInUser(name)) {
            TLOG_VERBOSE("[CL] Not saving {} not our contact", name);
            continue;
        }
        entries.push_back(profileToJSON(*profile));
    }
    json root = json::object();
    // With nothing to save the root has no list at all, and loadSavedProfiles() then returns
    // without adding anything.
    if (!entries.empty()) root[TovikProtocol::profileList()] = std::move(entries);
    return root;
}

void ProfileList::saveProfiles() {
    if (Version::isMesh()) return;
    auto text = JsonHelper::JSONRepresentation(profileListToJSON());
    if (!text) {
        // Storing nothing here keeps the previous cache instead of wiping it.
        TLOG_ERROR("[PL] saveProfiles: the profile list cannot be written as JSON; the stored list is kept");
        return;
    }
    // An empty cache is written as well, replacing the list stored earlier.
    PersistentStorageImpl::getInstance()->put(profileFileName_, *text);
}

}  // namespace tovik
