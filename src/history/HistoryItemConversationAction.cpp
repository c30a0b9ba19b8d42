/*
 * Stores, restores and words the events of a group conversation. The base class covers the
 * conversation id, the direction and contact matching; a middle class adds the acting user and one
 * text for invitations and renames, while a leave adds only the acting user. Each level's store
 * and restore first calls the level beneath it and then fills in its own part, so that order must
 * be kept.
 */
#include "history/HistoryItemConversationAction.h"

#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

HistoryItemConversationAction::HistoryItemConversationAction(int32_t code) {
    setType(code);
    setContactChannel(true);
}

std::string HistoryItemConversationAction::actorName() const {
    auto actor = author();
    return actor ? actor->name() : std::string();
}

// Renames an existing author in place and creates one only if none is set. The restore methods
// call it after the base has run, since the author column holds the conversation id, not a person.
void HistoryItemConversationAction::setActorName(const std::string& name) {
    if (auto user = author())
        user->setName(name);
    else
        setAuthor(std::make_shared<ChannelUser>(name, std::nullopt, 0));
}

// The type column is not set at this level; each derived class has to write its own type string.
HistoryRow HistoryItemConversationAction::serializeDb() const {
    HistoryRow row = HistoryItem::serializeDb();
    row.author = conversationId();
    return row;
}

// An absent id is restored as an empty string, so getContact then performs a lookup instead of
// returning nullptr.
bool HistoryItemConversationAction::restoreDb(const HistoryRow* row) {
    if (!HistoryItem::restoreDb(row)) return false;
    setConversationId(row->author.value_or(std::string()));
    direction_ = directionFromRow(*row);
    return true;
}

std::shared_ptr<Contact> HistoryItemConversationAction::getContact() const {
    auto id = conversationId();
    if (!id) return nullptr;
    return Tovik::getClient()->getContactList()->getConversation(*id);
}

bool HistoryItemConversationAction::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact || contact->cType() != 4) return false;
    auto mine = conversationId();
    auto theirs = contact->name();
    // Rejects empty names first, because two of them would otherwise count as the same
    // conversation.
    if (Utils::isNullOrEmpty(mine) || Utils::isNullOrEmpty(theirs)) return false;
    return text::equalsIgnoreCase(*mine, *theirs);
}

HistoryItemConversationTextAction::HistoryItemConversationTextAction(int32_t code, std::string typeString)
    : HistoryItemConversationAction(code), typeString_(std::move(typeString)) {}

HistoryRow HistoryItemConversationTextAction::serializeDb() const {
    HistoryRow row = HistoryItemConversationAction::serializeDb();
    row.type = typeString_;
    // Any direction other than 1 is passed on as outgoing.
    writeCounterpart(row, direction() == 1, actorName());
    row.alertMessage = text();
    return row;
}

bool HistoryItemConversationTextAction::restoreDb(const HistoryRow* row) {
    if (!HistoryItemConversationAction::restoreDb(row)) return false;
    setText(row->alertMessage.value_or(std::string()));
    setActorName(counterpartFromRow(*row));
    return true;
}

// Names only the acting side; the conversation itself is not part of the title.
std::string HistoryItemConversationTextAction::generateTitle() const {
    return direction() == 1 ? actorDisplay() : SystemHelper::localize("label_you");
}

HistoryItemConversationInvite::HistoryItemConversationInvite()
    : HistoryItemConversationTextAction(HistoryItemKindConversationInvite, valItemConversationInvite()) {}

// An empty list on an incoming invitation means the signed-in user was the one invited. With
// direction 1 and users "A, B" the sentence names both the inviter and the list.
std::string HistoryItemConversationInvite::generateDescription() const {
    const std::string users = invitedUsers().value_or(std::string());
    if (direction() != 1) return localizedSentence("you_invited_to_conversation", {{"%users%", users}});
    if (users.empty()) return localizedSentence("user_invited_you_to_conversation", {{"%user%", actorDisplay()}});
    return localizedSentence("user_invited_to_conversation", {{"%users%", users}, {"%user%", actorDisplay()}});
}

HistoryItemConversationRename::HistoryItemConversationRename()
    : HistoryItemConversationTextAction(HistoryItemKindConversationRename, valItemConversationRename()) {}

// An empty or absent name selects the "deleted" wording, so together with the direction there are
// four sentences.
std::string HistoryItemConversationRename::generateDescription() const {
    const std::string name = conversationName().value_or(std::string());
    if (direction() != 1) {
        if (name.empty()) return localizedSentence("you_deleted_conversation_name", {});
        return localizedSentence("you_renamed_conversation", {{"%name%", name}});
    }
    if (name.empty()) return localizedSentence("user_deleted_conversation_name", {{"%user%", actorDisplay()}});
    return localizedSentence("user_renamed_conversation", {{"%user%", actorDisplay()}, {"%name%", name}});
}

HistoryItemConversationLeave::HistoryItemConversationLeave()
    : HistoryItemConversationAction(HistoryItemKindConversationLeave) {}

HistoryRow HistoryItemConversationLeave::serializeDb() const {
    HistoryRow row = HistoryItemConversationAction::serializeDb();
    row.type = valItemConversationLeave();
    // Written whatever the direction, unlike invitations and renames. restoreDb reads this same
    // column directly, so the two must change together.
    row.from = actorName();
    return row;
}

bool HistoryItemConversationLeave::restoreDb(const HistoryRow* row) {
    if (!HistoryItemConversationAction::restoreDb(row)) return false;
    setActorName(row->from.value_or(std::string()));
    return true;
}

// Direction is not consulted, so there is no "you" form: the sentence names the leaving member in
// every case.
std::string HistoryItemConversationLeave::generateDescription() const {
    return localizedSentence("user_left_conversation", {{"%user%", actorDisplay()}});
}

}  // namespace tovik
