// Connecting and disconnecting channels on either road, the channel's details
// and connected users, and the pending-message resets.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "foundation/DataContainer.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/HistoryItem.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "requests/NetworkChannelUsersGet.h"
#include "requests/NetworkContactSubscribe.h"
#include "requests/NetworkContactUnsubscribe.h"
#include "requests/NetworkSmartSupernodeApi.h"
#include "signin/LoginServerConnector.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

using Id = InternalCommandId;
constexpr int kStatusConnecting = 5;
constexpr const char* kConversationNamePrefix = "c##";

bool isConversationName(const std::string& name) { return name.rfind(kConversationNamePrefix, 0) == 0; }

struct Resolved {
    std::shared_ptr<Channel> channel;
    bool fromList = false;
};

// A channel of the list first (in the enterprise edition a group channel, then a
// conversation), else outside the enterprise edition a trending channel.
Resolved resolveChannel(const ContactList& list, const std::string& name) {
    if (auto channel = list.getChannel(name)) return {channel, true};
    if (Version::isMesh()) return {};
    return {list.getTrendingChannel(name), false};
}

void markConnecting(Channel& channel, bool readOnly) {
    channel.setInvalidPassword(false);
    channel.setPhoneVerificationRequirement(0);
    channel.setManualConnect(true);
    channel.setReceivedAdminDetails(false);
    channel.setIsEnabled(true);
    channel.setReadOnly(readOnly);
}

// The user's disconnect: it also ends her own connect, so that a status still on
// its way for it is no answer to take.
void switchOff(Channel& channel) {
    channel.setIsEnabled(false);
    channel.setManualConnect(false);
}

// A connect whose subscribe failed (not sent, unanswered or refused) while its
// channel still shows connecting: the channel goes offline and no longer enabled,
// so that the screens stop waiting, and a toast says it could not be connected.
// It stays the user's own connect (manualConnect): a status the supernode sends
// later still answers it. Client queue.
void tellConnectFailed(TovikClient& hub, const std::shared_ptr<Channel>& channel) {
    // A status that came meanwhile tells how the connect went.
    if (channel->status() != ContactStatusConnecting) return;
    TLOG_INFO("[QC] Connecting {} failed", channel->displayName());
    channel->setStatus(ContactStatusOffline);
    channel->setIsEnabled(false);
    hub.onContactChangedNotify(channel, true, true);
    hub.sendEvent(ToastEvent::initWithType(
        ToastEvent::TT_TEXT, channel->name().value_or(""),
        SystemHelper::localize("channel_connect_failed", "%name%", channel->displayName())));
}

}  // namespace

void addChannelConnectCommandRows(CommandDispatchTable& table) {
    table.add(Id::CONNECT_CHANNEL, [](TovikClient& hub, const CommandValue& data) {
        hub.doConnectChannel(data["name"].asText().value_or(""), data["readOnly"].asBool());
    });
    table.add(Id::DISCONNECT_CHANNEL, [](TovikClient& hub, const CommandValue& data) {
        hub.doDisconnectChannel(data.asText().value_or(""));
    });
    table.add(Id::GET_CHANNEL_DETAILS,
              [](TovikClient& hub, const CommandValue& data) { hub.doGetChannelDetails(data.asObject<Contact>()); });
    table.add(Id::GET_CHANNEL_CONNECTED_USERS,
              [](TovikClient& hub, const CommandValue& data) { hub.doGetChannelUsers(data.asText().value_or("")); });
    table.add(Id::RESET_PENDING_MESSAGES, [](TovikClient& hub, const CommandValue& data) {
        hub.doResetPendingMessages(data["contact"].asObject<Contact>());
    });
    table.add(Id::RESET_PENDING_MESSAGE, [](TovikClient& hub, const CommandValue& data) {
        hub.doResetPendingMessage(data["contact"].asObject<Contact>(), data["historyItem"].asObject<HistoryItem>());
    });
    table.add(Id::RESET_NEW_PENDING, [](TovikClient& hub, const CommandValue& data) {
        hub.doResetNewPendingMessages(data["contact"].asObject<Contact>());
    });
    table.add(Id::RESET_ALL_NEW_PENDING, [](TovikClient& hub, const CommandValue&) { hub.doResetAllNewPendingMessages(); });
    table.add(Id::RESET_ALL_PENDING, [](TovikClient& hub, const CommandValue&) { hub.doResetAllPendingMessages(); });
}

// --- Connect ---

void TovikClient::doConnectChannel(const std::string& name, bool readOnly) {
    if (ssApiSupported() || isConversationName(name)) {
        doConnectChannelSSA(name, readOnly);
        return;
    }
    const auto list = getContactList();
    const auto found = list ? resolveChannel(*list, name) : Resolved{};
    if (!found.channel) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_CHANNEL, name));
        return;
    }
    markConnecting(*found.channel, readOnly);
    // Its construction marks the channel connecting and tells the hub.
    auto request = std::make_shared<NetworkContactSubscribe>(shared_from_this(), found.channel, readOnly);
    std::weak_ptr<NetworkContactSubscribe> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest, channel = found.channel] {
        const auto hub = weakHub.lock();
        const auto finished = weakRequest.lock();
        if (!hub || !finished || !finished->partFailed()) return;
        hub->runOnClientQueue([hub, channel] { tellConnectFailed(*hub, channel); });
    });
    if (found.fromList) invalidateContactList();
}

void TovikClient::doConnectChannelSSA(const std::string& name, bool readOnly) {
    const auto list = getContactList();
    const auto channel = list ? resolveChannel(*list, name).channel : nullptr;
    if (!channel) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_INVALID_CHANNEL, name));
        return;
    }
    markConnecting(*channel, readOnly);
    nlohmann::json edit = {{"command", "channel_connect"}, {"name", name}};
    if (readOnly) edit["read_only"] = true;
    // The supernode checks the password-only hash; the user-bound hash is the
    // classic subscribe's.
    const std::string onlyHash = channel->passwordOnlyHash().value_or("");
    if (channel->hasPassword() && !onlyHash.empty()) edit["passhash"] = onlyHash;
    channel->setStatus(kStatusConnecting);
    onContactChangedNotify(channel, true);
    auto request = std::make_shared<NetworkSmartSupernodeApi>(shared_from_this(), edit);
    std::weak_ptr<NetworkSmartSupernodeApi> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest, edit] {
        const auto hub = weakHub.lock();
        const auto finished = weakRequest.lock();
        if (!hub || !finished) return;
        if (finished->success()) {
            hub->doSaveContactListSSA();
            return;
        }
        const std::string error = finished->errorString();
        hub->runOnClientQueue([hub, error, edit] { hub->onSmartSupernodeApiFailed("channel_connect", error, edit); });
    });
}

// --- Disconnect ---

void TovikClient::doDisconnectChannel(const std::string& name) {
    if (ssApiSupported() || isConversationName(name)) {
        doDisconnectChannelSSA(name);
        return;
    }
    const auto list = getContactList();
    const auto found = list ? resolveChannel(*list, name) : Resolved{};
    if (!found.channel) return;
    if (Version::isMesh() && found.channel->getOptionNoDisconnect()) {
        TLOG_INFO("[QC]doDisconnectChannel: OptionNoDisconnect");
        return;
    }
    switchOff(*found.channel);
    std::make_shared<NetworkContactUnsubscribe>(shared_from_this(), found.channel)->runAsync(nullptr);
    messageManager_->endAllContactMessages(found.channel, true);
    found.channel->resetPendingMessagesCount();
    onPendingMessagesCountChanged();
    if (found.fromList) invalidateContactList();
}

void TovikClient::doDisconnectChannelSSA(const std::string& name) {
    const auto list = getContactList();
    const auto channel = list ? resolveChannel(*list, name).channel : nullptr;
    if (!channel) return;
    switchOff(*channel);
    channel->setOnlineUserList(nullptr);
    channel->setReadonlyUserList(nullptr);
    channel->setConnectedListValid(false);
    messageManager_->endAllContactMessages(channel, true);
    channel->resetPendingMessagesCount();
    onPendingMessagesCountChanged();
    doSaveContactListSSA();
    doSendSSA({{"command", "channel_disconnect"}, {"name", name}});
}

// --- Details and connected users ---

void TovikClient::doGetChannelDetails(const std::shared_ptr<Contact>& contact) {
    sendEvent(InfoEvent::initWithType(1, "status.getting_channel_details"));
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if (const auto connector = getLoginServerConnector(); channel && connector) connector->getChannelInfo(channel);
    sendEvent(Event::initWithType(EVENT_CHANNEL_DETAILS_RECEIVED));
}

void TovikClient::doGetChannelUsers(const std::string& name) {
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(name, true) : nullptr;
    if (!channel) return;
    auto request = std::make_shared<NetworkChannelUsersGet>(shared_from_this(), channel);
    std::weak_ptr<NetworkChannelUsersGet> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest, channel] {
        const auto hub = weakHub.lock();
        const auto answer = weakRequest.lock();
        if (!hub || !answer) return;
        if (!answer->success()) {
            TLOG_ERROR("[QC] Failed to get list of users for  {} channel", channel->displayName());
            hub->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_USER_LIST_FAILED, answer->errorString(),
                                                     std::shared_ptr<Contact>(channel)));
            return;
        }
        const auto online = answer->usersList();
        channel->setOnlineUserList(&online);
        if (const auto conversation = std::dynamic_pointer_cast<Conversation>(channel))
            conversation->setOfflineUserList(answer->usersOffline());
        const auto readonly = answer->usersReadonly();
        channel->setReadonlyUserList(&readonly);
        hub->sendEvent(ChannelUsersEvent::initWithChannel(channel, true, true));
    });
}

// --- Pending-message resets ---

void TovikClient::onPendingMessagesNewCountChanged() { sendEvent(Event::initWithType(EVENT_NEW_PENDING_MESSAGES_COUNT)); }

void TovikClient::doResetPendingMessages(const std::shared_ptr<Contact>& contact) {
    if (!contact) return;
    DataContainer newChanged(false);
    if (contact->resetPendingMessagesCount(&newChanged)) onPendingMessagesCountChanged();
    if (newChanged.boolValue()) onPendingMessagesNewCountChanged();
}

void TovikClient::doResetPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& item) {
    if (!contact || !item) return;
    DataContainer newChanged(false);
    if (contact->decPendingMessagesCount(item, &newChanged)) onPendingMessagesCountChanged();
    if (newChanged.boolValue()) onPendingMessagesNewCountChanged();
}

void TovikClient::doResetNewPendingMessages(const std::shared_ptr<Contact>& contact) {
    const auto list = getContactList();
    if (list && list->resetNewPendingMessages(contact)) onPendingMessagesNewCountChanged();
}

void TovikClient::doResetAllNewPendingMessages() {
    const auto list = getContactList();
    if (list && list->resetAllNewPendingMessages()) onPendingMessagesCountChanged();
}

void TovikClient::doResetAllPendingMessages() {
    const auto list = getContactList();
    if (!list) return;
    DataContainer newChanged(false);
    if (list->resetAllPendingMessages(&newChanged)) onPendingMessagesCountChanged();
    if (newChanged.boolValue()) onPendingMessagesNewCountChanged();
}

}  // namespace tovik
