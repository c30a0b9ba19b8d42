// The moderation actions on channel users: one command to the channel's
// locations each; only an accepted one changes the hub's copy of the channel,
// writes its outgoing history entry and tells the screens.
#include "hub/TovikClient.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/MutedUserEntry.h"
#include "history/History.h"
#include "hub/events/ChannelEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/NetworkChannelAdminUpdate.h"

namespace tovik {

namespace {

using Id = InternalCommandId;

// One member of the family: its wire word, its log texts, what an accepted
// action does to the channel copy and the history, and its numbered event.
struct ModerationAction {
    // Handed to NetworkChannelAdminUpdate as the command the channel's locations receive.
    const char* command;
    const char* what;  // the log lines' words: "[QC] <what> success: user"
    // Plain function pointers, so the lambdas below can capture nothing and get all they work on
    // as arguments. Both are called without a null test, so each action must supply them.
    void (*apply)(Channel& channel, const std::string& user, const std::string& actor);
    // The duration is passed to each action, but just the block and the mute write it into the
    // history.
    void (*record)(History& history, const std::string& channel, const std::string& user, double duration);
    // Sent with the user's name after the details event. With 0 the details event is the only one.
    int roleEvent;  // 0 for none
    // Mute, unmute and kick act on the channel object the request was made for;
    // the others on the listed channel of that name when the answer comes.
    bool capturedChannel;
    // The mute announces before it changes the lists.
    bool eventFirst;
};

const ModerationAction kBlock{"channel_block", "Block Channel User",
                              [](Channel& c, const std::string& u, const std::string& by) {
                                  // The entry keeps the time at which the accepted answer is
                                  // handled and the name of the acting user. The release time of
                                  // the request is not stored in it.
                                  c.addBlockedUserEx(BlockedUserEntry::initWithUser(u, by, kit::Clock::now()));
                              },
                              [](History& h, const std::string& c, const std::string& u, double d) {
                                  h.addBlockOut("", c, u, d);
                              },
                              0, false, false};
// The actor and the duration are ignored here, since lifting a block needs just the name.
const ModerationAction kUnblock{"channel_unblock", "Unblock Channel User",
                                [](Channel& c, const std::string& u, const std::string&) { c.removeBlockedUserEx(u); },
                                [](History& h, const std::string& c, const std::string& u, double) {
                                    h.addUnblockOut("", c, u);
                                },
                                0, false, false};
// A mute is kept twice in the channel, as a bare name and as an entry with actor and time. Both
// are written here and both are taken away by kUnMute. A change to one action needs the same
// change in the other, or the two lists drift apart.
const ModerationAction kMute{"channel_mute", "Mute Channel User",
                             [](Channel& c, const std::string& u, const std::string& by) {
                                 c.addMutedChannelUser(u);
                                 c.addMutedUserEx(MutedUserEntry::initWithUser(u, by, kit::Clock::now()));
                             },
                             [](History& h, const std::string& c, const std::string& u, double d) {
                                 h.addMuteOut("", c, u, d);
                             },
                             0, true, true};
const ModerationAction kUnMute{"channel_unmute", "UnMute Channel User",
                               [](Channel& c, const std::string& u, const std::string&) {
                                   c.removeMutedChannelUser(u);
                                   c.removeMutedUserEx(u);
                               },
                               [](History& h, const std::string& c, const std::string& u, double) {
                                   h.addUnMuteOut("", c, u);
                               },
                               0, true, false};
// A kick leaves the channel copy as it is, so its first function is empty. It can't be null,
// because moderate calls it without asking.
const ModerationAction kKick{"channel_kick", "Kick Channel User",
                             [](Channel&, const std::string&, const std::string&) {},
                             [](History& h, const std::string& c, const std::string& u, double) {
                                 h.addKickedOut("", c, u);
                             },
                             0, true, false};
// The role actions from here on share one pattern: change one role list, write one history entry,
// and name the event that tells which role was given or taken. They work on the channel as listed
// when the answer comes.
const ModerationAction kAddModerator{
    "add_moderator", "Add Channel Moderator",
    [](Channel& c, const std::string& u, const std::string&) { c.addModerator(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addAddModeratorOut("", c, u); },
    EVENT_MODERATOR_ADDED, false, false};
const ModerationAction kRemoveModerator{
    "remove_moderator", "Remove Channel Moderator",
    [](Channel& c, const std::string& u, const std::string&) { c.removeModerator(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addRemoveModeratorOut("", c, u); },
    EVENT_MODERATOR_REMOVED, false, false};
const ModerationAction kAddAdmin{
    "add_admin", "Add Channel Admin", [](Channel& c, const std::string& u, const std::string&) { c.addAdmin(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addAddAdminOut("", c, u); },
    EVENT_ADMIN_ADDED, false, false};
const ModerationAction kRemoveAdmin{
    "remove_admin", "Remove Channel Admin",
    [](Channel& c, const std::string& u, const std::string&) { c.removeAdmin(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addRemoveAdminOut("", c, u); },
    EVENT_ADMIN_REMOVED, false, false};
const ModerationAction kAddTrusted{
    "add_trusted", "Add trusted user", [](Channel& c, const std::string& u, const std::string&) { c.addTrusted(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addAddTrustedOut("", c, u); },
    EVENT_TRUSTED_USER_ADDED, false, false};
const ModerationAction kRemoveTrusted{
    "remove_trusted", "Remove trusted user",
    [](Channel& c, const std::string& u, const std::string&) { c.removeTrusted(u); },
    [](History& h, const std::string& c, const std::string& u, double) { h.addRemoveTrustOut("", c, u); },
    EVENT_TRUSTED_USER_REMOVED, false, false};

// Without a channel the event carries just the name, so an action accepted after the channel has
// left the list is still announced.
std::shared_ptr<const Event> adminDetailsEvent(const std::shared_ptr<Channel>& channel, const std::string& name) {
    if (channel) return ChannelAdminDetailsEvent::initWithChannel(*channel);
    auto event = std::make_shared<ChannelAdminDetailsEvent>();
    event->setName(name);
    return event;
}

// The common path of all the actions. It starts the request and returns at once, and everything
// after that happens in the callback, so a caller can't expect the channel to have changed on
// return. Actions without a time limit leave both numbers at kNotGiven.
void moderate(TovikClient& hub, const ModerationAction& action, const std::string& channelName,
              const std::string& user, double releaseTime = NetworkChannelAdminUpdate::kNotGiven,
              double duration = NetworkChannelAdminUpdate::kNotGiven) {
    const auto list = hub.getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    // An action on a channel that is not in the list ends here, with no request and no event.
    if (!channel) return;
    auto request = std::make_shared<NetworkChannelAdminUpdate>(hub.shared_from_this(), channel, action.command, user,
                                                               releaseTime, duration);
    std::weak_ptr<NetworkChannelAdminUpdate> weakRequest = request;
    // The action is captured by reference, which holds because the callers pass constants that
    // live as long as the program. A temporary would dangle by the time the answer comes. Names
    // are copied for the same reason. The channel is held strongly for the actions that use the
    // captured one, while hub and request are held weakly.
    request->runAsync([weakHub = hub.weak_from_this(), weakRequest, &action, channelName, user, duration, channel] {
        const auto hub = weakHub.lock();
        const auto answer = weakRequest.lock();
        if (!hub || !answer) return;
        // A refusal is only logged. As nothing was changed beforehand, there is nothing to undo.
        if (!answer->success()) {
            TLOG_INFO("[QC] {} failed: {}", action.what, user);
            return;
        }
        TLOG_INFO("[QC] {} success: {}", action.what, user);
        std::shared_ptr<Channel> target = channel;
        // The list may have changed while the request was under way, so the channel is looked up
        // again by name. If it is gone the target becomes null, the channel step is skipped, and
        // history and events still go ahead with the names.
        if (!action.capturedChannel) {
            const auto list = hub->getContactList();
            target = list ? list->getChannel(channelName) : nullptr;
        }
        // Captures by reference, which is fine as it runs only inside this callback. It must come
        // after the target is settled, since the event is built from it.
        const auto announce = [&] { hub->sendEvent(adminDetailsEvent(target, channelName)); };
        if (action.eventFirst) announce();
        if (target) action.apply(*target, user, hub->username());
        if (const auto history = hub->getHistory()) action.record(*history, channelName, user, duration);
        if (!action.eventFirst) announce();
        // Comes last, so that a listener finds the role list already changed. Making bob a
        // moderator runs addModerator, the history entry, the details event and then
        // EVENT_MODERATOR_ADDED with "bob".
        if (action.roleEvent != 0) hub->sendEvent(Event::initWithType(action.roleEvent, user));
    });
}

// Serves the workers that take just a channel and a user. The member pointer is copied into the
// row, because the row outlives this call. A missing field reaches the worker as an empty string.
void addPairRow(CommandDispatchTable& table, int id, void (TovikClient::*worker)(const std::string&, const std::string&)) {
    table.add(id, [worker](TovikClient& hub, const CommandValue& data) {
        (hub.*worker)(data["channel"].asText().value_or(""), data["user"].asText().value_or(""));
    });
}

}  // namespace

void addModerationCommandRows(CommandDispatchTable& table) {
    // The block and mute rows are written out because their workers take two numbers more than
    // addPairRow can pass. The keys are "release" and "duration".
    table.add(Id::BLOCK_CHANNEL_USER, [](TovikClient& hub, const CommandValue& data) {
        hub.doBlockChannelUser(data["channel"].asText().value_or(""), data["user"].asText().value_or(""),
                               data["release"].asDouble(), data["duration"].asDouble());
    });
    table.add(Id::MUTE_CHANNEL_USER, [](TovikClient& hub, const CommandValue& data) {
        hub.doMuteChannelUser(data["channel"].asText().value_or(""), data["user"].asText().value_or(""),
                              data["release"].asDouble(), data["duration"].asDouble());
    });
    addPairRow(table, Id::UNBLOCK_CHANNEL_USER, &TovikClient::doUnblockChannelUser);
    addPairRow(table, Id::UNMUTE_CHANNEL_USER, &TovikClient::doUnMuteChannelUser);
    addPairRow(table, Id::KICK_CHANNEL_USER, &TovikClient::doKickChannelUser);
    addPairRow(table, Id::ADD_MODERATOR, &TovikClient::doAddModerator);
    addPairRow(table, Id::REMOVE_MODERATOR, &TovikClient::doRemoveModerator);
    addPairRow(table, Id::ADD_ADMIN, &TovikClient::doAddChannelAdmin);
    addPairRow(table, Id::REMOVE_ADMIN, &TovikClient::doRemoveChannelAdmin);
    addPairRow(table, Id::ADD_TRUSTED_USER, &TovikClient::doAddTrustedUser);
    addPairRow(table, Id::REMOVE_TRUSTED_USER, &TovikClient::doRemoveTrustedUser);
}

// Release time and duration are both doubles and stand side by side in every call down to the
// request. Swapping them would compile without a word, so the order has to be kept.
void TovikClient::doBlockChannelUser(const std::string& channel, const std::string& user, double releaseTime,
                                     double duration) {
    moderate(*this, kBlock, channel, user, releaseTime, duration);
}
// The times stay at their defaults, so the request is told that none were given.
void TovikClient::doUnblockChannelUser(const std::string& channel, const std::string& user) {
    moderate(*this, kUnblock, channel, user);
}
// Takes the same arguments as the block, but acts on the channel object found when the request was
// made and announces first, as kMute's two flags say.
void TovikClient::doMuteChannelUser(const std::string& channel, const std::string& user, double releaseTime,
                                    double duration) {
    moderate(*this, kMute, channel, user, releaseTime, duration);
}
void TovikClient::doUnMuteChannelUser(const std::string& channel, const std::string& user) {
    moderate(*this, kUnMute, channel, user);
}
// Its lasting local trace is the history entry, as the channel copy is not altered.
void TovikClient::doKickChannelUser(const std::string& channel, const std::string& user) {
    moderate(*this, kKick, channel, user);
}
void TovikClient::doAddModerator(const std::string& channel, const std::string& user) {
    moderate(*this, kAddModerator, channel, user);
}
void TovikClient::doRemoveModerator(const std::string& channel, const std::string& user) {
    moderate(*this, kRemoveModerator, channel, user);
}
// Sends "add_admin" and changes the admin list only, with no effect on the moderator list.
void TovikClient::doAddChannelAdmin(const std::string& channel, const std::string& user) {
    moderate(*this, kAddAdmin, channel, user);
}
void TovikClient::doRemoveChannelAdmin(const std::string& channel, const std::string& user) {
    moderate(*this, kRemoveAdmin, channel, user);
}
void TovikClient::doAddTrustedUser(const std::string& channel, const std::string& user) {
    moderate(*this, kAddTrusted, channel, user);
}
// On acceptance takes the user off the channel's trusted list and sends EVENT_TRUSTED_USER_REMOVED
// after the details event.
void TovikClient::doRemoveTrustedUser(const std::string& channel, const std::string& user) {
    moderate(*this, kRemoveTrusted, channel, user);
}

}  // namespace tovik
