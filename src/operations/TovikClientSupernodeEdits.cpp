// The supernode's side of the list edits: the rollback of an edit that failed,
// and the signed edit commands it sends to every client of the account, which
// confirm this client's edits and carry those of the account's other clients.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/VoiceIntroEntry.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/CommandLogText.h"
#include "wire/ProtocolParser.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {

namespace {

using nlohmann::json;

// The member, or nullptr when the key is absent.
const json* member(const json& dictionary, const char* key) {
    // The result points into the dictionary itself, so it is valid only while that JSON value
    // lives and is not changed. A key holding null still yields a pointer, which is why callers
    // also check the type.
    if (!dictionary.is_object()) return nullptr;
    const auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &*it;
}

// An absent text comes back as an empty string, so callers can treat missing and empty names in
// one test.
std::string textOf(const json& dictionary, const char* key) {
    return JsonHelper::stringForKey(dictionary, key).value_or("");
}

// The number under the key, or the default when it is absent or of another type.
int64_t integerOr(const json& dictionary, const char* key, int64_t defaultValue) {
    // Any JSON number is accepted. With a default of 0, {"clts": 12} gives 12, while {"clts":
    // "12"} and {} give 0.
    const json* value = member(dictionary, key);
    return value && value->is_number() ? JsonHelper::integerValue(*value) : defaultValue;
}

// The time stamp that comes with an edit. 0 doubles as "none sent", so handlers that test for a
// positive value leave the list's own stamp alone when the key is missing.
int64_t clts(const json& dictionary) { return integerOr(dictionary, "clts", 0); }

// Elements that are not strings are dropped without a log line; order and duplicates are kept.
// ["a", 5, "b"] gives "a" and "b".
std::vector<std::string> texts(const json& array) {
    std::vector<std::string> names;
    for (const auto& element : array)
        if (element.is_string()) names.push_back(element.get<std::string>());
    return names;
}

// A stand-alone contact that carries just a name and a kind. It serves as the search key for the
// pending-delete list when the contact is no longer in the contact list and there is no object at
// hand.
std::shared_ptr<Contact> probeContact(const std::string& name, bool channel) {
    if (channel) return Channel::initWithName(name);
    return User::initWithName(name);
}

}  // namespace

// Ties each command name to the member function that handles it. Supporting another edit command
// takes one more row here, with a handler of the same signature.
void addSupernodeEditRows(IncomingCommandTable& table) {
    using Handler = void (TovikClient::*)(const std::shared_ptr<TovikConnection>&,
                                          const std::shared_ptr<ProtocolParser>&, const nlohmann::json&);
    const std::pair<const char*, Handler> rows[] = {
        {"add_contact", &TovikClient::onAddContactSSA},
        {"remove_contact", &TovikClient::onRemoveContactSSA},
        {"block_contact", &TovikClient::onBlockContactSSA},
        {"unblock_contact", &TovikClient::onUnBlockContactSSA},
        {"rename_contact", &TovikClient::onRenameContactSSA},
        {"edit_buddy_list", &TovikClient::onEditBuddyListSSA},
        {"edit_muted_list", &TovikClient::onEditMutedListSSA},
        {"edit_list", &TovikClient::onEditListSSA},
        {"rollback", &TovikClient::onRollbackSSA},
    };
    for (const auto& row : rows) {
        // Copied out of the row because the lambda stays in the table after this function returns,
        // when the local array is gone. The lambda captures the member pointer by value.
        const auto handler = row.second;
        table.add(row.first, [handler](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                     const std::shared_ptr<ProtocolParser>& parser,
                                     const nlohmann::json& json) { (hub.*handler)(connection, parser, json); });
    }
}

// The store comes first, so whoever reacts to the notification does so after the save has been
// called for.
void TovikClient::saveLocallyAndNotify() {
    doSaveContactListSSA();
    onContactListChangedNotify(false);
}

// The stamp is set before the save so that the stored list carries it together with the edit it
// belongs to.
void TovikClient::applyTimeStamp(int64_t timeStamp) {
    if (const auto list = getContactList()) list->setTimeStamp(static_cast<double>(timeStamp));
    saveLocallyAndNotify();
}

// --- Rollback ---

void TovikClient::rollbackSSA(const std::string& commandName, const nlohmann::json& data) {
    // Held until the function returns. onAddContactSSA takes the same mutex for its lookup and
    // insert, so an incoming add cannot slip in between the steps of an undo.
    std::lock_guard lock(syncContactList_);
    const auto list = getContactList();
    if (!list) return;
    // The comparisons below are against lower-case literals, so the command is folded once here.
    const std::string command = text::foldCase(commandName);
    const bool isChannel = JsonHelper::boolForKey(data, "channel", false);
    // The name comes in two forms: a string for an edit of one contact, or an array for a block or
    // unblock of several. An empty string matches neither form and ends in the error log at the
    // bottom.
    const auto* name = member(data, "name");
    if (name && name->is_string() && !name->get<std::string>().empty()) {
        const std::string single = name->get<std::string>();
        const auto contact = list->getContact(single, isChannel ? ContactTypeChannel : ContactTypeUser);
        if (command == "add_contact") {
            // A contact that is no longer listed leaves nothing to undo, so neither the store nor
            // the listeners are bothered.
            if (!contact) return;
            contact->setPendingCommand(nullptr);
            list->remove(contact);
            saveLocallyAndNotify();
        } else if (command == "remove_contact") {
            // Still listed means there is nothing to put back: clearing the pending mark is
            // enough, and the list needs no save.
            if (contact) {
                contact->setPendingCommand(nullptr);
                return;
            }
            // A contact removed by the user waits in the pending-delete list until the supernode
            // answers. The probe only finds it by name; what goes back into the list is the
            // contact this call returns, not the probe.
            const auto removed = list->removePendingDelete(probeContact(single, isChannel));
            if (!removed) {
                TLOG_ERROR("[QC] RollbackSSA - Remove contact - missing from pending deleteList");
                return;
            }
            removed->setPendingCommand(nullptr);
            list->add(removed);
            saveLocallyAndNotify();
        } else if (command == "decline_contact") {
            TLOG_ERROR("[QC] RollbackSSA decline contact - Do Nothing");
        } else if (command == "block_contact" || command == "unblock_contact") {
            // The undo is the opposite edit: a failed block takes the name off the ignore list, a
            // failed unblock puts it back on.
            if (contact) {
                contact->setPendingCommand(nullptr);
                if (command == "block_contact")
                    list->removeIgnore(single);
                else
                    list->addIgnore(single);
            }
            saveLocallyAndNotify();
        } else if (command == "rename_contact") {
            // The original name lives in the pending command, so it must be fetched and restored
            // before the mark is cleared. Without a pending command there is no original, and the
            // full name stays as it is.
            const auto pending = contact ? contact->pendingCommand() : nullptr;
            if (pending) contact->setFullName(pending->fullNameOriginal);
            if (contact) contact->setPendingCommand(nullptr);
            doSaveContactListSSA();
            onContactChangedNotify(contact, false);
        } else if (command == "channel_connect") {
            TLOG_ERROR("[QC] RollbackSSA channel {} connect - Do Nothing", single);
        } else if (command == "channel_disconnect") {
            TLOG_ERROR("[QC] RollbackSSA channel {} disconnect - Do Nothing", single);
        } else if (command == "edit_buddy_list") {
            TLOG_ERROR("[QC] RollbackSSA  edit_buddy_list {}", commandLogText(data));
            // Runs with the list lock already held, and after the check that there is a list.
            rollbackBuddyListEdit(textOf(data, "item"), single);
        }
        // A single name is finished here whatever the command was, so an unknown command with a
        // valid name ends without reaching the error log below.
        return;
    }
    // Arrays are accepted just for these commands. The names go to the ignore list in one call,
    // and no contact's pending mark is touched.
    if (name && name->is_array() && (command == "block_contact" || command == "unblock_contact" ||
                                     command == "decline_contact")) {
        if (command == "decline_contact") {
            TLOG_ERROR("[QC] RollbackSSA decline contact - Do Nothing");
            return;
        }
        if (command == "block_contact")
            list->removeIgnores(texts(*name));
        else
            list->addIgnores(texts(*name));
        saveLocallyAndNotify();
        return;
    }
    // Reached when there is no usable name, or an array came with a command that does not take
    // one. Nothing has been changed at this point.
    if (command == "edit_buddy_list")
        TLOG_ERROR("[QC] RollbackSSA  edit_buddy_list {}", commandLogText(data));
    else
        TLOG_ERROR("[QC] RollbackSSA invalid data - cmdData: {}", commandLogText(data));
}

// Restores the values an edit_buddy_list command had changed on one user or channel. The caller,
// rollbackSSA, has already made sure of the list, so it is used here without a check.
void TovikClient::rollbackBuddyListEdit(const std::string& item, const std::string& name) {
    const auto list = getContactList();
    std::shared_ptr<Contact> contact;
    if (item == "user") {
        const auto user = list->getUser(name);
        if (user) user->rollback();
        contact = user;
    } else if (item == "channel") {
        // The pending command tells which kind of edit is being undone, so it has to be read while
        // it is still attached to the channel.
        const auto channel = list->getChannel(name);
        const auto pending = channel ? channel->pendingCommand() : nullptr;
        // The channel's own rollback puts the kept value back as its picture
        // support; the edit changed whether pictures are allowed.
        if (pending && pending->command == "images")
            channel->setAllowImages(pending->imageSupportOriginal);
        else if (channel)
            channel->rollback();
        contact = channel;
    }
    // An item other than "user" or "channel", or a name that is not in the list, leaves this
    // empty; then there is nothing to store or announce.
    if (!contact) return;
    // Cleared only after the restore above, which takes the original value from the pending
    // command.
    contact->setPendingCommand(nullptr);
    // The edit was stored with the list: the restored value is stored too.
    doSaveContactListSSA();
    onContactChangedNotify(contact, false);
}

void TovikClient::onRollbackSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>& parser,
                                const nlohmann::json& json) {
    TLOG_INFO("[QC] onRollbackSSA from {}: {}", parser ? parser->username() : std::string(), commandLogText(json));
    // The failed command travels nested, for example {"data": {"command": "add_contact", "name":
    // "bob"}}; the inner object is what rollbackSSA gets.
    const auto* data = member(json, "data");
    if (!data || !data->is_object()) return;
    const std::string command = textOf(*data, "command");
    if (command.empty()) {
        TLOG_ERROR("[QC] onRollbackSSA missing command {}", commandLogText(json));
        return;
    }
    // A copy is needed because data points into the caller's JSON, which may be gone when the
    // queued task runs. The captured shared pointer likewise keeps the client alive until then.
    const nlohmann::json copy = *data;
    runOnClientQueue([self = shared_from_this(), command, copy] { self->rollbackSSA(command, copy); });
}

// --- Incoming edits ---

void TovikClient::onAddContactSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                  const nlohmann::json& json) {
    // If the contact is already listed, the command confirms this client's own add and clears the
    // pending mark. If it is not, the contact is created first, and both cases then go through the
    // same updates below.
    const std::string name = textOf(json, "name");
    if (name.empty()) {
        TLOG_ERROR("[QC] onAddContactSSA missing name! \n{}", commandLogText(json));
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    const bool isChannel = JsonHelper::boolForKey(json, "channel", false);
    std::shared_ptr<Contact> contact;
    {
        // Lookup and insert share one lock, so two threads cannot both miss the name and add it
        // twice. The lock ends with this block; the field updates after it run without it.
        std::lock_guard lock(syncContactList_);
        contact = isChannel ? std::shared_ptr<Contact>(list->getChannel(name)) : list->getUser(name);
        if (!contact) {
            TLOG_ERROR("[QC] onAddContactSSA contact {} not in our list!", name);
            if (isChannel) {
                contact = Channel::initWithName(name);
            } else {
                auto user = User::initWithName(name);
                // A user created here starts out as not authorized. The awaiting_auth key, handled
                // below, can lift that in the same call.
                user->setAuthorized(false);
                contact = user;
            }
            list->add(contact);
        }
    }
    if (const auto user = std::dynamic_pointer_cast<User>(contact)) {
        // The flag is the reverse of what is stored: awaiting_auth false makes the user
        // authorized, true makes it not. Without the key the present state stays, so a plain
        // confirmation does not alter it.
        if (member(json, "awaiting_auth"))
            user->setAuthorized(!JsonHelper::boolForKey(json, "awaiting_auth", true));
        user->setPendingCommand(nullptr);
        // An added user must not stay ignored, so the name also leaves the ignore list.
        list->removeIgnore(name);
    } else if (const auto channel = std::dynamic_pointer_cast<Channel>(contact)) {
        // The presence test keeps a known password hash when the command does not mention one; a
        // key that is present but empty does clear it.
        if (member(json, "passwordOnlyHash"))
            channel->setPasswordOnlyHash(JsonHelper::stringForKey(json, "passwordOnlyHash", "").value_or(""));
        channel->setPendingCommand(nullptr);
    }
    // Without a positive time stamp the changes above stay in memory: no event goes out and
    // nothing is saved from here. The stamp is set ahead of the save so that both are stored
    // together.
    if (clts(json) > 0) {
        list->setTimeStamp(static_cast<double>(clts(json)));
        sendEvent(Event::initWithType(EVENT_CONTACT_ADDED, contact));
        onContactListChangedNotify(false);
        doSaveContactListSSA();
    }
}

void TovikClient::onRemoveContactSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                     const nlohmann::json& json) {
    const std::string name = textOf(json, "name");
    if (name.empty()) {
        TLOG_ERROR("[QC] onRemoveContactSSA missing name!");
        return;
    }
    const auto list = getContactList();
    if (!list) return;
    const bool isChannel = JsonHelper::boolForKey(json, "channel", false);
    // Two cases follow. A contact still in the list was typically removed by another client of the
    // account and is taken out now; one that is missing was typically removed here already and
    // just awaits confirmation.
    const auto contact = list->getContact(name, isChannel ? ContactTypeChannel : ContactTypeUser);
    if (contact) {
        // Also taken off the pending-delete list, where a later rollback of a removal would look
        // for a contact to restore.
        list->removePendingDelete(contact);
        contact->setPendingCommand(nullptr);
        // The clean-up of voice state runs only if the list really gave the contact up. A channel
        // loses its record of a played voice intro, a user its tunnel; the message clean-up after
        // that applies to both.
        if (list->remove(contact)) {
            if (contact->cType() == ContactTypeChannel)
                Tovik::removeVoiceIntroPlayed(VoiceIntroEntry::initWithName(name));
            else
                messageManager_->cancelTunnel(contact);
            messageManager_->checkLastInMessageContact();
            messageManager_->endAllContactMessages(contact, true);
            onContactListChangedNotify(false);
        }
    } else {
        // The contact has already left the list, so dropping it from pending delete makes the
        // removal final: a rollback would no longer find it.
        list->removePendingDelete(probeContact(name, isChannel));
    }
    // Outside both branches, so the stamp is stored as well when the command merely confirmed a
    // removal.
    if (clts(json) > 0) applyTimeStamp(clts(json));
}

void TovikClient::onBlockContactSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                    const nlohmann::json& json) {
    confirmBlockEdit(json, "[QC] onBlockContactSSA missing name!");
}

void TovikClient::onUnBlockContactSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                      const nlohmann::json& json) {
    confirmBlockEdit(json, "[QC] onUnBlockContactSSA missing name!");
    sendEvent(Event::initWithType(EVENT_USERS_UNBLOCKED));
}

// Shared by the block and unblock commands. A single name clears that user's pending mark; an
// array is accepted too, but then just the time stamp is taken over and the list saved. Which
// error text to log is up to the caller.
void TovikClient::confirmBlockEdit(const nlohmann::json& json, const char* missingName) {
    const auto* name = member(json, "name");
    const auto list = getContactList();
    if (!list) return;
    if (name && name->is_string() && !name->get<std::string>().empty()) {
        if (const auto user = list->getUser(name->get<std::string>())) user->setPendingCommand(nullptr);
    }
    if (name && (name->is_string() || name->is_array())) {
        applyTimeStamp(clts(json));
        return;
    }
    TLOG_ERROR("{}", missingName);
}

void TovikClient::onRenameContactSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                     const nlohmann::json& json) {
    const std::string name = textOf(json, "name");
    if (name.empty()) {
        TLOG_ERROR("[QC] onRenameContactSSA missing name!");
        return;
    }
    const auto list = getContactList();
    const bool isChannel = JsonHelper::boolForKey(json, "channel", false);
    // A missing list gives an empty contact as well, so the one check below covers both and the
    // list can be used after it.
    const auto contact = list ? list->getContact(name, isChannel ? ContactTypeChannel : ContactTypeUser) : nullptr;
    if (!contact) {
        TLOG_ERROR("[QC] onRenameContactSSA contact {} not in our list!", name);
        return;
    }
    contact->setPendingCommand(nullptr);
    list->setTimeStamp(static_cast<double>(clts(json)));
    doSaveContactListSSA();
    onContactChangedNotify(contact, true);
}

void TovikClient::onEditBuddyListSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                     const nlohmann::json& json) {
    const auto list = getContactList();
    if (!list) return;
    const std::string item = textOf(json, "item");
    const std::string name = textOf(json, "name");
    // Optional: a command without a value object only confirms the edit by clearing the pending
    // mark, and changes no field.
    const auto value = JsonHelper::dictionaryForKey(json, "value");
    std::shared_ptr<Contact> contact;
    bool statusChange = false;
    if (item == "user" && !name.empty()) {
        if (const auto user = list->getUser(name)) {
            contact = user;
            user->setPendingCommand(nullptr);
            if (value) {
                if (const auto fullName = JsonHelper::stringForKey(*value, "full_name")) user->setFullName(fullName);
                const auto* awaiting = member(*value, "awaiting_auth");
                // Only a number counts here: 1 means awaiting and 0 not awaiting, while a JSON
                // true or false is not a number and is passed over.
                if (awaiting && awaiting->is_number()) {
                    user->setAwaitingAuthorization(JsonHelper::integerValue(*awaiting) != 0);
                    messageManager_->cancelTunnel(user);
                }
                // Tested outside the block above, so a user who was already awaiting authorization
                // also has the status reset when the command does not mention it.
                if (user->awaitingAuthorization()) {
                    // Compared before the reset, or the change would be lost. A status of 2 gives
                    // true and then becomes 0; a status that is 0 already gives false.
                    statusChange = user->status() != 0;
                    user->setStatus(0);
                }
            }
        }
    } else if (item == "channel" && !name.empty()) {
        if (const auto channel = list->getChannel(name)) {
            contact = channel;
            channel->setPendingCommand(nullptr);
            if (value) {
                // Hash and protection flag change together: an empty hash means the channel no
                // longer has a password, so the flag goes off with it.
                if (member(*value, "passwordOnlyHash")) {
                    const std::string hash = JsonHelper::stringForKey(*value, "passwordOnlyHash", "").value_or("");
                    channel->setPasswordOnlyHash(hash);
                    channel->setPasswordProtected(!hash.empty());
                }
                if (member(*value, "images"))
                    channel->setAllowImages(JsonHelper::boolForKey(*value, "images", channel->allowImages()));
                // The key's presence alone marks a status change, even if the value equals the
                // present one. A value that cannot be read as a boolean falls back to the present
                // setting.
                if (member(*value, "connected")) {
                    channel->setIsEnabled(JsonHelper::boolForKey(*value, "connected", channel->isEnabled()));
                    statusChange = true;
                }
            }
        }
    }
    // The stamp and the save do not depend on finding the contact, so an edit of an unlisted name
    // still moves the list's time forward. Only the notification needs a contact.
    if (clts(json) > 0) {
        list->setTimeStamp(static_cast<double>(clts(json)));
        saveContactListSSA();
        if (contact) onContactChangedNotify(contact, statusChange, statusChange);
    }
}

void TovikClient::onEditMutedListSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                     const nlohmann::json& json) {
    const auto list = getContactList();
    if (!list) return;
    // Either key may be absent. Mutes go first, so a name present in both arrays ends up unmuted.
    if (const auto mute = JsonHelper::arrayForKey(json, "mute")) list->addMutedUsers(texts(*mute));
    if (const auto unmute = JsonHelper::arrayForKey(json, "unmute")) list->removeMutedUsers(texts(*unmute));
    if (clts(json) > 0) applyTimeStamp(clts(json));
}

void TovikClient::onEditListSSA(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                const nlohmann::json& json) {
    const auto list = getContactList();
    if (!list) return;
    // The list name picks what is edited. Blocked channels are plain strings and are handled in
    // place; the invitation lists hold dictionaries and go to a member function chosen through
    // side.
    const std::string name = text::foldCase(textOf(json, "name"));
    const auto* add = member(json, "add");
    const auto* rem = member(json, "rem");
    using Side = void (TovikClient::*)(const nlohmann::json&, bool);
    // Stays null for the blocked channels and for an unknown name, which skips the calls further
    // down.
    Side side = nullptr;
    if (name == "blocked_channels_list") {
        // One loop serves both arrays, and comparing the pointer with add tells which one is being
        // walked. Additions come first, so a channel in both ends up not blocked.
        for (const auto* items : {add, rem}) {
            if (!items || !items->is_array()) continue;
            for (const auto& channel : texts(*items)) {
                if (items == add)
                    list->addBlockedChannel(channel);
                else
                    list->removeBlockedChannel(channel);
            }
        }
    } else if (name == "invite_list") {
        side = &TovikClient::addRemoveIncomingChannelInvites;
    } else if (name == "outgoing_channel_invite_list") {
        side = &TovikClient::addRemoveOutgoingChannelInvites;
    } else if (name == "incoming_contact_invite_list") {
        side = &TovikClient::addRemoveIncomingContactInvites;
    } else if (name == "outgoing_contact_invite_list") {
        side = &TovikClient::addRemoveOutgoingContactInvites;
    } else {
        TLOG_ERROR("[QC]onEditListSSA unknown list {}", commandLogText(json));
    }
    if (side) {
        // The flag tells the shared function which way to go: true adds the items, false removes
        // them. Additions are again applied before removals.
        if (add) (this->*side)(*add, true);
        if (rem) (this->*side)(*rem, false);
    }
    // Reached for an unknown list name too: the stamp is taken over although no entry changed.
    if (clts(json) >= 1) applyTimeStamp(clts(json));
}

// --- Invitation list edits ---

namespace {

// Calls apply with each item that is a dictionary; false when there is no item list.
bool eachItem(const nlohmann::json& items, const char* tag, const std::function<void(const nlohmann::json&)>& apply) {
    if (!items.is_array() || items.empty()) return false;
    // A bad entry is logged and skipped without stopping the rest. For [5, {"code": "x"}] index 0
    // is logged and index 1 is applied.
    for (size_t index = 0; index < items.size(); ++index) {
        if (!items[index].is_object()) {
            TLOG_ERROR("[QC]{} invalid data [{}] at index {}", tag, commandLogText(items[index]), index);
            continue;
        }
        apply(items[index]);
    }
    // True says there was a list to walk, not that an entry was usable; each callback logs its own
    // invalid items.
    return true;
}

// An invitation without a numeric ts is dated with the present time, so it does not look
// infinitely old.
double timeOf(const nlohmann::json& item) {
    const auto* ts = member(item, "ts");
    return ts && ts->is_number() ? JsonHelper::doubleValue(*ts) : kit::Clock::now();
}

}  // namespace

void TovikClient::addRemoveOutgoingContactInvites(const nlohmann::json& items, bool isAdd) {
    const auto list = getContactList();
    const char* tag = "addRemoveOutgoingContactInvites";
    // With no contact list the eachItem call is skipped, so the callback can use list without a
    // check. That case ends in the same error log as missing items.
    const bool any = list && eachItem(items, tag, [&](const nlohmann::json& item) {
        const std::string code = textOf(item, "code");
        if (code.empty()) {
            TLOG_ERROR("[QC]addRemoveOutgoingContactInvites invalid code {}", code);
            return;
        }
        // Removal needs nothing but the code, so it is done before the other fields are read.
        if (!isAdd) {
            list->removeOutgoingContactInvite(code);
            return;
        }
        // Missing fields have defaults: {"code": "x"} becomes an invitation with time 0 and 1
        // remaining use.
        auto invitation = ContactInvitation::initWithCode(code, static_cast<double>(integerOr(item, "timestamp", 0)));
        invitation->setRemaining(static_cast<int>(integerOr(item, "remaining", 1)));
        list->addOutgoingContactInvite(invitation);
    });
    if (!any) TLOG_ERROR("[QC]{} missing or invalid data {}", tag, commandLogText(items));
}

void TovikClient::addRemoveIncomingContactInvites(const nlohmann::json& items, bool isAdd) {
    const auto list = getContactList();
    const char* tag = "addRemoveIncomingContactInvites";
    const bool any = list && eachItem(items, tag, [&](const nlohmann::json& item) {
        const std::string code = textOf(item, "code");
        const std::string user = textOf(item, "username");
        if (code.empty() || user.empty()) {
            TLOG_ERROR("[QC]addRemoveIncomingContactInvites invalid code [{}] or invitedBy [{}]", "", user);
            return;
        }
        // Adding records both the code and the inviting user, while removal goes by the user name
        // alone. Even so, the check above demands a code for removals too.
        if (isAdd)
            list->addIncomingContactInvite(ContactInvitation::initWithCode(
                code, static_cast<double>(integerOr(item, "timestamp", 0)), user));
        else
            list->removeIncomingContactInviteByUsername(user);
    });
    if (!any) TLOG_ERROR("[QC]{} missing or invalid data {}", tag, commandLogText(items));
}

void TovikClient::addRemoveOutgoingChannelInvites(const nlohmann::json& items, bool isAdd) {
    const auto list = getContactList();
    const char* tag = "addRemoveOutgoingChannelInvite";
    const bool any = list && eachItem(items, tag, [&](const nlohmann::json& item) {
        const std::string channel = textOf(item, "channelname");
        const std::string invited = textOf(item, "userinvited");
        if (channel.empty() || invited.empty()) {
            TLOG_ERROR("[QC]addRemoveOutgoingChannelInvite invalid name [{}] or userInvited [{}]", channel, invited);
            return;
        }
        // An outgoing invitation carries the invited user and leaves the inviter empty. Removal
        // looks at the invited user only, not at the channel.
        if (isAdd)
            list->addOutgoingChannelInvite(ChannelInvitation::initWithChannel(
                channel, std::nullopt, JsonHelper::stringForKey(item, "passwordhash", "").value_or(""), invited,
                timeOf(item)));
        else
            list->removeOutgoingChannelInvite(invited);
    });
    if (!any) TLOG_ERROR("[QC]{} missing or invalid data {}", tag, commandLogText(items));
}

void TovikClient::addRemoveIncomingChannelInvites(const nlohmann::json& items, bool isAdd) {
    const auto list = getContactList();
    const char* tag = "addRemoveIncomingChannelInvite";
    const bool any = list && eachItem(items, tag, [&](const nlohmann::json& item) {
        const std::string channel = textOf(item, "channelname");
        const std::string invitedBy = textOf(item, "invitedby");
        if (channel.empty() || invitedBy.empty()) {
            TLOG_ERROR("[QC]addRemoveIncomingChannelInvite invalid name [{}] or invitedBy [{}]", channel, invitedBy);
            return;
        }
        // The mirror of the outgoing case: the inviter is filled in and the invited user left
        // empty. It is built for both directions because the list's removal takes an invitation
        // rather than a name.
        auto invitation = ChannelInvitation::initWithChannel(
            channel, invitedBy, JsonHelper::stringForKey(item, "passwordhash", "").value_or(""), std::nullopt,
            timeOf(item));
        if (isAdd)
            list->addIncomingChannelInvite(invitation);
        else
            list->removeIncomingChannelInvite(invitation);
    });
    if (!any) TLOG_ERROR("[QC]{} missing or invalid data", tag);
}

}  // namespace tovik
