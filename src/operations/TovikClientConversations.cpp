// Group conversations: create, add users, rename and leave through the current
// supernode; invitations and updates that arrive; the saved list and the recents.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "hub/Alerter.h"
#include "hub/IncomingCommandTable.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/NetworkConversationCommand.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"

#include <algorithm>

namespace tovik {

namespace {

using nlohmann::json;
using P = TovikProtocol;

// Seconds after a sent leave command during which the same conversation is not asked to be left
// again.
constexpr double kLeaveGuardSeconds = 10;

// An empty vector becomes an empty JSON array, not null, so the "users" field of a command is an
// array in every case.
json namesOf(const std::vector<std::string>& users) { return json(users); }

// Keeps "no list given" apart from "an empty list": a missing or non-array value gives nullopt,
// while [] gives an empty list. Items that are not strings are dropped, so ["ann", 7, "bob"] gives
// ann and bob.
std::optional<Conversation::Names> participantsOf(const std::optional<json>& value) {
    if (!value || !value->is_array()) return std::nullopt;
    Conversation::Names names;
    for (const auto& item : *value)
        if (item.is_string()) names.push_back(item.get<std::string>());
    return names;
}

// Runs the command; the block gets the finished request on its thread.
void runConversationCommand(TovikClient& hub, json command,
                            std::function<void(TovikClient&, const NetworkConversationCommand&)> done) {
    // shared_from_this needs the hub to be owned by a shared_ptr already, so these commands cannot
    // be run from its constructor.
    auto request = std::make_shared<NetworkConversationCommand>(hub.shared_from_this(), std::move(command));
    std::weak_ptr<NetworkConversationCommand> weakRequest = request;
    // The callback holds the hub and the request weakly, so it does not prolong the life of
    // either. If one of them is gone when the answer comes, done is not called and the answer is
    // dropped.
    request->runAsync([weakHub = hub.weak_from_this(), weakRequest, done = std::move(done)] {
        const auto hub = weakHub.lock();
        const auto finished = weakRequest.lock();
        if (hub && finished) done(*hub, *finished);
    });
}

// Gives null for a missing list, an unknown id and a contact that is not a Conversation, so
// callers need just one check.
std::shared_ptr<Conversation> conversationNamed(const TovikClient& hub, const std::string& id) {
    const auto list = hub.getContactList();
    return list ? std::dynamic_pointer_cast<Conversation>(list->getConversation(id)) : nullptr;
}

}  // namespace

void addConversationRows(IncomingCommandTable& table) {
    // The update row hands over the connection and the parser because onConversationUpdate checks
    // the signature and sends the reply itself. The invite row below is verified beforehand and
    // returns its reply as text.
    table.add("conversation_update", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                        const std::shared_ptr<ProtocolParser>& parser,
                                        const nlohmann::json& json) { hub.onConversationUpdate(connection, parser, json); });
    // The dispatch has verified the sender: relayed by the supernode with its
    // signature, or signed by the listed user who invites.
    table.addVerified(IncomingCommandTable::VerifiedKind::ConversationInvite,
                      [](TovikClient& hub, const IncomingCommandTable::Verified& command) -> std::optional<std::string> {
                          return hub.processConversationInvite(command.json);
                      });
}

// --- The user's commands ---

void TovikClient::createConversation(const std::vector<std::string>& users) {
    // Nothing is shown or stored until the supernode answers, because the conversation's id comes
    // with that answer.
    runConversationCommand(*this, {{"command", "create_conversation"}, {"users", namesOf(users)}},
                           [users](TovikClient& hub, const NetworkConversationCommand& answer) {
        // A success without an id counts as a failure, since the id is needed for the conversation
        // and for connecting its channel.
        if (!answer.success() || !answer.conversationId()) {
            TLOG_ERROR("Failed to create conversation");
            hub.sendEvent(Event::initWithType(EVENT_CONVERSATION_FAILED));
            return;
        }
        // One timestamp serves twice: as the new conversation's invitation time, which later
        // orders the recents, and as the timestamp given to the list.
        const auto cts = static_cast<int32_t>(answer.conversationsTimestamp());
        auto conversation = Conversation::initWithId(*answer.conversationId(), "", participantsOf(answer.participants()),
                                                     static_cast<int>(answer.usersCount()), hub.username(), cts);
        const auto list = hub.getContactList();
        // The list's answer decides only about the notice and the save. The recents entry, the
        // history line, the event and the channel connection follow in either case.
        if (list && list->addConversation(conversation, cts)) {
            hub.onContactListChangedNotify();
            hub.saveConversationsData();
        }
        // The third argument is false for a conversation the user started and true for one the
        // user was invited to, as in processConversationInvite.
        Recents::addEntry(conversation, "", false, "", "", "", false);
        if (const auto history = hub.getHistory())
            history->addConversationInviteOut(conversation->name(), hub.formatUsersList(namesOf(users)));
        hub.sendEvent(Event::initWithType(EVENT_CONVERSATION_CREATED, std::shared_ptr<Contact>(conversation)));
        // Connecting comes last, after the conversation has been offered to the list, where
        // onConversationUpdate looks up the target of each update.
        hub.connectChannel(*answer.conversationId());
    });
}

void TovikClient::addUsers(const std::vector<std::string>& users, const std::string& conversationId) {
    runConversationCommand(
        *this, {{"command", "add_to_conversation"}, {"id", conversationId}, {"users", namesOf(users)}},
        [users, conversationId](TovikClient& hub, const NetworkConversationCommand& answer) {
            if (!answer.success()) {
                hub.sendEvent(ToastEvent::initWithType(ToastEvent::TT_TEXT_30, conversationId,
                                                       SystemHelper::localize("conversation_add_failed")));
                return;
            }
            const auto conversation = conversationNamed(hub, conversationId);
            // The conversation may have left the list while the command was running, so it is
            // looked up by id again rather than held from the start.
            if (!conversation) return;
            conversation->addOfflineUsers(namesOf(users), true);
            // The supernode's answer carries the resulting title, participants and count. Contacts
            // are notified and the list is saved only if updateConversationName reports true.
            if (conversation->updateConversationName(answer.conversationName().value_or(""),
                                                     participantsOf(answer.participants()),
                                                     static_cast<int>(answer.usersCount()))) {
                hub.onContactChangedNotify(conversation, true);
                hub.saveConversationsData();
            }
        });
}

// Shows the new title at once and takes it back if the supernode refuses. The old title is
// captured before the change, since the conversation no longer holds it afterwards.
void TovikClient::renameConversation(const std::shared_ptr<Conversation>& conversation, const std::string& newName) {
    if (!conversation || conversation->conversationName() == newName) return;
    const std::string oldName = conversation->conversationName();
    conversation->setConversationName(newName);
    onContactChangedNotify(conversation, true);
    runConversationCommand(
        *this,
        {{"command", "rename_conversation"}, {"id", conversation->name().value_or("")}, {"conversation_name", newName}},
        [conversation, oldName, newName](TovikClient& hub, const NetworkConversationCommand& answer) {
            if (answer.success()) {
                hub.saveConversationsData();
                return;
            }
            // A title changed again meanwhile is the user's newer wish: it stays.
            if (conversation->conversationName() == newName) {
                // Example: a rename from A to B fails. If the title is still B it returns to A; if
                // the user has set C meanwhile, C stays. The toast is sent in both cases.
                conversation->setConversationName(oldName);
                hub.onContactChangedNotify(conversation, true);
            }
            hub.sendEvent(ToastEvent::initWithType(ToastEvent::TT_TEXT_30, conversation->name().value_or(""),
                                                   SystemHelper::localize("conversation_rename_failed")));
        });
}

// Marks the conversation as removed first and takes it out of the list only when the supernode
// confirms. Until then the mark is what lets resendFailedConversationCommands find it and try
// again.
void TovikClient::leaveConversation(const std::shared_ptr<Conversation>& conversation) {
    if (!conversation) return;
    const double now = kit::Clock::now();
    // With a command sent at 100, a call at 104 returns here, while one at 110 goes through
    // because 10 is not less than 10. A conversation not yet marked as removed passes whatever its
    // time.
    if (conversation->removed() && now - conversation->leaveCommandTime() < kLeaveGuardSeconds) return;
    conversation->setRemoved(true);
    // Signed out, only the mark is saved. The command time is left alone, so this attempt does not
    // start the waiting period and the leave can be sent after sign-in.
    if (!signedIn()) {
        saveConversationsData();
        return;
    }
    conversation->setLeaveCommandTime(now);
    runConversationCommand(*this, {{"command", "leave_conversation"}, {"id", conversation->name().value_or("")}},
                           [conversation](TovikClient& hub, const NetworkConversationCommand& answer) {
                               if (const auto history = hub.getHistory()) history->deleteHistory(conversation);
                               // On failure the conversation stays in the list with its removed
                               // mark, so a later resend can pick it up. On success it leaves the
                               // list, which ends the retries.
                               if (answer.success()) {
                                   if (const auto list = hub.getContactList()) {
                                       list->remove(conversation);
                                       list->updateConversationsTimestamp(
                                           static_cast<int32_t>(answer.conversationsTimestamp()));
                                   }
                               }
                               hub.saveConversationsData();
                           });
}

void TovikClient::resendFailedConversationCommands() {
    if (!signedIn()) return;
    const auto list = getContactList();
    if (!list) return;
    // The time is read once for the whole pass, so all conversations are measured against the same
    // moment.
    const double now = kit::Clock::now();
    for (const auto& contact : list->getAllConversations()) {
        const auto conversation = std::dynamic_pointer_cast<Conversation>(contact);
        // This is the exact complement of the guard in leaveConversation: under 10 seconds is left
        // to the command already sent, 10 or more is sent again.
        if (conversation && conversation->removed() && now - conversation->leaveCommandTime() >= kLeaveGuardSeconds)
            leaveConversation(conversation);
    }
}

// --- What arrives ---

std::string TovikClient::processConversationInvite(const nlohmann::json& json) {
    const std::string id = JsonHelper::stringForKey(json, P::conversationId()).value_or("");
    if (id.empty()) return P::getErrorMessage(P::errorInvalid());
    const auto list = getContactList();
    if (!list) return P::getErrorMessage(P::errorInvalid());
    auto conversation = conversationNamed(*this, id);
    if (conversation) {
        // A new invitation overrides an earlier leave: clearing the mark stops
        // resendFailedConversationCommands from leaving again. The conversation is already listed,
        // so it is not added, connected or announced to the alerter a second time.
        conversation->setRemoved(false);
    } else {
        const std::string inviter = JsonHelper::stringForKey(json, P::onBehalf()).value_or("");
        const auto invitedOn = static_cast<int>(JsonHelper::integerForKey(json, "invited_on", 0));
        const auto participants = json.find(P::participants());
        conversation = Conversation::initWithId(
            id, JsonHelper::stringForKey(json, P::conversationName()).value_or(""),
            participantsOf(participants != json.end() ? std::optional<nlohmann::json>(*participants) : std::nullopt),
            static_cast<int>(JsonHelper::integerForKey(json, P::usersCount(), 0)), inviter, invitedOn);
        // As in createConversation, the list's answer controls only the notice and the save; the
        // channel is connected regardless.
        if (list->addConversation(conversation,
                                  static_cast<int32_t>(JsonHelper::integerForKey(json, P::conversationsTimestamp(), 0)))) {
            onContactListChangedNotify();
            saveConversationsData();
        }
        connectChannel(id);
        if (const auto sink = alerter()) sink->onAdHocConversation(conversation);
        if (const auto history = getHistory())
            history->addConversationInviteIn(id, std::nullopt, ChannelUser::initWithName(inviter),
                                             static_cast<double>(invitedOn));
    }
    // Both branches meet here, so a repeated invitation also gets a recents entry and a joined
    // event.
    Recents::addEntry(conversation, "", true, "", "", "", false);
    sendEvent(Event::initWithType(EVENT_CONVERSATION_JOINED, std::shared_ptr<Contact>(conversation)));
    return P::getSuccessMessage();
}

// Applies up to three independent changes from one packet: a new title, added users and users who
// left. The sender and the conversation are settled first, and nothing is changed if either check
// fails.
void TovikClient::onConversationUpdate(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (!parser) return;
    const auto stage = CurrentSupernode::installed();
    std::string id;
    // The sender's name decides where the id comes from. The supernode speaks for many
    // conversations and names one in the channel field; otherwise the sender is itself the
    // conversation, and its user name is the id.
    if (Contact::isSameName(parser->username(), stage ? stage->currentUsername() : std::string())) {
        if (!verifySupernodeSignature(*parser)) return;
        id = JsonHelper::stringForKey(json, P::channel()).value_or("");
    } else {
        if (!parser->isContactSignatureValid(true)) return;
        id = parser->username();
    }
    const auto conversation = conversationNamed(*this, id);
    // An update for a conversation that is not in the list ends here, without a reply from this
    // method.
    if (!conversation) return;
    const std::string me = username();
    const auto isMe = [&](const std::string& name) { return text::equalsIgnoreCase(name, me); };

    const auto title = json.find(P::conversationName());
    const auto participants = json.find(P::participants());
    // Title and participants are taken only as a pair. With one missing or of the wrong kind the
    // block is skipped, including the history line for "renamed_by".
    if (title != json.end() && title->is_string() && participants != json.end() && participants->is_array()) {
        if (conversation->updateConversationName(title->get<std::string>(), participantsOf(*participants),
                                                 static_cast<int>(JsonHelper::integerForKey(json, P::usersCount(), 0)))) {
            onContactChangedNotify(conversation, true);
            saveConversationsData();
        }
        // The history line and the renamed event depend on this field alone, even when
        // updateConversationName reported no change, as after the user's own rename, which set the
        // title beforehand.
        if (const auto renamedBy = JsonHelper::stringForKey(json, "renamed_by")) {
            if (const auto history = getHistory()) {
                if (isMe(*renamedBy))
                    history->addConversationRenameOut(id, title->get<std::string>());
                else
                    history->addConversationRenameIn(id, title->get<std::string>(), ChannelUser::initWithName(*renamedBy));
            }
            sendEvent(Event::initWithType(EVENT_CONVERSATION_RENAMED, std::shared_ptr<Contact>(conversation)));
        }
    }
    const auto newUsers = json.find("new_users");
    const auto invitedBy = JsonHelper::stringForKey(json, "invited_by");
    // The inviter is required because it decides whether history shows an outgoing or an incoming
    // invitation.
    if (newUsers != json.end() && newUsers->is_array() && invitedBy) {
        if (const auto history = getHistory()) {
            // Users added by this user are written to history here, since the answer handled in
            // addUsers writes no history line.
            if (isMe(*invitedBy))
                history->addConversationInviteOut(id, formatUsersList(*newUsers));
            else
                history->addConversationInviteIn(id, formatUsersList(*newUsers), ChannelUser::initWithName(*invitedBy),
                                                 std::nullopt);
        }
        conversation->addOfflineUsers(*newUsers, true);
        onChannelUsersChanged(conversation);
    }
    const auto left = json.find("users_left");
    if (left != json.end() && left->is_array()) {
        for (const auto& user : *left) {
            if (!user.is_string()) continue;
            if (const auto history = getHistory())
                history->addConversationLeave(id, ChannelUser::initWithName(user.get<std::string>()));
            conversation->onUsersLeft(*left);
            onChannelUsersChanged(conversation);
        }
    }
    // Success is answered once the sender is verified and the conversation found, even if the
    // packet held none of the changes above.
    replyWithMessage(conversation, connection, parser, P::getSuccessMessage());
}

// --- Helpers ---

std::string TovikClient::formatUsersList(const nlohmann::json& users) const {
    std::string text;
    if (!users.is_array()) return text;
    const auto list = getContactList();
    for (const auto& item : users) {
        if (!item.is_string()) continue;
        const std::string name = item.get<std::string>();
        const auto user = list ? list->getUser(name) : nullptr;
        // The plain name stands in when the user is not in the list or has an empty display name,
        // so no listed name turns into a blank.
        const std::string shown = user && !user->displayName().empty() ? user->displayName() : name;
        if (!text.empty()) text += ", ";
        text += shown;
    }
    return text;
}

// Adds the listed conversations that the recents lack. Running it again is harmless to existing
// entries, because those already present are skipped.
void TovikClient::updateConversationsInRecents() {
    const auto list = getContactList();
    if (!list) return;
    std::vector<std::shared_ptr<Conversation>> conversations;
    for (const auto& contact : list->getAllConversations())
        if (auto conversation = std::dynamic_pointer_cast<Conversation>(contact)) conversations.push_back(conversation);
    std::sort(conversations.begin(), conversations.end(), [](const auto& a, const auto& b) {
        // Newest invitation first: times 100, 300 and 200 are handled as 300, 200, 100. Equal
        // times fall back to the display name in descending order.
        if (a->invitedOn() != b->invitedOn()) return a->invitedOn() > b->invitedOn();
        return a->displayName() > b->displayName();
    });
    const std::string me = username();
    for (const auto& conversation : conversations) {
        // Conversations being left are passed over, so a leave that still awaits its confirmation
        // does not bring the entry back.
        if (conversation->removed() || Recents::hasEntry(conversation)) continue;
        const bool mine = text::equalsIgnoreCase(conversation->invitedBy(), me);
        Recents::addEntry(conversation, "", !mine, "", "", "", false);
        // The user's own conversations get the recents entry only; an incoming invitation in
        // history would be wrong for them.
        if (mine) continue;
        if (const auto history = getHistory())
            history->addConversationInviteIn(conversation->name(), std::nullopt,
                                             ChannelUser::initWithName(conversation->invitedBy()),
                                             static_cast<double>(conversation->invitedOn()));
    }
}

}  // namespace tovik
