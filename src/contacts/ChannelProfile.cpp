/*
 * Extends the base profile with a channel's settings and categories, and maps channel types to and
 * from their protocol texts. update and copyFrom both take another profile's values and share
 * copySettings, but they differ in how they treat a profile of another kind, absent values and
 * duplicate categories. getId and toString start from the base class's text and append the
 * channel's fields, getId as one unseparated string and toString as labelled lines.
 */
#include "contacts/ChannelProfile.h"

#include <algorithm>

#include <fmt/format.h>

#include "contacts/Contact.h"
#include "foundation/Constants.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// The distinct codes in ascending order; an empty list for none.
std::vector<std::string> sortedDistinct(const Profile::Texts& codes) {
    // The sort has to come first, since std::unique drops only adjacent equals: {"b", "a", "b"}
    // becomes {"a", "b", "b"} and then {"a", "b"}.
    std::vector<std::string> result = codes.value_or(std::vector<std::string>());
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

const char* flag(bool value) { return value ? "1" : "0"; }

}  // namespace

// The image message type starts as present but empty text, not as nullopt.
ChannelProfile::ChannelProfile(std::string contactName)
    : Profile(std::move(contactName), ContactTypeChannel),
      adminInterruptTime_(static_cast<int>(Constants::getDefaultChannelAdminInterruptTime())),
      userInterruptTime_(static_cast<int>(Constants::getDefaultChannelUserInterruptTime())),
      imageMessageType_(std::string()) {}

std::shared_ptr<ChannelProfile> ChannelProfile::initWithContactName(std::string contactName) {
    return std::make_shared<ChannelProfile>(std::move(contactName));
}

void ChannelProfile::update(const Profile& other) {
    const auto* channel = dynamic_cast<const ChannelProfile*>(&other);
    // The kind is checked before the base update, so a profile of another kind is logged and
    // leaves this one unchanged.
    if (channel == nullptr) {
        TLOG_ERROR("ChannelProfile ({}): Update not a ChannelProfile: {}", contactName(), other.toString());
        return;
    }
    Profile::update(other);
    // Absent categories become an empty list here, while an absent participation type is passed on
    // as nullopt; copyFrom does the opposite for both.
    setCategories(sortedDistinct(channel->categories()));
    setParticipationType(channel->participationType());
    copySettings(*channel);
}

void ChannelProfile::copyFrom(const Profile& other) {
    // The base fields are copied before the kind is checked, so a profile that is not a channel's
    // still hands over its base part.
    copyBaseFrom(other);
    const auto* channel = dynamic_cast<const ChannelProfile*>(&other);
    if (channel == nullptr) return;
    setParticipationType(channel->participationType().value_or(std::string()));
    Texts codes = channel->categories();
    // Sorts without removing duplicates, so {"b", "a", "b"} becomes {"a", "b", "b"}; absent
    // categories stay absent.
    if (codes) std::sort(codes->begin(), codes->end());
    setCategories(std::move(codes));
    copySettings(*channel);
}

// Participation type and categories are left out because the two callers normalise them
// differently.
void ChannelProfile::copySettings(const ChannelProfile& other) {
    setExplicit(other.isExplicit());
    setNoReputation(other.noReputation());
    setHasPassword(other.hasPassword());
    setPromote(other.promote());
    setRequiresVerifiedEmail(other.requiresVerifiedEmail());
    setRequiresVerifiedPhone(other.requiresVerifiedPhone());
    setImageMessageType(other.imageMessageType());
    setAdminInterruptTime(other.adminInterruptTime());
    setUserInterruptTime(other.userInterruptTime());
    setPath(other.path());
}

// The order of the parts is part of the result, and so is the order of the categories: the same
// codes listed in another order give another id. An absent text adds nothing, exactly like an
// empty one.
std::string ChannelProfile::getId() const {
    std::string id = baseId();
    id += participationType().value_or(std::string());
    id += flag(isExplicit());
    id += flag(hasPassword());
    id += flag(promote());
    id += flag(requiresVerifiedEmail());
    id += requiresVerifiedPhone().value_or(std::string());
    id += fmt::format("{}{}", adminInterruptTime(), userInterruptTime());
    id += flag(noReputation());
    if (auto codes = categories()) {
        for (const std::string& code : *codes) id += code;
    }
    id += imageMessageType().value_or(std::string());
    id += path();
    return id;
}

std::string ChannelProfile::toString() const {
    std::string codes;
    if (auto list = categories()) {
        for (const std::string& code : *list) codes += (codes.empty() ? "" : ", ") + code;
    }
    return baseDescription() +
           fmt::format("explicit: {}\nhasPassword: {}\npromote: {}\nrequiresVerifiedEmail: {}\nnoReputation: {}\n"
                       "adminInterruptTime: {}\nuserInterruptTime: {}\ncategories: {}\nrequiresVerifiedPhone: {}\n"
                       "imageMessageType: {}\nparticipationType: {}\npath: {}\n",
                       flag(isExplicit()), flag(hasPassword()), flag(promote()), flag(requiresVerifiedEmail()),
                       flag(noReputation()), adminInterruptTime(), userInterruptTime(), codes,
                       requiresVerifiedPhone().value_or(""), imageMessageType().value_or(""),
                       participationType().value_or(""), path());
}

bool ChannelProfile::supportsImages() const {
    auto type = imageMessageType();
    if (!type) return false;
    return text::equalsIgnoreCase(*type, TovikProtocol::imageTypeAdmin()) ||
           text::equalsIgnoreCase(*type, TovikProtocol::imageTypeOpen()) ||
           text::equalsIgnoreCase(*type, TovikProtocol::imageTypePremod());
}

std::string ChannelProfile::typeToString(int type) {
    switch (type) {
    case ChannelTypeBroadcast: return TovikProtocol::channelTypeBroadcast();
    case ChannelTypeProtected: return TovikProtocol::channelTypeProtected();
    case ChannelTypeProtectedPlus: return TovikProtocol::channelTypeProtectedPlus();
    default: return TovikProtocol::channelTypeOpen();
    }
}

// The match is exact, including case, unlike the one in supportsImages; absent or unknown text
// falls back to the open type, as unknown numbers do in typeToString.
int ChannelProfile::typeFromString(const std::optional<std::string>& text) {
    if (!text) return ChannelTypeOpen;
    if (*text == TovikProtocol::channelTypeBroadcast()) return ChannelTypeBroadcast;
    if (*text == TovikProtocol::channelTypeProtected()) return ChannelTypeProtected;
    if (*text == TovikProtocol::channelTypeProtectedPlus()) return ChannelTypeProtectedPlus;
    return ChannelTypeOpen;
}

}  // namespace tovik
