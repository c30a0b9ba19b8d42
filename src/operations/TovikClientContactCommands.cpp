// The contact commands on both roads: remove, search, subscribe, add users and
// channels, decline and block requests, unblock users.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "hub/VoiceIntroEntry.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "requests/DuplicateEntry.h"
#include "requests/DuplicateManager.h"
#include "requests/NetworkContactSubscribe.h"
#include "requests/NetworkContactUnsubscribe.h"
#include "requests/NetworkContactsBlock.h"
#include "requests/NetworkContactsDecline.h"
#include "requests/NetworkContactsSubscribe.h"
#include "requests/NetworkSmartSupernodeApi.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "voice/MessageManager.h"

#include <cctype>

namespace tovik {

namespace {

using Id = InternalCommandId;
using nlohmann::json;

bool isChannelKind(const Contact& contact) {
    return contact.cType() == ContactTypeChannel || contact.cType() == ContactTypeGroupChannel;
}

std::shared_ptr<const Event> channelTracker(const std::string& action, const std::string& channel) {
    return TrackerEvent::initWithCategory("usage", action, channel, 0, true);
}

std::string upperCase(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The channel's two hashes from its password-only hash: the hash itself and the
// MD5 of it followed by the account's upper-case user name.
void storePasswordHashes(Channel& channel, const std::string& passwordOnlyHash) {
    channel.setPasswordOnlyHash(passwordOnlyHash);
    const std::string account = AccountManager::getActiveAccount()->username();
    channel.setPasswordHash(passwordOnlyHash.empty() ? passwordOnlyHash
                                                     : StringHelper::md5hex(passwordOnlyHash + upperCase(account)));
}

}  // namespace

void addContactCommandRows(CommandDispatchTable& table) {
    table.add(Id::REMOVE_CONTACT, [](TovikClient& hub, const CommandValue& data) {
        hub.doRemoveContact(data["contact"].asObject<Contact>(), data["delete"].asBool());
    });
    table.add(Id::SEARCH_CONTACT,
              [](TovikClient& hub, const CommandValue& data) { hub.doSearchContact(data.asText().value_or("")); });
    table.add(Id::CONTACT_SUBSCRIBE, [](TovikClient& hub, const CommandValue& data) {
        hub.doContactSubscribe(data["user"].asObject<Contact>());
    });
    table.add(Id::ADD_CONTACT, [](TovikClient& hub, const CommandValue& data) {
        hub.doAddContact(data["user"].asObject<User>(), data["invite"].asText().value_or(""));
    });
    table.add(Id::ADD_CHANNEL,
              [](TovikClient& hub, const CommandValue& data) { hub.doAddChannel(data.asText().value_or("")); });
    table.add(Id::ADD_CHANNEL_WITH_PASSWORDHASH, [](TovikClient& hub, const CommandValue& data) {
        hub.doAddChannelWithPasswordHash(data["name"].asText().value_or(""),
                                         data["passwordOnlyHash"].asText().value_or(""));
    });
    table.add(Id::DECLINE_CONTACT, [](TovikClient& hub, const CommandValue& data) {
        hub.doDeclineContact(data["user"].asText().value_or(""), data["block"].asBool());
    });
    table.add(Id::DECLINE_CONTACTS, [](TovikClient& hub, const CommandValue& data) {
        hub.doDeclineContacts(data["userlist"].asTexts(), data["block"].asBool());
    });
    table.add(Id::UNBLOCK_USERS,
              [](TovikClient& hub, const CommandValue& data) { hub.doUnblockContactsSSA(data["users"].asTexts()); });
}

// --- Remove ---

void TovikClient::doRemoveContact(const std::shared_ptr<Contact>& contact, bool deleteChannel) {
    if (!contact) return;
    if (ssApiSupported()) {
        doRemoveContactSSA(contact, deleteChannel);
        return;
    }
    const auto list = getContactList();
    const auto connector = getLoginServerConnector();
    const std::string name = contact->name().value_or("");
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if (list && list->remove(contact)) {
        TLOG_INFO("[QC] doRemoveContact: removed {} from contact list", name);
        invalidateContactList();
        doSaveContactList();
        doSaveProfileList();
        if (channel && isChannelKind(*channel) && deleteChannel && channel->isMine() && connector)
            connector->removeChannel(name, nullptr);
        std::make_shared<NetworkContactUnsubscribe>(shared_from_this(), contact)->runAsync(nullptr);
        messageManager_->checkLastInMessageContact();
        messageManager_->endAllContactMessages(contact, true);
        onContactListChangedNotify();
    } else {
        TLOG_ERROR("[QC] doRemoveContact: failed to remove {} from contact list", name);
    }
    if (!isChannelKind(*contact)) return;
    Tovik::removeVoiceIntroPlayed(VoiceIntroEntry::initWithName(name));
    if (connector && connector->unsubscribeChannel(name))
        sendEvent(channelTracker("ch_del", name));
    else
        TLOG_ERROR("[QC] Can't remove channel: {}", name);
}

void TovikClient::doRemoveContactSSA(const std::shared_ptr<Contact>& contact, bool deleteChannel) {
    const auto list = getContactList();
    const std::string name = contact->name().value_or("");
    if (!list || !list->remove(contact)) {
        TLOG_ERROR("[QC] doRemoveContact: failed to remove {} from contact list", name);
        return;
    }
    TLOG_INFO("[QC] doRemoveContactSSA: removed {} from contact list", name);
    list->addPendingDelete(contact);
    doSaveContactListSSA();
    doSaveProfileList();
    const bool channelKind = isChannelKind(*contact);
    if (channelKind) {
        const auto channel = std::dynamic_pointer_cast<Channel>(contact);
        const auto connector = getLoginServerConnector();
        if (channel && deleteChannel && channel->isMine() && connector) {
            int64_t timestamp = -1;
            if (connector->removeChannel(name, &timestamp) && timestamp != -1)
                list->setTimeStamp(static_cast<double>(timestamp));
        }
        Tovik::removeVoiceIntroPlayed(VoiceIntroEntry::initWithName(name));
    } else {
        messageManager_->cancelTunnel(contact);
    }
    messageManager_->checkLastInMessageContact();
    messageManager_->endAllContactMessages(contact, true);
    onContactListChangedNotify();
    doSendSSA({{"command", "remove_contact"}, {"name", name}, {"channel", channelKind}});
    if (channelKind) sendEvent(channelTracker("ch_del", name));
}

void TovikClient::doRemoveContacts(const std::vector<std::shared_ptr<Contact>>& contacts) {
    const auto list = getContactList();
    const auto connector = getLoginServerConnector();
    if (!list) return;
    bool removed = false;
    for (const auto& contact : contacts) {
        if (!contact || !list->remove(contact)) continue;
        removed = true;
        const std::string name = contact->name().value_or("");
        if (name.rfind("c##", 0) == 0) {
            TLOG_ERROR("[QC] doRemoveContacts: Trying to remove conversation! {}", name);
        } else {
            std::make_shared<NetworkContactUnsubscribe>(shared_from_this(), contact)->runAsync(nullptr);
            messageManager_->endAllContactMessages(contact, true);
        }
        onContactListChangedNotify();
        if (!isChannelKind(*contact)) continue;
        if (connector && connector->unsubscribeChannel(name))
            sendEvent(channelTracker("ch_del", name));
        else
            TLOG_ERROR("[QC] Can't unsubscribe channel: {}", name);
    }
    if (!removed) return;
    doSaveContactList();
    doSaveProfileList();
}

// --- Search and subscription ---

void TovikClient::doSearchContact(const std::string& text) {
    sendEvent(InfoEvent::initWithType(1, "status.searching_for_contacts"));
    std::vector<std::shared_ptr<Contact>> found;
    if (const auto connector = getLoginServerConnector())
        for (const auto& user : connector->findContacts(text)) found.push_back(user);
    sendEvent(SearchResultEvent::initWithContacts(std::move(found), true));
}

void TovikClient::doContactSubscribe(const std::shared_ptr<Contact>& contact) {
    if (std::dynamic_pointer_cast<User>(contact))
        std::make_shared<NetworkContactSubscribe>(shared_from_this(), contact)->runAsync(nullptr);
}

// --- Add a user ---

void TovikClient::doAddContact(const std::shared_ptr<User>& user, const std::string& inviteCode) {
    if (!user) return;
    if (ssApiSupported()) {
        doAddContactSSA(user, inviteCode);
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    const std::string name = user->name().value_or("");
    const auto request = std::make_shared<DuplicateResendContactRequest>(name);
    if (list->add(user)) {
        list->removeIgnore(name);
        duplicateManager_->isDuplicateResendContactRequest(request);
        sendEvent(Event::initWithType(EVENT_CONTACT_ADDED, std::shared_ptr<Contact>(user)));
        onContactListChangedNotify();
        invalidateContactList();
        doSaveContactList();
        std::make_shared<NetworkContactSubscribe>(shared_from_this(), user)->runAsync(nullptr);
        doGetProfileMetaData({name}, {});
        return;
    }
    if (duplicateManager_->isDuplicateResendContactRequest(request)) {
        TLOG_INFO("[QC] Ignore duplicate Resend Contact Request");
        return;
    }
    list->removeIgnore(name);
    std::make_shared<NetworkContactSubscribe>(shared_from_this(), list->getUser(name))->runAsync(nullptr);
}

void TovikClient::doAddContactSSA(const std::shared_ptr<User>& user, const std::string& inviteCode) {
    const std::string name = user->name().value_or("");
    TLOG_ERROR("[QC] doAddContactSSA: addUser {}", name);
    const auto list = getContactList();
    if (name.empty() || !list) return;
    const bool duplicate =
        duplicateManager_->isDuplicateResendContactRequest(std::make_shared<DuplicateResendContactRequest>(name));
    std::shared_ptr<Contact> carrier = user;
    if (list->add(user)) {
        sendEvent(Event::initWithType(EVENT_CONTACT_ADDED, carrier));
        onContactListChangedNotify();
        doGetProfileMetaData({name}, {});
    } else if (duplicate) {
        TLOG_INFO("[QC] Ignore duplicate Resend Contact Request");
        return;
    } else if (const auto listed = list->getUser(name)) {
        carrier = listed;
    }
    json edit = {{"command", "add_contact"}, {"name", name}};
    if (!inviteCode.empty()) edit["invite"] = inviteCode;
    carrier->setPendingCommand(PendingCommand::initWithCommand("add_contact"));
    doSendSSA(edit);
}

// --- Add a channel ---

void TovikClient::doAddChannel(const std::string& name) {
    if (name.empty()) {
        TLOG_ERROR("[QC] doAddChannel: Missing name");
        return;
    }
    if (ssApiSupported()) {
        doAddChannelSSA(name, std::nullopt);
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    const auto channel = Channel::initWithName(name);
    if (!list->add(channel)) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_DUPLICATE_CHANNEL));
        return;
    }
    const auto connector = getLoginServerConnector();
    if (!connector || !connector->subscribeChannel(name)) {
        list->remove(channel);
        TLOG_ERROR("[QC] doAddChannel: Failed to add channel {}", name);
        return;
    }
    sendEvent(Event::initWithType(EVENT_CHANNEL_ADDED));
    onContactListChangedNotify();
    doGetProfileMetaData({}, {name});
    sendEvent(channelTracker("ch_add", name));
    checkVoiceIntroState(name);
    doConnectChannel(name);
    doSaveContactList();
}

void TovikClient::doAddChannelSSA(const std::string& name, const std::optional<std::string>& passwordOnlyHash) {
    if (name.empty()) {
        TLOG_ERROR("[QC] doAddChannelSSA missing channel name");
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    const auto channel = Channel::initWithName(name);
    json edit = {{"command", "add_contact"}, {"name", name}, {"channel", true}};
    if (passwordOnlyHash) {
        storePasswordHashes(*channel, *passwordOnlyHash);
        edit["passhash"] = *passwordOnlyHash;
    }
    channel->setPendingCommand(PendingCommand::initWithCommand("add_contact"));
    auto request = std::make_shared<NetworkSmartSupernodeApi>(shared_from_this(), edit);
    if (!list->add(channel)) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_DUPLICATE_CHANNEL));
        return;
    }
    std::weak_ptr<NetworkSmartSupernodeApi> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest, edit, name] {
        const auto hub = weakHub.lock();
        const auto finished = weakRequest.lock();
        if (!hub || !finished) return;
        if (!finished->success()) {
            const std::string error = finished->errorString();
            hub->runOnClientQueue([hub, error, edit] { hub->onSmartSupernodeApiFailed("add_contact", error, edit); });
            return;
        }
        hub->sendEvent(Event::initWithType(EVENT_CHANNEL_ADDED));
        hub->onContactListChangedNotify();
        hub->doGetProfileMetaData({}, {name});
        hub->sendEvent(channelTracker("ch_add", name));
        hub->checkVoiceIntroState(name);
        hub->doSaveContactListSSA();
    });
}

void TovikClient::doAddChannelWithPasswordHash(const std::string& name, const std::string& passwordOnlyHash) {
    if (ssApiSupported()) {
        doAddChannelSSA(name, passwordOnlyHash);
        return;
    }
    doAddChannel(name);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(name) : nullptr;
    if (!channel) {
        TLOG_ERROR("[QC] doAddChannelWithPasswordHash: Channel doesn't exist yet {}", name);
        return;
    }
    TLOG_ERROR("[QC] doAddChannelWithPasswordHash: channel {}", channel->displayName());
    storePasswordHashes(*channel, passwordOnlyHash);
    doGetProfileMetaData({}, {name});
    onContactListChangedNotify();
    doSaveContactList();
    checkVoiceIntroState(name);
    doConnectChannel(name);
}

// --- Decline, block, unblock ---

void TovikClient::doDeclineContact(const std::string& username, bool block) {
    if (ssApiSupported()) {
        doDeclineContactSSA(username, block);
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    if (block) {
        list->addIgnore(username);
        if (const auto user = list->getUser(username)) removeContact(user, false);
        std::make_shared<NetworkContactsBlock>(shared_from_this(), username)->runAsync(nullptr);
    }
    invalidateContactList();
    doSaveContactList();
    std::make_shared<NetworkContactsDecline>(shared_from_this(), username)->runAsync(nullptr);
}

void TovikClient::doDeclineContactSSA(const std::string& username, bool block) {
    const auto list = getContactList();
    if (username.empty() || !list) return;
    const char* command = block ? "block_contact" : "decline_contact";
    if (block) {
        list->addIgnore(username);
        doSaveContactListSSA();
    }
    if (const auto user = list->getUser(username)) user->setPendingCommand(PendingCommand::initWithCommand(command));
    doSendSSA({{"command", command}, {"name", username}});
}

void TovikClient::doDeclineContacts(const std::vector<std::string>& usernames, bool block) {
    if (ssApiSupported()) {
        doDeclineContactsSSA(usernames, block);
        return;
    }
    const auto list = getContactList();
    if (usernames.empty() || !list) return;
    list->addIgnores(usernames);
    std::vector<std::shared_ptr<Contact>> listed;
    for (const auto& name : usernames)
        if (const auto user = list->getUser(name)) listed.push_back(user);
    if (!listed.empty()) doRemoveContacts(listed);
    invalidateContactList();
    doSaveContactList();
    doSaveProfileList();
    const auto names = std::make_shared<NetworkContactsSubscribe::Names>();
    names->setVector(usernames);
    if (block) std::make_shared<NetworkContactsBlock>(shared_from_this(), names)->runAsync(nullptr);
    std::make_shared<NetworkContactsDecline>(shared_from_this(), names)->runAsync(nullptr);
}

void TovikClient::doDeclineContactsSSA(const std::vector<std::string>& usernames, bool block) {
    const auto list = getContactList();
    if (usernames.empty() || !list) return;
    if (block) {
        list->addIgnores(usernames);
        doSaveContactListSSA();
    }
    doSendSSA({{"command", block ? "block_contact" : "decline_contact"}, {"name", usernames}});
}

void TovikClient::doUnblockContactsSSA(const std::vector<std::string>& usernames) {
    const auto list = getContactList();
    if (usernames.empty() || !list) return;
    list->removeIgnores(usernames);
    doSaveContactListSSA();
    doSaveProfileList();
    doSendSSA({{"command", "unblock_contact"}, {"name", usernames}});
}

}  // namespace tovik
