// Contact-list edits on two roads: on the classic one the local list is marked
// unsynchronised and saved whole through the login server; on the supernode one
// the local list changes first and one edit command goes to the supernode, whose
// signed echo confirms it and whose failure undoes it.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/CommandLogText.h"
#include "requests/NetworkSmartSupernodeApi.h"

#include <algorithm>

namespace tovik {

namespace {

using nlohmann::json;

constexpr const char* kBlockedChannelsList = "blocked_channels_list";
constexpr const char* kOutgoingChannelInviteList = "outgoing_channel_invite_list";
constexpr const char* kOutgoingContactInviteList = "outgoing_contact_invite_list";
constexpr const char* kIncomingContactInviteList = "incoming_contact_invite_list";
constexpr const char* kIncomingChannelInviteList = "invite_list";

// The direction of the edit is the key that carries the items, not a value. For example,
// editList("invite_list", false, items) gives
// {"command":"edit_list","name":"invite_list","rem":[...]}, and with true the last key is "add".
json editList(const char* list, bool add, json items) {
    return {{"command", "edit_list"}, {"name", list}, {add ? "add" : "rem", std::move(items)}};
}

// Changes one property of one listed contact. Renaming bob gives
// {"command":"edit_buddy_list","name":"bob","item":"user","value":{"full_name":"Bob B"}}, and for
// a channel the item is "channel".
json editBuddyList(const std::string& name, const char* item, json value) {
    return {{"command", "edit_buddy_list"}, {"name", name}, {"item", item}, {"value", std::move(value)}};
}

// The edit travels as a shared json object, because the rows of addListEditCommandRows read it
// back with asObject<json>(). The two types have to stay the same.
std::shared_ptr<Command> editCommand(int id, json edit) {
    return std::make_shared<Command>(id, CommandValue(std::make_shared<json>(std::move(edit))));
}

}  // namespace

void addListEditCommandRows(CommandDispatchTable& table) {
    // The three ids share one worker, as the edit itself says what is to be done. A command whose
    // data holds no json object pointer is passed over without a request.
    for (int id : {InternalCommandId::SAVE_ROOT_LIST, InternalCommandId::MUTE_USER, InternalCommandId::UN_MUTE_USER}) {
        table.add(id, [](TovikClient& hub, const CommandValue& data) {
            if (const auto edit = data.asObject<json>()) hub.doSendSSA(*edit);
        });
    }
}

// List and contact edits go out under the one SAVE_ROOT_LIST id, and just the mute edits use ids
// of their own. The request is not made here but when the queued command is run, so callers must
// have finished their local change before this.
void TovikClient::queueEdit(nlohmann::json edit) { queueCommand(editCommand(InternalCommandId::SAVE_ROOT_LIST, std::move(edit))); }

void TovikClient::doSendSSA(const nlohmann::json& edit) {
    // Besides refusing a useless request, this protects the callback below, since value() throws
    // on JSON that is not an object.
    if (!edit.is_object()) return;
    auto request = std::make_shared<NetworkSmartSupernodeApi>(shared_from_this(), edit);
    std::weak_ptr<NetworkSmartSupernodeApi> weakRequest = request;
    // The callback holds hub and request weakly. A strong pointer to the request inside its own
    // callback could keep it alive for good, and the hub may be gone when the answer comes. The
    // edit is copied, because the caller's reference does not last that long.
    request->runAsync([weakHub = weak_from_this(), weakRequest, edit] {
        const auto hub = weakHub.lock();
        const auto finished = weakRequest.lock();
        // Success needs no work here. Only a failure goes on to the undo, which gets the whole
        // edit so that it can tell which entries to put back.
        if (!hub || !finished || finished->success()) return;
        const std::string command = edit.value("command", "");
        const std::string error = finished->errorString();
        // The undo changes the list in several steps: serialised with the other
        // client-queue work rather than racing the command thread.
        hub->runOnClientQueue([hub, command, error, edit] { hub->onSmartSupernodeApiFailed(command, error, edit); });
    });
}

// --- Builders ---

nlohmann::json TovikClient::outgoingChannelListToJson(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations) {
    // Starting from json::array() makes an empty input give [] and not null. Null entries are
    // skipped, and an invitation without a password still carries "passwordhash" as an empty
    // string, so the key is there in each item.
    auto items = json::array();
    for (const auto& invitation : invitations) {
        if (!invitation) continue;
        items.push_back({{"channelname", invitation->channelName()},
                         {"passwordhash", invitation->passwordHash().value_or("")},
                         {"userinvited", invitation->userInvited()}});
    }
    return items;
}

nlohmann::json TovikClient::outgoingContactInviteListToJson(
    const std::vector<std::shared_ptr<ContactInvitation>>& invitations) {
    auto items = json::array();
    for (const auto& invitation : invitations) {
        // An invitation is known by its code here, so one without a code is left out. The result
        // can be shorter than the input, down to an empty array.
        if (!invitation || invitation->inviteCode().empty()) continue;
        items.push_back({{"code", invitation->inviteCode()},
                         {"timestamp", static_cast<int64_t>(invitation->timeStamp())},
                         {"remaining", invitation->remaining()}});
    }
    return items;
}

nlohmann::json TovikClient::incomingContactInvitesToJson(
    const std::vector<std::shared_ptr<ContactInvitation>>& invitations) {
    auto items = json::array();
    for (const auto& invitation : invitations) {
        // The sender's name is needed as well as the code. This check is also what makes the
        // dereference of username() below valid.
        if (!invitation || invitation->inviteCode().empty() || invitation->username().value_or("").empty()) continue;
        items.push_back({{"code", invitation->inviteCode()},
                         {"username", *invitation->username()},
                         {"timestamp", static_cast<int64_t>(invitation->timeStamp())}});
    }
    return items;
}

nlohmann::json TovikClient::incomingChannelInvitesToJson(
    const std::vector<std::shared_ptr<ChannelInvitation>>& invitations) {
    auto items = json::array();
    for (const auto& invitation : invitations) {
        if (!invitation) continue;
        // This builder changes its input: an invitation without a time is stamped with the current
        // one, in the object itself. Sending the same object again, for instance to remove it,
        // then carries the same "ts" as the first time.
        if (invitation->timeStamp() == 0) invitation->setTimeStamp(kit::Clock::now());
        items.push_back({{"channelname", invitation->channelName()},
                         {"invitedby", invitation->invitedBy()},
                         {"passwordhash", invitation->passwordHash().value_or("")},
                         {"ts", invitation->timeStamp()}});
    }
    return items;
}

// All names travel in one edit. Blocking "a" and "b" sends "add":[{"name":"a"},{"name":"b"}] and
// unblocking them sends the same items under "rem". An empty vector still queues an edit, with an
// empty array.
void TovikClient::ssapiBlockedChannel(const std::vector<std::string>& names, bool isBlock) {
    auto items = json::array();
    for (const auto& name : names) items.push_back({{"name", name}});
    queueEdit(editList(kBlockedChannelsList, isBlock, std::move(items)));
}

void TovikClient::ssapiOutgoingChannelInvite(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations,
                                             bool isAdd) {
    queueEdit(editList(kOutgoingChannelInviteList, isAdd, outgoingChannelListToJson(invitations)));
}

void TovikClient::ssapiOutgoingContactInvite(const std::vector<std::shared_ptr<ContactInvitation>>& invitations,
                                             bool isAdd) {
    queueEdit(editList(kOutgoingContactInviteList, isAdd, outgoingContactInviteListToJson(invitations)));
}

void TovikClient::ssapiIncomingContactInvite(const std::vector<std::shared_ptr<ContactInvitation>>& invitations,
                                             bool isAdd) {
    queueEdit(editList(kIncomingContactInviteList, isAdd, incomingContactInvitesToJson(invitations)));
}

void TovikClient::ssapiIncomingChannelInvite(const std::vector<std::shared_ptr<ChannelInvitation>>& invitations,
                                             bool isAdd) {
    queueEdit(editList(kIncomingChannelInviteList, isAdd, incomingChannelInvitesToJson(invitations)));
}

// --- The edits ---

void TovikClient::blockChannel(const std::string& name) {
    if (name.empty()) {
        TLOG_ERROR("[QC] blockChannel: Invalid input");
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    list->addBlockedChannel(name);
    // The lookup has to come before the removal, because the classic branch at the end still asks
    // whether the channel was a listed one. A name that is neither listed nor trending is simply
    // put on the blocked list.
    const auto channel = list->getContact(name, ContactTypeChannel);
    if (channel) {
        removeContact(channel, false);
    } else if (const auto trending = list->getTrendingChannel(name)) {
        list->removeTrendingChannel(trending);
        sendEvent(Event::initWithType(EVENT_TRENDING_CHANNEL_LIST));
    }
    // On the supernode road the block is an edit of its own and is sent whether or not the channel
    // was listed.
    if (ssApiSupported()) {
        ssapiBlockedChannel({name}, true);
    } else if (!channel) {
        // A listed channel is saved by its removal.
        invalidateContactList();
        saveContactList();
    }
}

void TovikClient::unblockChannels(const std::optional<std::vector<std::string>>& names) {
    // Only an absent list counts as invalid input. An empty one passes and removes nothing.
    if (!names) {
        TLOG_ERROR("[QC] unblockChannels invalid input");
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    for (const auto& name : *names) list->removeBlockedChannel(name);
    if (ssApiSupported())
        ssapiBlockedChannel(*names, false);
    else
        saveContactList();
}

void TovikClient::unblockContacts(const std::vector<std::string>& names) {
    if (names.empty()) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_NOTHING_TO_UNBLOCK));
        return;
    }
    // On this road neither the local ignore list nor the unblocked event is touched here. Both are
    // left to whatever handles the UNBLOCK_USERS command, while the classic road does them at
    // once.
    if (ssApiSupported()) {
        CommandValue::List users(names.begin(), names.end());
        queueCommand(std::make_shared<Command>(InternalCommandId::UNBLOCK_USERS,
                                               CommandValue::Dictionary{{"users", std::move(users)}}));
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    list->removeIgnores(names);
    saveContactList();
    sendEvent(Event::initWithType(EVENT_USERS_UNBLOCKED));
}

void TovikClient::addOutgoingContactInvite(const std::shared_ptr<ContactInvitation>& invitation) {
    const auto list = getContactList();
    if (!invitation || !list) {
        TLOG_ERROR("[QC] addOutgoingContactInvite invalid input");
        return;
    }
    // The local list changes before the edit is queued, so the invitation shows without waiting
    // for the network.
    list->addOutgoingContactInvite(invitation);
    if (ssApiSupported())
        ssapiOutgoingContactInvite({invitation}, true);
    else
        saveContactList();
}

void TovikClient::addOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    const auto list = getContactList();
    if (!invitation || !list) return;
    list->addOutgoingChannelInvite(invitation);
    if (ssApiSupported())
        ssapiOutgoingChannelInvite({invitation}, true);
    else
        saveContactList();
}

void TovikClient::removeOutgoingChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    const auto list = getContactList();
    if (!invitation || !list) return;
    // The list keys its outgoing invitations by the user they invite.
    list->removeOutgoingChannelInvite(invitation->userInvited());
    // The removal sends the whole invitation under "rem", although the local list needs just the
    // invited user's name.
    if (ssApiSupported())
        ssapiOutgoingChannelInvite({invitation}, false);
    else
        saveContactList();
}

// Turns an invitation code into a contact and an incoming invitation. It returns false, with
// nothing changed in the list, when the code gets no answer, when the answer names no sender, or
// when there is no contact list.
bool TovikClient::addIncomingContactInvite(const std::string& code) {
    const auto answer = getInvitationsByCode(code);
    // The code is left out of the line, as every secret.
    TLOG_INFO("[QC] handleInvitationCode {}", answer ? commandLogText(*answer) : std::string("(none)"));
    const auto from = answer ? JsonHelper::stringForKey(*answer, "from") : std::nullopt;
    const auto list = getContactList();
    if (!from || from->empty() || !list) return false;
    addContact(*from, false, code, false);
    // The time is taken since the reference date, whereas incomingChannelInvitesToJson stamps with
    // kit::Clock::now(). The two kinds of invitation should not have their times compared or
    // mixed.
    auto invitation = ContactInvitation::initWithCode(code, kit::Clock::nowSinceReferenceDate(), *from);
    list->addIncomingContactInvite(invitation);
    if (ssApiSupported()) {
        // The new contact and invitation go into the local store by this save, and the supernode
        // learns of the invitation by the edit after it. The classic save does both with the whole
        // list.
        saveContactListSSA();
        ssapiIncomingContactInvite({invitation}, true);
    } else {
        saveContactList();
    }
    return true;
}

// True means that the name was changed locally and the saving was started, not that a server has
// accepted it. An unknown user, or a name equal to the one already displayed, gives false and
// sends nothing.
bool TovikClient::renameContact(const std::string& username, const std::string& fullName) {
    const auto list = getContactList();
    const auto user = list ? list->getUser(username) : nullptr;
    if (!user || user->displayName() == fullName) return false;
    if (ssApiSupported()) {
        // The old full name must be recorded before the new one is set, or there would be nothing
        // to go back to. Renaming "Bob" to "Robert" keeps "Bob" in the pending command until the
        // edit is settled.
        user->setPendingCommand(PendingCommand::initWithCommandAndFullName("rename_contact", user->fullName()));
        user->setFullName(fullName);
        // The worker is called directly, not through the queue, so the store is written before the
        // screens are told and the edit is queued.
        doSaveContactListSSA();
        onContactChangedNotify(user, true);
        queueEdit(editBuddyList(username, "user", {{"full_name", fullName}}));
    } else {
        user->setFullName(fullName);
        onContactChangedNotify(user, true);
        invalidateContactList();
        saveContactList();
    }
    return true;
}

void TovikClient::allowImages(bool allow, const std::string& channelName) {
    if (channelName.empty()) {
        TLOG_ERROR("[QC] allowImages invalid data");
        return;
    }
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    if (!channel) return;
    // Read before the setter runs, as the pending command needs the former value. Switching images
    // from on to off records true there, while the edit carries false.
    const bool before = channel->allowImages();
    channel->setAllowImages(allow);
    if (ssApiSupported()) {
        channel->setPendingCommand(PendingCommand::initWithCommandImageSupport("images", before));
        queueEdit(editBuddyList(channelName, "channel", {{"images", allow}}));
    } else {
        // The classic road only marks the list here. The setting goes out with the next whole
        // save.
        invalidateContactList();
    }
}

void TovikClient::setChannelPassword(const std::string& channelName, const std::string& passwordOnlyHash) {
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    if (!channel) return;
    // The hash is set on the channel before the roads part, because saveChannelPassword records
    // and sends a hash but does not set it on the channel.
    channel->setPasswordOnlyHash(passwordOnlyHash);
    if (ssApiSupported())
        saveChannelPassword(channelName, passwordOnlyHash);
    else
        saveContactList();
}

// Sends a hash for a listed channel to the supernode. It does not ask which road is in use, so the
// caller has to, as setChannelPassword does.
void TovikClient::saveChannelPassword(const std::string& channelName, const std::string& passwordOnlyHash) {
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    if (!channel) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_NOTHING_TO_UNBLOCK));
        return;
    }
    channel->setPendingCommand(PendingCommand::initWithCommandPasswordOnlyHash("passwordOnlyHash", passwordOnlyHash));
    queueEdit(editBuddyList(channelName, "channel", {{"passwordOnlyHash", passwordOnlyHash}}));
}

// Muting has no classic branch: the edit is queued without asking ssApiSupported(), after the
// local list has changed. For bob it is {"command":"edit_muted_list","mute":["bob"]}, where
// json::array keeps the single name a list.
void TovikClient::addMutedUser(const std::string& name) {
    const auto list = getContactList();
    if (name.empty() || !list) return;
    list->addMuted(name);
    queueCommand(editCommand(InternalCommandId::MUTE_USER, {{"command", "edit_muted_list"}, {"mute", json::array({name})}}));
}

// Mirrors addMutedUser, with the name under "unmute" and a command id of its own.
void TovikClient::removeMutedUser(const std::string& name) {
    const auto list = getContactList();
    if (name.empty() || !list) return;
    list->removeMuted(name);
    queueCommand(editCommand(InternalCommandId::UN_MUTE_USER, {{"command", "edit_muted_list"}, {"unmute", json::array({name})}}));
}

}  // namespace tovik
