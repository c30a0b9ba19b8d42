// The contact data document: what the client learns about each contact while
// signed in and needs before the next sign-in completes.
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/ContactModelHost.h"
#include "contacts/ProfileList.h"
#include "wire/TovikProtocol.h"

namespace tovik {

using nlohmann::json;

namespace {

// The channel's own picture policy, else that of its cached profile, else empty.
std::string imageTypeOf(const Channel& channel) {
    std::string type = channel.imageMessageType();
    if (!type.empty()) return type;
    const auto profiles = ContactModelHost::current()->profileList();
    auto profile = profiles ? profiles->getChannelProfile(channel.name().value_or(std::string())) : nullptr;
    return profile ? profile->imageMessageType().value_or(std::string()) : std::string();
}

}  // namespace

json ContactList::contactDataToJSON() const {
    json entries = json::array();
    for (const auto& contact : contacts_.getArray()) {
        json entry = json::object();
        if (auto name = contact->name()) entry[TovikProtocol::name()] = *name;
        entry[TovikProtocol::type()] = contact->cType();
        if (const auto* channel = dynamic_cast<const Channel*>(contact.get())) {
            entry[TovikProtocol::imageType()] = imageTypeOf(*channel);
        } else if (contact->cType() == ContactTypeUser) {
            entry[TovikProtocol::images()] = contact->imageSupport();
            entry[TovikProtocol::featureFlags()] = contact->featureFlags();
        }
        entries.push_back(std::move(entry));
    }
    return json{{TovikProtocol::contactDataList(), std::move(entries)}};
}

}  // namespace tovik
