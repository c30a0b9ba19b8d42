/*
 * Supplies what the shared restriction list screen needs to show muted users: kMuted bundles
 * strings, event codes, a path, a row height and the functions that request a page, turn its event
 * into entries, read an entry's details and lift a mute. The constructor passes this bundle to the
 * base class. The class itself adds only its creation and the call to its delegate.
 */
#include "ui/moderation/MutedChannelUsersViewController.h"

#include "contacts/Channel.h"
#include "contacts/MutedUserEntry.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"

namespace tovik {

namespace {

// The entry must really be a MutedUserEntry, as static_cast checks nothing; the page reader below
// takes its entries from mutedUsers() alone.
const MutedUserEntry& muted(const UserModerationEntry& entry) { return static_cast<const MutedUserEntry&>(entry); }

const RestrictionListFamily kMuted{
    "menu_muted_users",
    "getting_muted_users",
    EVENT_MUTED_CHANNEL_USERS,
    CLIENT_ERROR_MUTED_CHANNEL_USERS_FAILED,
    "muted_channel_users_empty",
    "users_muted_info",
    "users_muted_info_limit",
    "muted_user_info",
    51,
    "/ChannelProfile/{}/MutedUsers",
    MutedChannelUsersViewController::kRowHeight,
    [](const std::string& channel, int64_t limit, const std::string& filter) {
        Tovik::getClient()->getMutedChannelUsers(channel, 0, limit, false, filter);
    },
    [](const Channel& channel) { return channel.mutedUsersExTotalCount(); },
    [](const Event& event) {
        std::vector<std::shared_ptr<UserModerationEntry>> page;
        // An event of another type fails the cast and yields an empty page.
        if (const auto* mutedPage = dynamic_cast<const MutedChannelUsersEvent*>(&event))
            for (const auto& entry : mutedPage->mutedUsers()) page.push_back(entry);
        return page;
    },
    [](const UserModerationEntry& entry) { return muted(entry).mutedBy(); },
    [](const UserModerationEntry& entry) { return muted(entry).timeMuted(); },
    [](Channel& channel, const std::string& user) {
        // The local channel is updated first, without waiting for the hub to answer the unmute
        // request.
        channel.removeMutedUserEx(user);
        Tovik::getClient()->unMuteChannelUser(channel.name().value_or(""), user);
    },
};

}  // namespace

std::shared_ptr<MutedChannelUsersViewController> MutedChannelUsersViewController::initWithChannel(
    std::shared_ptr<Channel> channel) {
    return std::make_shared<MutedChannelUsersViewController>(std::move(channel));
}

MutedChannelUsersViewController::MutedChannelUsersViewController(std::shared_ptr<Channel> channel)
    : ChannelRestrictionListViewController(std::move(channel), kMuted) {}

void MutedChannelUsersViewController::tellDelegate() {
    if (const auto opener = delegate.lock()) opener->mutedChannelUsersViewController(*this);
}

}  // namespace tovik
