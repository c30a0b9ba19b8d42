// A change of somebody's standing in a channel as the server announces it to
// the members: the channel's lists, the own flags when it is the user, an
// incoming history entry, a toast, the change notice and event 54.
#include "hub/TovikClient.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/JsonValues.h"
#include "wire/ProtocolParser.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

#include <array>

namespace tovik {
namespace {

using json_values::integerAt;
using json_values::textAt;

// What one kind of block update does, in the order the kinds are examined.
struct BlockKind {
    // Both the field looked up in the body and the string onChannelBlockUpdate branches on: a new
    // kind needs a row in the table and a branch there.
    const char* key;
    int toast;
    // Whether onContactChangedNotify runs at the end; false for "kicked", whose branch invalidates
    // the contact list instead.
    bool notice;
};
// The order is a priority: readChange stops at the first row that applies, so a body with both
// "muted" and "kicked" is handled as a mute alone.
constexpr std::array<BlockKind, 11> kKinds = {{
    {"add_admin", ToastEvent::TT_ADD_ADMIN, true},
    {"remove_admin", ToastEvent::TT_REMOVE_ADMIN, true},
    {"add_moderator", ToastEvent::TT_ADD_MODERATOR, true},
    {"remove_moderator", ToastEvent::TT_REMOVE_MODERATOR, true},
    {"blocked", ToastEvent::TT_USER_BLOCKED, true},
    {"unblocked", ToastEvent::TT_USER_UNBLOCKED, true},
    {"muted", ToastEvent::TT_USER_MUTED, true},
    {"unmuted", ToastEvent::TT_USER_UNMUTED, true},
    {"kicked", ToastEvent::TT_KICKED_FROM_CHANNEL, false},
    {"add_trusted", ToastEvent::TT_ADD_TRUSTED, true},
    {"remove_trusted", ToastEvent::TT_REMOVE_TRUSTED, true},
}};

// One block update as read: the kind, its target and who made the change.
struct BlockChange {
    // Points into kKinds, which has static storage, so it stays valid for as long as the change is
    // used.
    const BlockKind* kind = nullptr;
    std::string target;
    std::string actor;
    bool own = false;
    // Stays -1 when the body has no numeric "duration"; only the history entries of blocks and
    // mutes use it.
    double duration = -1.0;
};

// For the signed-in user ann, a body with "blocked" and "kicked" both set to "Ann" passes over the
// block and comes back as a kick. With "blocked" alone nothing is returned, and the handler drops
// the update.
std::optional<BlockChange> readChange(const nlohmann::json& json, const std::string& channelName,
                                      const std::string& ownName) {
    for (const auto& kind : kKinds) {
        const auto target = textAt(json, kind.key).value_or("");
        if (target.empty()) continue;
        const bool own = text::equalsIgnoreCase(target, ownName);
        // The server tells the blocked user nothing to do: the next kind decides.
        if (own && std::string_view(kind.key) == "blocked") continue;
        // Without "on_behalf" the channel itself stands as the actor. The duration is not among
        // the braces, so it keeps its default until the next line finds a number.
        BlockChange change{&kind, target, textAt(json, "on_behalf").value_or(channelName), own};
        if (const auto duration = integerAt(json, "duration")) change.duration = static_cast<double>(*duration);
        return change;
    }
    return std::nullopt;
}

}  // namespace

void addBlockUpdateRow(IncomingCommandTable& table) {
    table.add("block_update", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                 const std::shared_ptr<ProtocolParser>& parser,
                                 const nlohmann::json& json) { hub.onChannelBlockUpdate(connection, parser, json); });
}

// Works in a fixed order: find the channel, check the signature, read the change, edit lists and
// flags, then send the events. Each early return comes before this method edits the channel's
// lists or flags.
void TovikClient::onChannelBlockUpdate(const std::shared_ptr<TovikConnection>&,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (!parser) return;
    bool verified = false;
    const auto channel = pushedChannelOf(*parser, json, verified);
    if (!channel) return;
    // The parser's signature is checked here only when pushedChannelOf has left verified false.
    if (!verified && !parser->isContactSignatureValid(true)) {
        TLOG_ERROR("[QC]onChannelBlockUpdate invalid signature {}", parser->username());
        return;
    }
    const std::string channelName = channel->name().value_or("");
    const auto account = AccountManager::getActiveAccount();
    // With no active account the own name is empty; a target never is, so the change cannot count
    // as the user's own.
    const auto change = readChange(json, channelName, account ? account->username() : std::string());
    if (!change) return;
    const std::string key = change->kind->key;
    const std::string& target = change->target;
    const auto actor = ChannelUser::initWithName(change->actor);
    const auto history = getHistory();

    if (key == "add_admin") {
        // An admin is listed as moderator too, but the own moderator flag stays as it
        // was: it stands for the moderator role alone.
        const bool wasModerator = channel->isModerator();
        channel->addAdmin(target);
        channel->addModerator(target);
        // Undoes whatever the two list calls did to the flag, which is why it was read before
        // them.
        channel->setIsModerator(wasModerator);
        if (change->own) channel->setIsAdmin(true);
        if (history) history->addAddAdminIn("", channelName, actor, target);
    } else if (key == "remove_admin") {
        // Mirrors "add_admin", which put the user in both lists; here the own moderator flag is
        // cleared as well.
        channel->removeAdmin(target);
        channel->removeModerator(target);
        if (change->own) {
            channel->setIsAdmin(false);
            channel->setIsModerator(false);
        }
        if (history) history->addRemoveAdminIn("", channelName, actor, target);
    } else if (key == "add_moderator") {
        channel->addModerator(target);
        if (change->own) channel->setIsModerator(true);
        if (history) history->addAddModeratorIn("", channelName, actor, target);
    } else if (key == "remove_moderator") {
        channel->removeModerator(target);
        channel->removeAdmin(target);
        if (change->own) {
            channel->setIsModerator(false);
            channel->setIsAdmin(false);
        }
        if (history) history->addRemoveModeratorIn("", channelName, actor, target);
    } else if (key == "blocked") {
        // The entry carries the actor and the local time; the duration goes only to the history.
        channel->addBlockedUserEx(BlockedUserEntry::initWithUser(target, change->actor, kit::Clock::now()));
        if (history) history->addBlockIn("", channelName, actor, target, change->duration);
    } else if (key == "unblocked") {
        channel->removeBlockedUserEx(target);
        if (history) history->addUnblockIn("", channelName, actor, target);
    } else if (key == "muted") {
        channel->addMutedChannelUser(target);
        if (change->own) {
            channel->setMute(true);
            // The talk button's message ends as the button lets go; a message to the
            // channel begun past the button (the control's "talk") ends here.
            const bool heldByButton = PTTController::instance().actualPttDown();
            // The button's state has to be read before this call, which may change it. Otherwise a
            // message begun with the button could be taken for one begun elsewhere and be ended a
            // second time by messageEnd().
            PTTController::instance().pttUp("muted", nullptr);
            const auto out = getMessageManager()->getActiveMessageOut();
            if (!heldByButton && out && out->contact() && out->contact()->equals(channel)) messageEnd();
        }
        auto user = getContactList()->getUser(target);
        if (!user) {
            user = User::initWithName(target);
            user->setAuthorized(false);
        }
        getMessageManager()->endMessagesFromContact(user, channel);
        if (history) history->addMuteIn("", channelName, actor, target, change->duration);
    } else if (key == "unmuted") {
        channel->removeMutedChannelUser(target);
        if (change->own) channel->setMute(false);
        if (history) history->addUnMuteIn("", channelName, actor, target);
    } else if (key == "kicked") {
        // No channel list is edited for a kick; the contact list as a whole is invalidated.
        invalidateContactList();
        if (history) history->addKickedIn("", channelName, actor, target);
    } else if (key == "add_trusted") {
        channel->addTrusted(target);
        if (history) history->addAddTrustedIn("", channelName, actor, target);
    } else if (key == "remove_trusted") {
        channel->removeTrusted(target);
        if (history) history->addRemoveTrustIn("", channelName, actor, target);
    }
    // From here on the steps are shared by all kinds and run after the lists and flags have
    // changed, so that receivers of the events find the new state.
    sendEvent(ToastEvent::initWithType(change->kind->toast, channelName, target, change->actor));
    // Users who can moderate the channel keep the blocked user's picture; for the others it is
    // removed before the change notice goes out.
    if (key == "blocked" && !channel->canModerate()) removeUsersLastImage(target, channel);
    if (change->kind->notice) onContactChangedNotify(channel, true);
    sendEvent(Event::initWithType(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED));
}

// Deletes at most one message, the picture getChannelImageMessageIfLast finds for this user in the
// channel. Without a history, a channel or such a picture nothing happens, and onHistoryChanged is
// called only after a deletion.
void TovikClient::removeUsersLastImage(const std::string& username, const std::shared_ptr<Channel>& channel) {
    const auto history = getHistory();
    if (!history || !channel) return;
    const auto picture = history->getChannelImageMessageIfLast(channel, username);
    if (!picture) return;
    history->deleteMessage(picture);
    onHistoryChanged(*history, {}, {}, {});
}

}  // namespace tovik
