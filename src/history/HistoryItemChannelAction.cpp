/*
 * Stores channel moderation events as database rows, rebuilds them, and words them as a title and
 * a sentence. What differs between the kinds sits in constant tables; the one-line constructors at
 * the end each hand one table to the shared base, whose methods read it when storing and wording.
 * Direction 1 means another person acted, and any other value is worded as the signed-in user's
 * own action. Titles and sentences are built on demand from the item's fields, the active account
 * and the contact list, so they can change after either of those does.
 */
#include "history/HistoryItemChannelAction.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

using Kind = HistoryItemChannelAction::Kind;

// Values are positional: code, type string, duration flag, then three pairs of text keys (own
// action, another's action, signed-in user as target), each plain key followed by its timed form.
// Items refer to these tables instead of copying them, so they must outlive every item.
const Kind kBlock{HistoryItemKindBlock,
                  HistoryItem::valItemBlockMessage(),
                  true,
                  "you_blocked_user",
                  "you_blocked_user_for",
                  "user_blocked_from_channel_by",
                  "user_blocked_on_channel_by_for",
                  "channel_blocked",
                  "channel_blocked_for"};
// With the duration flag false the timed keys are never picked, so they stay empty. Turning the
// flag on requires filling all three.
const Kind kUnblock{HistoryItemKindUnblock, HistoryItem::valItemUnblockMessage(), false, "you_unblocked_user", "",
                    "user_unblocked_from_channel_by", "", "toast_channel_unblocked", ""};
const Kind kMute{HistoryItemKindMute,
                 HistoryItem::valItemMuteMessage(),
                 true,
                 "you_muted_user",
                 "you_muted_user_for",
                 "user_muted_on_channel_by",
                 "user_muted_on_channel_by_for",
                 "channel_muted",
                 "channel_muted_for"};
const Kind kUnMute{HistoryItemKindUnMute, HistoryItem::valItemUnMuteMessage(), false, "you_unmuted_user", "",
                   "user_unmuted_on_channel_by", "", "channel_unmuted", ""};
const Kind kKick{HistoryItemKindKick, HistoryItem::valItemKickMessage(), false, "you_kicked_user", "",
                 "user_kicked_from_channel_by", "", "channel_kicked", ""};
const Kind kAddModerator{HistoryItemKindAddModerator, HistoryItem::valItemAddModeratorMessage(), false,
                         "you_promoted_user", "", "user_promoted_on_channel_by", "",
                         "you_were_promoted_on_channel_by", ""};
const Kind kRemoveModerator{HistoryItemKindRemoveModerator, HistoryItem::valItemRemoveModeratorMessage(), false,
                            "you_demoted_user", "", "user_demoted_on_channel_by", "",
                            "you_were_demoted_on_channel_by", ""};
const Kind kAddTrust{HistoryItemKindAddTrust, HistoryItem::valItemAddTrustMessage(), false, "you_trusted_user", "",
                     "user_trusted_on_channel_by", "", "you_were_trusted_on_channel_by", ""};
const Kind kRemoveTrust{HistoryItemKindRemoveTrust, HistoryItem::valItemRemoveTrustMessage(), false,
                        "you_untrusted_user", "", "user_untrusted_on_channel_by", "",
                        "you_were_untrusted_on_channel_by", ""};
const Kind kAddAdmin{HistoryItemKindAddAdmin, HistoryItem::valItemAddAdminMessage(), false,
                     "you_promoted_user_admin", "", "user_promoted_admin_on_channel_by", "",
                     "you_were_promoted_admin_on_channel_by", ""};
const Kind kRemoveAdmin{HistoryItemKindRemoveAdmin, HistoryItem::valItemRemoveAdminMessage(), false,
                        "you_demoted_user_admin", "", "user_demoted_admin_on_channel_by", "",
                        "you_were_demoted_admin_on_channel_by", ""};

}  // namespace

// The reference is kept, not a copy, so passing a temporary Kind would leave the item with a
// dangling table.
HistoryItemChannelAction::HistoryItemChannelAction(const Kind& kind) : kind_(kind) {
    setType(kind.code);
    setContactChannel(true);
}

// A missing author reads as an empty name, so callers need no null check but cannot tell the two
// apart.
std::string HistoryItemChannelAction::actorName() const {
    auto actor = author();
    return actor ? actor->name() : std::string();
}

// Needs an active account. An absent target compares as the empty string, and case is ignored.
bool HistoryItemChannelAction::targetIsMe() const {
    return text::equalsIgnoreCase(target().value_or(std::string()), AccountManager::getActiveAccount()->username());
}

// The base fills the row first; the assignments after it then replace the author column with the
// channel name, and the acting user goes to the counterpart column instead.
HistoryRow HistoryItemChannelAction::serializeDb() const {
    HistoryRow row = HistoryItem::serializeDb();
    row.author = channelName();
    row.type = kind_.typeString;
    row.alertMessage = message();
    writeCounterpart(row, direction_ == 1, actorName());
    row.channelUser = target();
    // The column is an integer, so fractions of a second do not survive storing. Other kinds leave
    // the base's value alone.
    if (kind_.hasDuration) row.duration = static_cast<int32_t>(wholeSeconds(duration_));
    return row;
}

// A refusal by the base returns before any field of this class changes. Absent columns come back
// as empty strings, so after a restore getContact looks up an empty channel name where an unset
// one would give nullptr.
bool HistoryItemChannelAction::restoreDb(const HistoryRow* row) {
    if (!HistoryItem::restoreDb(row)) return false;
    setChannelName(row->author.value_or(std::string()));
    direction_ = directionFromRow(*row);
    setMessage(row->alertMessage.value_or(std::string()));
    // The base named the author after the channel; the acting user is in from or to.
    const std::string actor = counterpartFromRow(*row);
    // An existing author object is renamed in place, which keeps its other details; a new one is
    // made only when there is none.
    if (auto user = author())
        user->setName(actor);
    else
        setAuthor(std::make_shared<ChannelUser>(actor, std::nullopt, 0));
    setTarget(row->channelUser.value_or(std::string()));
    if (kind_.hasDuration) duration_ = row->duration;
    return true;
}

std::shared_ptr<Contact> HistoryItemChannelAction::getContact() const {
    auto name = channelName();
    if (!name) return nullptr;
    return Tovik::getClient()->getContactList()->getChannel(*name);
}

// Only contact types 1 and 3 can match; conversation actions answer for type 4.
bool HistoryItemChannelAction::matchContact(const std::shared_ptr<Contact>& contact) const {
    if (!contact || (contact->cType() != 1 && contact->cType() != 3)) return false;
    auto mine = channelName();
    auto theirs = contact->name();
    // Without this check two empty names would compare as equal, and an absent one would be
    // dereferenced below.
    if (Utils::isNullOrEmpty(mine) || Utils::isNullOrEmpty(theirs)) return false;
    return text::equalsIgnoreCase(*mine, *theirs);
}

// Reads "actor > target". If "mod1" acts on "user7", the user7 account sees mod1's display name
// and the "you" label, other accounts see both display names, and mod1 (direction 0) sees the
// "you" label and user7.
std::string HistoryItemChannelAction::generateTitle() const {
    const std::string targetName = target().value_or(std::string());
    if (direction_ != 1) return SystemHelper::localize("label_you") + " > " + SystemHelper::getDisplayUserName(targetName);
    const std::string actor = actorName();
    std::string left = displayNameOfUser(actor);
    if (!targetIsMe()) return left + " > " + SystemHelper::getDisplayUserName(targetName);
    // Reached only when the signed-in user is the target. The kind must opt in, the actor name
    // must be empty, and the contact list must hold no user under that empty name.
    if (titleShowsChannelForUnnamedActor() && actor.empty() &&
        !Tovik::getClient()->getContactList()->getUser(actor))
        left = channelName().value_or(std::string());
    return left + " > " + SystemHelper::localize("label_you");
}

std::string HistoryItemChannelAction::generateDescription() const {
    const int64_t seconds = wholeSeconds(duration_);
    // The raw duration is tested, not the whole seconds, so 0.5 already selects the timed wording.
    // A mute of the signed-in user by another gives "channel_muted_for" at 60 and "channel_muted"
    // at 0.
    const bool limited = kind_.hasDuration && duration_ > 0;
    std::string key;
    std::string channel = channelName().value_or(std::string());
    // Direction is checked before the target, so an own action on oneself still gets the outgoing
    // text.
    if (direction_ != 1) {
        key = limited ? kind_.outgoingForKey : kind_.outgoingKey;
    } else if (!targetIsMe()) {
        key = limited ? kind_.incomingForKey : kind_.incomingKey;
    } else {
        key = limited ? kind_.meForKey : kind_.meKey;
        // The stored channel name remains in use when the contact list does not know the channel.
        if (sentenceShowsChannelDisplayName()) {
            if (auto contact = Tovik::getClient()->getContactList()->getChannel(channel))
                channel = contact->displayName();
        }
    }
    const std::string targetName = target().value_or(std::string());
    const std::string actor = actorName();
    // One set of placeholders serves every key: %username% and %user% are both the target,
    // %moderator% and %owner% both the actor. In conversation sentences %user% is the actor
    // instead.
    return localizedSentence(key, {{"%username%", targetName},
                                   {"%user%", targetName},
                                   {"%moderator%", actor},
                                   {"%owner%", actor},
                                   {"%channel%", channel},
                                   {"%duration%", SystemHelper::durationStringEx(seconds)}});
}

// The table supplies the code and type string while the header's is... overrides belong to the
// class, so both must describe the same kind.
HistoryItemBlock::HistoryItemBlock() : HistoryItemChannelAction(kBlock) {}
HistoryItemUnblock::HistoryItemUnblock() : HistoryItemChannelAction(kUnblock) {}
HistoryItemChannelMute::HistoryItemChannelMute() : HistoryItemChannelAction(kMute) {}
HistoryItemChannelUnMute::HistoryItemChannelUnMute() : HistoryItemChannelAction(kUnMute) {}
HistoryItemChannelKick::HistoryItemChannelKick() : HistoryItemChannelAction(kKick) {}
HistoryItemAddModerator::HistoryItemAddModerator() : HistoryItemChannelAction(kAddModerator) {}
HistoryItemRemoveModerator::HistoryItemRemoveModerator() : HistoryItemChannelAction(kRemoveModerator) {}
HistoryItemAddTrust::HistoryItemAddTrust() : HistoryItemChannelAction(kAddTrust) {}
HistoryItemRemoveTrust::HistoryItemRemoveTrust() : HistoryItemChannelAction(kRemoveTrust) {}
HistoryItemAddAdmin::HistoryItemAddAdmin() : HistoryItemChannelAction(kAddAdmin) {}
HistoryItemRemoveAdmin::HistoryItemRemoveAdmin() : HistoryItemChannelAction(kRemoveAdmin) {}

}  // namespace tovik
