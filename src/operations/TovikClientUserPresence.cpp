// A listed user's status update: everything it says about the user copied onto
// the User, then the reactions to what changed.
#include "hub/TovikClient.h"

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileRequest.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "kit/log/Log.h"
#include "operations/JsonValues.h"
#include "operations/StatusUpdate.h"
#include "requests/CachedCommandList.h"
#include "requests/NetworkChannelUserInvite.h"
#include "wire/TovikProtocol.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

using json_values::intAt;
using json_values::integerAt;
using json_values::textAt;

constexpr int kPlatformDesktop = 0x1;
constexpr int kDesktopRank = 100;

// "platform" as one name or the OR of a list's; anything else gives 0.
int platformBits(const nlohmann::json& json) {
    const auto it = json.find("platform");
    if (it == json.end()) return 0;
    if (it->is_string()) return static_cast<int>(TovikProtocol::parsePlatformString(it->get<std::string>()));
    if (!it->is_array()) return 0;
    int64_t bits = 0;
    for (const auto& name : *it)
        if (name.is_string()) bits |= TovikProtocol::parsePlatformString(name.get<std::string>());
    return static_cast<int>(bits);
}

// A key text replaces the stored key, an unreadable one removes it; null, empty
// or absent keeps it.
void applyUserKey(Contact& contact, const nlohmann::json& json) {
    const auto text = textAt(json, "public_key");
    if (!text || text->empty()) return;
    auto key = std::make_shared<RsaKeyPublicImpl>();
    if (key->deserialize(*text)) {
        contact.setPublicKey(std::move(key));
        return;
    }
    TLOG_ERROR("[QC] Failed to deserialize public key for {}", contact.toString());
    contact.setPublicKey(nullptr);
}

}  // namespace

void TovikClient::onUserStatusUpdate(const StatusUpdate& update, const nlohmann::json& json,
                                     const std::shared_ptr<User>& user) {
    const bool mesh = Version::isMesh();
    applyUserKey(*user, json);
    if (!mesh) {
        const int64_t profileTime = integerAt(json, "profile_ts").value_or(0);
        const auto profile = user->profile();
        if (profileTime >= 1 && (!profile || static_cast<double>(profileTime) > profile->timeStamp()))
            addProfileNeeded(ProfileRequest::initWithName(user->name().value_or(""), 0));
    }
    if (const auto images = json.find("images"); images != json.end() && images->is_boolean())
        user->setImageSupport(images->get<bool>() ? 2 : 1);
    const int platform = platformBits(json);

    const bool wasAuthorized = user->authorized();
    const int oldStatus = user->status();
    const int status = static_cast<int>(update.status);
    const bool statusChanged = status != oldStatus;
    const std::string name = user->name().value_or("");

    if (!mesh) {
        user->setAuthorized(true);
        if (getContactList()->removeIncomingContactInviteByUsername(name)) {
            // The code itself stays out of the log: it would let anyone reading it in.
            TLOG_INFO("[QC] User {} accepted invitation code", name);
            invalidateContactList();
        }
        if (!wasAuthorized) contactSubscribe(user);
    }
    if (const auto version = intAt(json, "v")) user->setVersion(*version);
    user->setFeatureFlags(intAt(json, "f").value_or(0));

    DataContainer addressChanged(false);
    user->setStatus(status);
    user->setAuthorized(true);
    user->setLocations(update.addresses, &addressChanged);
    user->setAltLocation(update.altAddress);
    user->setCodecs(static_cast<int>(update.codecs));
    user->setConnectionRank(static_cast<int>(update.connectionRank));
    if (update.connectionRank == 0 && (platform & kPlatformDesktop)) user->setConnectionRank(kDesktopRank);
    user->setPlatform(platform);
    user->setCustomStatusText(textAt(json, "status_message"));

    if (addressChanged.boolValue() && statusChanged) {
        // Messages on their way to the old address go on as offline messages;
        // from an offline or standby status nothing was on its way.
        runOnClientQueue([weakHub = weak_from_this(), user, oldStatus] {
            const auto hub = weakHub.lock();
            if (!hub || oldStatus == ContactStatusOffline || oldStatus == ContactStatusStandby) return;
            TLOG_INFO("[QC] {} moved: messages on their way continue offline", user->name().value_or(""));
            hub->getMessageManager()->redirectMessagesOutToOffline(user);
        });
    }
    if (!mesh) {
        if (Contact::hasOfflineStatus(oldStatus) && !Contact::hasOfflineStatus(status)) handleChannelInvitations(user);
        if (!wasAuthorized) invalidateContactList();
    }
    if (status != ContactStatusStandby && user->isOnline()) {
        user->resetInboxFull();
        checkForImageMessageResend(user);
    }
    if (update.addresses && update.addresses->size() > 0 && addressChanged.boolValue()) {
        const auto retries = user->getRetryHistoryItems();
        const auto history = getHistory();
        if (retries && retries->size() > 0 && history) history->retryMessages(retries->queue());
    }
    if (user->publicKey()) cachedCommandList()->handleCachedCommandsFor(user, true);
    onContactChangedNotify(user, statusChanged, statusChanged);
    saveContactListWhenOutOfStep();
}

void TovikClient::handleChannelInvitations(const std::shared_ptr<Contact>& user) {
    if (!user) return;
    const auto invitations = getContactList()->extractOutgoingChannelInvitations(user->name().value_or(""));
    for (const auto& invitation : invitations) {
        const auto request = NetworkChannelUserInvite::create(shared_from_this(), user, invitation->channelName(),
                                                              invitation->passwordHash().value_or(""));
        if (request) request->runAsync(nullptr);
    }
}

void TovikClient::saveContactListWhenOutOfStep() {
    if (contactsSynchronized()) return;
    if (ssApiSupported()) {
        saveContactListSSA();
    } else {
        saveContactList();
    }
}

}  // namespace tovik
