// A channel's (or conversation's) status update: connection, key, counts,
// options and own roles copied onto the Channel, the clean-up of a disconnect
// and, in the enterprise edition, the reconnect after an unexpected one.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/ProfileList.h"
#include "contacts/ProfileRequest.h"
#include "contacts/User.h"
#include "foundation/DataContainer.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/JsonValues.h"
#include "operations/StatusUpdate.h"
#include "requests/CachedCommandList.h"
#include "requests/NetworkContactSubscribe.h"
#include "requests/NetworkContactUnsubscribe.h"
#include "signin/LoginServerConnector.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

using json_values::intAt;
using json_values::integerAt;
using json_values::textAt;

constexpr double kReconnectSeconds = 5.0;

// NO when the key text could not be read: the channel then counts as offline.
bool applyChannelKey(Channel& channel, const nlohmann::json& json) {
    const auto it = json.find("public_key");
    if (it == json.end()) return true;
    if (it->is_null()) {
        TLOG_ERROR("[QC] null key");
        return true;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) return true;
    auto key = std::make_shared<RsaKeyPublicImpl>();
    if (key->deserialize(it->get<std::string>())) {
        channel.setPublicKey(std::move(key));
        return true;
    }
    TLOG_ERROR("[QC] Failed to deserialize public key for {}", channel.toString());
    channel.setPublicKey(nullptr);
    return false;
}

void applyImageMessageType(Channel& channel, const nlohmann::json& json) {
    const auto it = json.find("img");
    if (it == json.end()) {
        channel.setImageMessageType("");
        return;
    }
    if (!it->is_string()) return;
    channel.setImageMessageType(it->get<std::string>());
    if (const auto profile = Tovik::getProfileList()->getChannelProfile(channel.name().value_or("")))
        profile->setImageMessageType(it->get<std::string>());
}

bool settingOf(const nlohmann::json& settings, const char* key) {
    const auto it = settings.find(key);
    if (it == settings.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    return it->is_number() && it->get<double>() != 0;
}

bool mustStayConnected(const Channel& channel) { return channel.isEnabled() || channel.getOptionNoDisconnect(); }

}  // namespace

void TovikClient::onChannelStatusUpdate(StatusUpdate update, const nlohmann::json& json, const std::string& name,
                                        const std::shared_ptr<Contact>& contact) {
    if (!contact) {
        TLOG_ERROR("[QC] OnStatusUpdate: missing contact: {}", name);
        return;
    }
    if (std::dynamic_pointer_cast<User>(contact) || contact->cType() == ContactTypeUser)
        TLOG_INFO("[QC] Channel is a user!!!");
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if (!channel) return;
    const auto conversation = std::dynamic_pointer_cast<Conversation>(channel);
    const bool mesh = Version::isMesh();

    if (update.status == ContactStatusOnline && !channel->isEnabled() && !channel->manualConnect() &&
        !ssApiSupported() && channel->cType() != ContactTypeConversation) {
        // Switched off by the user: the supernode is told again, nothing changes here.
        // Not enabled while her own connect is still unanswered means the hub gave
        // that connect up too early: this status answers it, and enables the channel.
        std::make_shared<NetworkContactUnsubscribe>(shared_from_this(), channel)->runAsync(nullptr);
        return;
    }
    const int oldStatus = channel->status();
    channel->setIsClosed(false);
    if (!applyChannelKey(*channel, json)) {
        update.status = ContactStatusOffline;
        update.addresses = nullptr;
        update.onlineCount = 0;
    }
    applyImageMessageType(*channel, json);

    const int status = static_cast<int>(update.status);
    const bool statusChanged = channel->status() != status;
    if (status == ContactStatusOnline && channel->status() != ContactStatusOnline) checkForImageMessageResend(channel);
    DataContainer addressChanged(false);
    channel->setStatus(status);
    if (update.addresses) channel->setLocations(update.addresses, &addressChanged);
    channel->setCodecs(static_cast<int>(update.codecs));
    channel->setConnectionRank(static_cast<int>(update.connectionRank));
    channel->setOnlineCount(static_cast<int>(std::min<int64_t>(update.onlineCount, INT32_MAX)));

    if (status != ContactStatusOffline) {
        channel->setInvalidPassword(false);
        channel->setPhoneVerificationRequirement(0);
        channel->setManualConnect(false);
    } else {
        cachedCommandList()->handleCachedCommandsFor(channel, false);
        getMessageManager()->endAllContactMessages(channel, true);
        if (mesh && mustStayConnected(*channel) && LoginServerConnector::getServerProtocolVersion() <= 1) {
            TLOG_ERROR("[QC] Unexpected disconnect from {}, reconnecting in 5 seconds", name);
            scheduleChannelReconnect(channel->name().value_or(name));
        }
    }
    if (mesh) {
        if (const auto settings = json.find("client_settings"); settings != json.end() && settings->is_object()) {
            channel->setOptionNoDisconnect(settingOf(*settings, "no_disconnect"));
            channel->setOptionListenOnly(settingOf(*settings, "listen_only"));
            channel->setOptionAllowAlerts(settingOf(*settings, "allow_alerts"));
        }
    }
    if (const auto count = intAt(json, "users_readonly"); count && *count >= 0) channel->setReadonlyCount(*count);
    if (const auto votes = intAt(json, "votes"); votes && *votes >= 0) channel->setVotesLeft(*votes);
    if (const auto options = intAt(json, "channel_options"); options && *options >= 0)
        channel->setChannelOptions(*options);
    const bool usersChanged = applyOnlineUserChanges(*channel, json);
    if (const auto roles = intAt(json, "role"); roles && *roles >= 0) channel->setRoles(*roles);
    if (!mesh) {
        const int64_t profileTime = integerAt(json, "profile_ts").value_or(0);
        const auto profile = channel->profile();
        if (profileTime >= 1 && (!profile || static_cast<double>(profileTime) > profile->timeStamp()))
            addProfileNeeded(ProfileRequest::initWithName(channel->name().value_or(name), 1));
    }
    if (conversation && !applyConversationDetails(conversation, json)) return;
    if (status != ContactStatusOffline && channel->publicKey())
        cachedCommandList()->handleCachedCommandsFor(channel, true);
    if (usersChanged) onChannelUsersChanged(channel);
    if (status == ContactStatusOffline) {
        if (const auto error = textAt(json, "error")) onNetworkErrorResponse(channel, *error, oldStatus, json);
    }
    onContactChangedNotify(channel, statusChanged, statusChanged);
}

void TovikClient::scheduleChannelReconnect(const std::string& name) {
    kit::Clock::scheduleAfter(kReconnectSeconds, [weakHub = weak_from_this(), name] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        hub->runOnClientQueue([weakHub, name] {
            const auto alive = weakHub.lock();
            if (!alive) return;
            // Removed, connected again or switched off meanwhile: nothing to do.
            const auto channel = alive->getContactList()->getChannel(name);
            if (!channel || channel->status() != ContactStatusOffline || !mustStayConnected(*channel)) return;
            std::make_shared<NetworkContactSubscribe>(alive, channel)->runAsync(nullptr);
        });
    });
}

}  // namespace tovik
