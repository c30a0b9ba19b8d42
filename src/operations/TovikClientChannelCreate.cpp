// Creating a channel and updating its description, password and type through
// the login server.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "requests/NetworkContactSubscribe.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"

#include <cctype>

namespace tovik {

namespace {

using Id = InternalCommandId;

constexpr int kTypeBroadcast = 1;
constexpr int kOptionPasswordProtected = 0x1;
constexpr int kOptionListenOnly = 0x2;

std::string trimmed(const std::string& text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string upperCase(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void storePassword(Channel& channel, const std::string& password) {
    const std::string onlyHash = StringHelper::md5hex(password);
    channel.setPasswordOnlyHash(onlyHash);
    channel.setPasswordHash(StringHelper::md5hex(onlyHash + upperCase(AccountManager::getActiveAccount()->username())));
}

}  // namespace

void addChannelCreateCommandRows(CommandDispatchTable& table) {
    table.add(Id::CREATE_CHANNEL, [](TovikClient& hub, const CommandValue& data) {
        hub.doCreateChannel(data["name"].asText().value_or(""), data["description"].asText().value_or(""),
                            data["password"].asText().value_or(""), static_cast<int>(data["type"].asInteger()));
    });
    table.add(Id::UPDATE_CHANNEL, [](TovikClient& hub, const CommandValue& data) {
        hub.doUpdateChannel(data["name"].asText().value_or(""), data["description"].asText().value_or(""),
                            data["passwordProtected"].asBool(), data["setPassword"].asBool(),
                            data["password"].asText().value_or(""), static_cast<int>(data["type"].asInteger()));
    });
}

void TovikClient::doCreateChannel(const std::string& rawName, const std::string& description,
                                  const std::string& password, int type) {
    const std::string name = trimmed(rawName);
    sendEvent(InfoEvent::initWithType(1, "status.creating_channel"));
    const auto connector = getLoginServerConnector();
    if (!connector || !connector->createChannel(name, description, password, type)) return;
    sendEvent(Event::initWithType(EVENT_CHANNEL_CREATED));
    const auto channel = Channel::initWithName(name, true, true);
    if (!password.empty()) storePassword(*channel, password);
    if (const auto list = getContactList()) list->add(channel);
    onContactListChangedNotify();
    doConnectChannel(name);
    if (ssApiSupported()) {
        saveChannelPassword(name, channel->passwordOnlyHash().value_or(""));
        doSaveContactListSSA();
    } else {
        invalidateContactList();
        doSaveContactList();
    }
}

void TovikClient::doUpdateChannel(const std::string& name, const std::string& description, bool passwordProtected,
                                  bool setPassword, const std::string& password, int type) {
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(name) : nullptr;
    if (!channel) {
        TLOG_ERROR("[QC] Channel {} is not in the contacts", name);
        sendEvent(Event::initWithType(EVENT_CHANNEL_UPDATED));
        return;
    }
    const bool owner = channel->isMine();
    if (!owner && !channel->isAdmin()) {
        TLOG_ERROR("[QC] Channel {} is not owned or administered by this user", name);
        sendEvent(Event::initWithType(EVENT_CHANNEL_UPDATED));
        return;
    }
    sendEvent(InfoEvent::initWithType(1, "status.updating_channel"));
    const auto connector = getLoginServerConnector();
    if (!connector ||
        !connector->updateChannel(name, description, passwordProtected, setPassword ? password : "", type, owner)) {
        TLOG_ERROR("[QC] doUpdateChannel: Error from login server");
        return;
    }
    channel->setChannelDescription(description);
    // Only the owner's update carries the password: after an admin's the server
    // keeps the old one, and so do the channel's hashes, or it would stop connecting.
    if (passwordProtected && setPassword && owner) storePassword(*channel, password);
    if (!passwordProtected) channel->setPasswordHash(std::nullopt);
    int options = passwordProtected ? kOptionPasswordProtected : 0;
    if (type == kTypeBroadcast) options |= kOptionListenOnly;
    channel->setChannelOptions(options);
    if (ssApiSupported()) {
        saveChannelPassword(name, channel->passwordOnlyHash().value_or(""));
        sendEvent(Event::initWithType(EVENT_CHANNEL_UPDATED));
        onContactChangedNotify(channel, true);
        return;
    }
    // The supernode learns the new password hash from a new subscription.
    std::make_shared<NetworkContactSubscribe>(shared_from_this(), channel)->runAsync(nullptr);
    sendEvent(Event::initWithType(EVENT_CHANNEL_UPDATED));
    onContactChangedNotify(channel, true);
    doSaveContactList();
}

}  // namespace tovik
