// The login server's lists of a channel's users: blocked, muted and trusted page
// by page, one user's block, the trusted names and the staff with the user's own
// roles.
#include "hub/TovikClient.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/MutedUserEntry.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "operations/ServerListPages.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServerError.h"

#include <algorithm>

namespace tovik {

namespace {

using Id = InternalCommandId;
using nlohmann::json;

// The size of the one page of blocked users that doGetChannelAdminDetails fetches, starting at
// offset 0.
constexpr int64_t kAdminBlockedPage = 200;

// Builds the table row for any worker with this signature. The final true is saveInChannel, so a
// page asked for by command replaces the one stored in the channel.
void addPagedRow(CommandDispatchTable& table, int id,
                 void (TovikClient::*worker)(const std::string&, int64_t, int64_t, bool, const std::string&, bool)) {
    // The member pointer is captured by value because the row is used long after this function has
    // returned.
    table.add(id, [worker](TovikClient& hub, const CommandValue& data) {
        (hub.*worker)(data["channel"].asText().value_or(""), data["offset"].asInteger(), data["limit"].asInteger(),
                      data["exact"].asBool(), data["filter"].asText().value_or(""), true);
    });
}

}  // namespace

void addServerListCommandRows(CommandDispatchTable& table) {
    addPagedRow(table, Id::GET_BLOCKED_CHANNEL_USERS, &TovikClient::doGetBlockedChannelUsers);
    addPagedRow(table, Id::GET_MUTED_CHANNEL_USERS, &TovikClient::doGetMutedChannelUsers);
    addPagedRow(table, Id::GET_TRUSTED_CHANNEL_USERS, &TovikClient::doGetTrustedChannelUsersEx);
    // The data has "channel" and "user" keys, but the worker takes the user first.
    table.add(Id::CHANNEL_USER_BLOCKED_ON_SERVER, [](TovikClient& hub, const CommandValue& data) {
        hub.doIsUserBlockedOnServer(data["user"].asText().value_or(""), data["channel"].asText().value_or(""));
    });
    // These last two commands carry the channel name as their whole data, so the text is read
    // without a key.
    table.add(Id::GET_CHANNEL_TRUSTED_USERS, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelTrustedUsers(data.asText().value_or(""));
    });
    table.add(Id::GET_CHANNEL_ADMIN_DETAILS, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelAdminDetails(data.asText().value_or(""));
    });
}

// Fetches one page of blocked users and reports it in one event: the page on success, an error
// otherwise. The muted and trusted workers below follow the same steps with their own calls.
void TovikClient::doGetBlockedChannelUsers(const std::string& channelName, int64_t offset, int64_t limit, bool exact,
                                           const std::string& filter, bool saveInChannel) {
    TLOG_INFO("[QC] doGetBlockedChannelUsers: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    // The server is asked only for a listed channel and with a connector at hand; otherwise the
    // answer stays empty and takes the same error path as a failed request.
    const auto answer = channel && connector
                            ? connector->getBlockedEx(channelName, offset, limit, exact, filter, nullptr)
                            : std::nullopt;
    if (!answer) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED));
        return;
    }
    // From here on channel cannot be null, because an answer exists only if the channel was found.
    auto page = ServerListPages::blocked(*answer);
    // The total is stored even when the page itself is not kept in the channel.
    channel->setBlockedUsersExTotalCount(page.total);
    if (saveInChannel) {
        // Emptied first, so the channel holds just the latest page: after a fetch at offset 0 and
        // another at offset 50, only the entries of the second remain.
        channel->resetBlockedEx();
        for (const auto& entry : page.entries) channel->addBlockedUserEx(entry);
    }
    // The entries are moved into the event, so this must come after the loop that reads them.
    sendEvent(BlockedChannelUsersEvent::initWithChannel(channelName, std::move(page.entries)));
}

void TovikClient::doGetMutedChannelUsers(const std::string& channelName, int64_t offset, int64_t limit, bool exact,
                                         const std::string& filter, bool saveInChannel) {
    TLOG_INFO("[QC] doGetMutedChannelUsers: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    // A missing channel, a missing connector and a failed request all give an empty answer and end
    // in the one muted-users error.
    const auto answer = channel && connector
                            ? connector->getMutedEx(channelName, offset, limit, exact, filter, nullptr)
                            : std::nullopt;
    if (!answer) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_MUTED_CHANNEL_USERS_FAILED));
        return;
    }
    auto page = ServerListPages::muted(*answer);
    channel->setMutedUsersExTotalCount(page.total);
    // With saveInChannel false the stored page stays as it was, and the entries reach listeners
    // through the event alone.
    if (saveInChannel) {
        channel->resetMutedEx();
        for (const auto& entry : page.entries) channel->addMutedUserEx(entry);
    }
    sendEvent(MutedChannelUsersEvent::initWithChannel(channelName, std::move(page.entries)));
}

void TovikClient::doGetTrustedChannelUsersEx(const std::string& channelName, int64_t offset, int64_t limit,
                                             bool exact, const std::string& filter, bool saveInChannel) {
    TLOG_INFO("[QC] doGetTrustedChannelUsers: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    const auto answer = channel && connector
                            ? connector->getChannelTrustedUsersEx(channelName, offset, limit, exact, filter, nullptr)
                            : std::nullopt;
    if (!answer) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_TRUSTED_CHANNEL_USERS_FAILED));
        return;
    }
    auto page = ServerListPages::trusted(*answer);
    channel->setTrustedUsersExTotalCount(page.total);
    if (saveInChannel) {
        channel->resetTrustedUsers();
        // Trusted users are kept as plain names, where the blocked and muted pages hold entry
        // objects.
        for (const auto& name : page.names) channel->addTrusted(name);
    }
    sendEvent(TrustedChannelUsersEvent::initWithChannel(channelName, std::move(page.names)));
}

void TovikClient::doIsUserBlockedOnServer(const std::string& user, const std::string& channelName) {
    TLOG_INFO("[QC] isUserBlocked: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    // Asks for an exact match with the user's name as the filter, in place of paging through the
    // whole list.
    const auto answer =
        channel && connector ? connector->getBlockedEx(channelName, 0, 0, true, user, nullptr) : std::nullopt;
    // The answer is searched for the user again, so a reply that merely contains entries does not
    // count as a block. A failed request gives false.
    const bool blocked = answer && ServerListPages::blocks(*answer, user);
    // For a channel that is not listed the event carries an empty channel name, which lets a
    // listener tell that case from a plain "not blocked".
    sendEvent(BlockedChannelUsersEvent::initWithChannel(channel ? channelName : std::string(), user, blocked));
}

void TovikClient::doGetChannelTrustedUsers(const std::string& channelName) {
    TLOG_INFO("[QC] doGetChannelTrustedUsers: for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    // An unlisted channel ends here without an event, unlike in the paged workers.
    if (!channel) return;
    const auto connector = getLoginServerConnector();
    const auto answer = connector ? connector->getChannelTrustedUsers(channelName, nullptr) : std::nullopt;
    // Stays empty when the request fails, and the channel is then given the empty list. Items that
    // are not strings are skipped, because get<std::string>() would throw on them.
    std::vector<std::string> names;
    if (answer)
        for (const auto& item : *answer)
            if (item.is_string()) names.push_back(item.get<std::string>());
    channel->setTrustedUsersList(&names);
    if (answer) TLOG_INFO("[QC] Received trusted users for {}", channelName);
    // The flag is true when no answer came, so a listener can tell a failure from a channel
    // without trusted users.
    sendEvent(ChannelProtectedDetailsEvent::initWithName(channelName, !answer));
}

// Brings the owner, the staff and the user's own roles in line with the server, then fetches the
// blocked users. It does nothing in mesh or for an unlisted channel.
void TovikClient::doGetChannelAdminDetails(const std::string& channelName) {
    const auto list = getContactList();
    if (!list || !list->getChannel(channelName) || Version::isMesh()) return;
    const auto connector = getLoginServerConnector();
    LoginServerError error;
    const auto answer = connector ? connector->getAdminDetails(channelName, &error) : std::nullopt;
    // Built even without an answer, from a null JSON value, because the failure branch below may
    // send it too.
    const auto event = ChannelAdminDetailsEvent::initWithName(channelName, answer.value_or(json()));
    // Looked up by the name in the event, which need not lead to a listed channel; hence the null
    // tests that follow.
    const auto channel = list->getChannel(event->name());
    const std::string me = username();
    // Names are compared without regard to case. An empty own name matches nobody, otherwise an
    // empty owner would count as this user.
    const auto isMe = [&](const std::string& name) { return !me.empty() && text::equalsIgnoreCase(name, me); };
    if (!answer) {
        // Only this error code clears the moderators, and only if the user is not the owner. After
        // any other failure the channel keeps what it had and no event is sent.
        if (channel && error.code == CLIENT_ERROR_CHANNEL_STAFF_LIST_FAILED && !isMe(channel->owner().value_or(""))) {
            channel->resetModerators();
            sendEvent(event);
        }
        return;
    }
    if (!channel) return;
    channel->setOwner(event->owner());
    // The flag is only raised here; a different owner does not lower it in this method.
    if (isMe(event->owner())) channel->setIsMine(true);
    // The own roles follow the server both ways: a user no longer listed has lost them.
    const auto fill = [&](const std::vector<std::string>& names, void (Channel::*reset)(),
                          void (Channel::*add)(const std::string&)) {
        (channel.get()->*reset)();
        // The list is emptied before this loop, so a name the server dropped disappears. The
        // member pointers let one loop serve both roles, and the result says whether the user is
        // in the list: for "bob", the names "Ann" and "BOB" give true.
        bool listed = false;
        for (const auto& name : names) {
            (channel.get()->*add)(name);
            listed = listed || isMe(name);
        }
        return listed;
    };
    // Filling the list and setting the own role happen in one step, so the two come from the same
    // answer.
    channel->setIsModerator(fill(event->moderator(), &Channel::resetModerators, &Channel::addModerator));
    channel->setIsAdmin(fill(event->admins(), &Channel::resetAdmins, &Channel::addAdmin));
    onContactChangedNotify(channel, true);
    sendEvent(event);
    // Runs after the details event, so listeners get the staff first and then a second event with
    // the blocked users or the error for them.
    doGetBlockedChannelUsers(channelName, 0, kAdminBlockedPage, false, "", true);
    // Set last and regardless of how the blocked users' request ended.
    channel->setReceivedAdminDetails(true);
}

}  // namespace tovik
