/*
 * Copies, describes, scores, fills and orders profiles, and drops cached pictures that an update
 * may have made stale. An update handles the cache first, because that needs the old addresses and
 * timestamp, and then copies the fields. Plain copying uses the same field copy but leaves the
 * cache alone and takes over the key even when empty. Fields are copied one at a time, so a copy
 * is not a single atomic step.
 */
#include "contacts/Profile.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "contacts/PictureCache.h"
#include "contacts/ProfileJsonValues.h"
#include "foundation/Text.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

void removeCachedImage(const std::string& url) {
    // Passing true drops the picture's file along with the copy in memory.
    if (!url.empty()) PictureCache::current()->removeImageForKey(url, true);
}

}  // namespace

Profile::Profile(std::string contactName, int contactType)
    : contactName_(std::move(contactName)), contactType_(contactType), languages_(std::vector<std::string>()) {}

Profile::Pointer Profile::initWithContactName(std::string contactName, int contactType) {
    return std::make_shared<Profile>(std::move(contactName), contactType);
}

// ---- Update and copies ----------------------------------------------------------------

void Profile::update(const Profile& other) {
    // A newer profile drops both old pictures without comparing addresses, since the same address
    // may now serve another picture. With an equal or older timestamp the addresses and file times
    // decide. Either way this must come before copyContent, which overwrites the values compared
    // here.
    if (other.timeStamp() > timeStamp()) {
        removeCachedImage(pictureThumbnailUrl());
        removeCachedImage(pictureUrl());
    } else {
        checkForChangedImage(pictureThumbnailUrl(), other.pictureThumbnailUrl());
        checkForChangedImage(pictureUrl(), other.pictureUrl());
    }
    copyContent(other);
    // An empty key never overwrites a known one.
    if (std::string otherKey = other.key(); !otherKey.empty()) setKey(std::move(otherKey));
}

void Profile::copyFrom(const Profile& other) { copyBaseFrom(other); }

void Profile::copyBaseFrom(const Profile& other) {
    copyContent(other);
    setKey(other.key());
}

// Leaves out the key, because update keeps a known key when the other is empty while copyBaseFrom
// does not.
void Profile::copyContent(const Profile& other) {
    setContactName(other.contactName());
    setContactType(other.contactType());
    setLocation(other.location());
    setWebsite(other.website());
    setAbout(other.about());
    setPictureUrl(other.pictureUrl());
    setPictureThumbnailUrl(other.pictureThumbnailUrl());
    setVoiceUrl(other.voiceUrl());
    setLanguages(other.languages());
    setTimeStamp(other.timeStamp());
    setCreationDate(other.creationDate());
    setHidePicture(other.hidePicture());
}

// ---- Texts ----------------------------------------------------------------------------

std::string Profile::getId() const { return baseId(); }

// Joins the content into one text for telling versions apart. The key is not part of it, so a
// change of key alone leaves the id the same.
std::string Profile::baseId() const {
    std::string id = contactName();
    for (const std::string& field : {location(), website(), about(), pictureUrl(), pictureThumbnailUrl()}) id += field;
    std::string voice = voiceUrl();
    // Cuts the voice address at its query, so a change there alone does not alter the id. Without
    // a '?' find gives npos and substr keeps the whole text.
    id += voice.substr(0, voice.find('?'));
    id += fmt::format("{}{:f}{:f}{}", contactType(), timeStamp(), creationDate(), hidePicture() ? 1 : 0);
    if (auto list = languages()) {
        for (const std::string& language : *list) id += language;
    }
    return id;
}

std::string Profile::toString() const { return baseDescription(); }

std::string Profile::baseDescription() const {
    std::string languagesText;
    if (auto list = languages()) {
        for (const std::string& language : *list) languagesText += (languagesText.empty() ? "" : ", ") + language;
    }
    return fmt::format(
        "contactName: {}\ncontactType: {}\nlocation: {}\nwebsite: {}\nabout: {}\npictureUrl: {}\n"
        "pictureThumbnailUrl: {}\nvoiceUrl: {}\nkey: {}\nlanguages: {}\ntimeStamp: {:f}\ncreationDate: {:f}\n"
        "hidePicture: {}\n",
        contactName(), contactType(), location(), website(), about(), pictureUrl(), pictureThumbnailUrl(), voiceUrl(),
        key(), languagesText, timeStamp(), creationDate(), hidePicture() ? "YES" : "NO");
}

// Ranges from 0 to 6, the thumbnail not counting: a location, an about text and one language give
// 3.
int Profile::getCompletenessValue() const {
    int value = 0;
    for (const std::string& field : {location(), website(), about(), pictureUrl(), voiceUrl()}) {
        if (!field.empty()) ++value;
    }
    if (auto list = languages(); list && !list->empty()) ++value;
    return value;
}

void Profile::setValues(const nlohmann::json& values) {
    using namespace profile_json;
    // The location changes only if its key is present, whereas the fields below are assigned on
    // each call. Name, type, languages and creation date are not touched.
    if (find(values, TovikProtocol::location())) setLocation(textForKey(values, TovikProtocol::location()));
    setWebsite(textForKey(values, TovikProtocol::website()));
    setAbout(textForKey(values, TovikProtocol::about()));
    setPictureThumbnailUrl(textForKey(values, TovikProtocol::pictureThumbnail()));
    setPictureUrl(textForKey(values, TovikProtocol::picture()));
    setVoiceUrl(textForKey(values, TovikProtocol::voice()));
    setTimeStamp(static_cast<double>(integerForKey(values, TovikProtocol::ts(), 0)));
    setHidePicture(booleanForKey(values, TovikProtocol::hide_picture(), false));
    setKey(textForKey(values, TovikProtocol::key()));
}

// ---- Pictures -------------------------------------------------------------------------

void Profile::checkForChangedImage(const std::string& oldUrl, const std::string& newUrl) const {
    if (oldUrl.empty() || newUrl.empty()) return;
    const auto cache = PictureCache::current();
    // The new address is dropped too, since an older picture may already be cached under it.
    if (!text::equalsIgnoreCase(oldUrl, newUrl)) {
        cache->removeImageForKey(oldUrl, true);
        cache->removeImageForKey(newUrl, true);
        return;
    }
    // The addresses now differ at most in case, so the times decide, and 0 on either side means
    // unknown and keeps the file. An address time of 1000 is returned as 1010: a file written at
    // 1005 is removed, one written at 1010 stays.
    double fileTime = cache->getImageTimeStampForKey(oldUrl);
    double urlTime = timeInvervalFromUrl(oldUrl);
    if (fileTime != 0 && urlTime != 0 && urlTime > fileTime) {
        // Both spellings are removed, as the cache is keyed by the address text.
        cache->removeImageForKey(oldUrl, true);
        cache->removeImageForKey(newUrl, true);
    }
}

std::string Profile::stringTimeIntervalUrl(const std::string& url) {
    size_t index = url.find("g?");
    // At least five characters must follow the four skipped from the 'g' on. For "a.jpg?t=12345"
    // the index is 4 and the result "12345"; "a.jpg?t=1234" gives an empty text.
    if (index == std::string::npos || index + 8 >= url.size()) return std::string();
    return url.substr(index + 4);
}

double Profile::timeInvervalFromUrl(const std::string& url) {
    if (url.empty()) return 0;
    double value = profile_json::leadingReal(stringTimeIntervalUrl(url)).value_or(0);
    // Unusable numbers become 0, which checkForChangedImage reads as no known time.
    if (value == 0 || std::isinf(value) || std::isnan(value)) return 0;
    return value + 10;
}

double Profile::imageTimestamp() const {
    std::string url = pictureUrl();
    return url.empty() ? 0 : PictureCache::current()->getImageTimeStampForKey(url);
}

// ---- Identity and order ---------------------------------------------------------------

bool Profile::isEqual(const Profile& other) const {
    // Content does not count: profiles with other pictures or timestamps are still equal if name
    // and type match.
    return contactType() == other.contactType() && text::equalsIgnoreCase(contactName(), other.contactName());
}

std::size_t Profile::hash() const {
    return std::hash<std::string>()(contactName()) + static_cast<std::size_t>(contactType());
}

Profile::CompareBlock Profile::getCompareBlock() {
    return [](const Pointer& first, const Pointer& second) {
        if (!first || !second) return missingLast(first != nullptr, second != nullptr);
        int names = text::compareIgnoreCase(first->contactName(), second->contactName());
        if (names != 0) return names;
        int type1 = first->contactType();
        int type2 = second->contactType();
        if (type1 == type2) return 0;
        // Under the same name the higher type code comes first: 3 against 0 gives -1.
        return type1 > type2 ? -1 : 1;
    };
}

}  // namespace tovik
