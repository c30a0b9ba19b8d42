/*
 * Fills the shared restriction list with what is particular to blocked users: a table of texts,
 * codes and plain functions that the base class calls to request, read and release entries.
 */
#include "ui/moderation/BlockedUsersViewController.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"

namespace tovik {

namespace {

// The cast is unchecked. It holds because pageOf below fills its page from blockedUsers() alone;
// an entry of another type here would be undefined behaviour.
const BlockedUserEntry& blocked(const UserModerationEntry& entry) {
    return static_cast<const BlockedUserEntry&>(entry);
}

const RestrictionListFamily kBlocked{
    "menu_blocked_users",
    "getting_blocked_users",
    EVENT_BLOCKED_CHANNEL_USERS,
    CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED,
    "blocked_channel_users_empty",
    "users_blocked_info",
    "users_blocked_info_limit",
    "blocked_user_info",
    10,
    "/Talk/{}/ChannelUsers/BlockedUsers",
    std::nullopt,
    [](const std::string& channel, int64_t limit, const std::string& filter) {
        Tovik::getClient()->getBlockedChannelUsers(channel, 0, limit, false, filter);
    },
    [](const Channel& channel) { return channel.blockedUsersExTotalCount(); },
    [](const Event& event) {
        // An event of another type gives an empty page rather than a failure.
        std::vector<std::shared_ptr<UserModerationEntry>> page;
        if (const auto* blockedPage = dynamic_cast<const BlockedChannelUsersEvent*>(&event))
            for (const auto& entry : blockedPage->blockedUsers()) page.push_back(entry);
        return page;
    },
    [](const UserModerationEntry& entry) { return blocked(entry).blockedBy(); },
    [](const UserModerationEntry& entry) { return blocked(entry).timeBlocked(); },
    [](Channel& channel, const std::string& user) {
        // The channel's own list changes at once, without waiting for an answer from the hub.
        channel.removeBlockedUserEx(user);
        Tovik::getClient()->unblockChannelUser(channel.name().value_or(""), user);
    },
};

}  // namespace

std::shared_ptr<BlockedUsersViewController> BlockedUsersViewController::initWithChannel(
    std::shared_ptr<Channel> channel) {
    return std::make_shared<BlockedUsersViewController>(std::move(channel));
}

// The base keeps a reference to kBlocked, which works because the constant lives as long as the
// program.
BlockedUsersViewController::BlockedUsersViewController(std::shared_ptr<Channel> channel)
    : ChannelRestrictionListViewController(std::move(channel), kBlocked) {}

void BlockedUsersViewController::tellDelegate() {
    if (const auto opener = delegate.lock()) opener->blockedUsersViewController(*this);
}

}  // namespace tovik
