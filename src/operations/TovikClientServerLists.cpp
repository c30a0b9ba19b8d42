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
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "signin/LoginServerConnector.h"
#include "signin/LoginServerError.h"

#include <algorithm>

namespace tovik {

namespace {

using Id = InternalCommandId;
using nlohmann::json;

constexpr int64_t kAdminBlockedPage = 200;

std::string textOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t integerOf(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<int64_t>() : 0;
}

const json& arrayOf(const json& object, const char* key) {
    static const json empty = json::array();
    const auto it = object.find(key);
    return it != object.end() && it->is_array() ? *it : empty;
}

// One blocked or muted entry of an answer: the release time is -1 for no end.
struct ModerationItem {
    std::string user, by;
    double time = 0, release = -1;
    bool released() const { return release != -1 && release < kit::Clock::now(); }
};

ModerationItem itemOf(const json& entry) {
    ModerationItem item;
    if (!entry.is_object()) return item;
    item.user = textOf(entry, "n");
    item.by = textOf(entry, "m");
    const auto t = entry.find("t");
    item.time = t != entry.end() && t->is_number() ? t->get<double>() : kit::Clock::now();
    const auto r = entry.find("r");
    if (r != entry.end() && r->is_number()) item.release = r->get<double>();
    return item;
}

// The entries of a blocked or muted page that are still in force, as records,
// each also kept in the channel when saving.
template <class Entry>
std::vector<std::shared_ptr<Entry>> keptEntries(const json& items, const char* worker,
                                                const std::function<void(const std::shared_ptr<Entry>&)>& keep) {
    std::vector<std::shared_ptr<Entry>> result;
    for (const auto& raw : items) {
        const auto item = itemOf(raw);
        if (!item.user.empty() && item.released())
            TLOG_ERROR("[QC] {} - Skipping {} already released from block", worker, item.user);
        if (item.user.empty() || item.released()) {
            TLOG_ERROR("[QC] {} - Missing user", worker);
            continue;
        }
        auto entry = Entry::initWithUser(item.user, item.by, item.time);
        entry->setReleaseTime(item.release);
        result.push_back(entry);
        if (keep) keep(entry);
    }
    return result;
}

void addPagedRow(CommandDispatchTable& table, int id,
                 void (TovikClient::*worker)(const std::string&, int64_t, int64_t, bool, const std::string&, bool)) {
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
    table.add(Id::CHANNEL_USER_BLOCKED_ON_SERVER, [](TovikClient& hub, const CommandValue& data) {
        hub.doIsUserBlockedOnServer(data["user"].asText().value_or(""), data["channel"].asText().value_or(""));
    });
    table.add(Id::GET_CHANNEL_TRUSTED_USERS, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelTrustedUsers(data.asText().value_or(""));
    });
    table.add(Id::GET_CHANNEL_ADMIN_DETAILS, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelAdminDetails(data.asText().value_or(""));
    });
}

void TovikClient::doGetBlockedChannelUsers(const std::string& channelName, int64_t offset, int64_t limit, bool exact,
                                           const std::string& filter, bool saveInChannel) {
    TLOG_INFO("[QC] doGetBlockedChannelUsers: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    const auto answer = channel && connector
                            ? connector->getBlockedEx(channelName, offset, limit, exact, filter, nullptr)
                            : std::nullopt;
    if (!answer) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED));
        return;
    }
    // The server's total counts every blocked user, not only this page's.
    channel->setBlockedUsersExTotalCount(static_cast<int>(integerOf(*answer, "users_blocked")));
    if (saveInChannel) channel->resetBlockedEx();
    auto kept = keptEntries<BlockedUserEntry>(arrayOf(*answer, "blocked"), "doGetBlockedChannelUsers",
                                              [&](const std::shared_ptr<BlockedUserEntry>& entry) {
                                                  if (saveInChannel) channel->addBlockedUserEx(entry);
                                              });
    sendEvent(BlockedChannelUsersEvent::initWithChannel(channelName, std::move(kept)));
}

void TovikClient::doGetMutedChannelUsers(const std::string& channelName, int64_t offset, int64_t limit, bool exact,
                                         const std::string& filter, bool saveInChannel) {
    TLOG_INFO("[QC] doGetMutedChannelUsers: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    const auto answer = channel && connector
                            ? connector->getMutedEx(channelName, offset, limit, exact, filter, nullptr)
                            : std::nullopt;
    if (!answer) {
        sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_MUTED_CHANNEL_USERS_FAILED));
        return;
    }
    channel->setMutedUsersExTotalCount(static_cast<int>(integerOf(*answer, "users_muted")));
    if (saveInChannel) channel->resetMutedEx();
    auto kept = keptEntries<MutedUserEntry>(arrayOf(*answer, "muted"), "doGetMutedChannelUsers",
                                            [&](const std::shared_ptr<MutedUserEntry>& entry) {
                                                if (saveInChannel) channel->addMutedUserEx(entry);
                                            });
    sendEvent(MutedChannelUsersEvent::initWithChannel(channelName, std::move(kept)));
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
    channel->setTrustedUsersExTotalCount(static_cast<int>(integerOf(*answer, "trusted_users")));
    if (saveInChannel) channel->resetTrustedUsers();
    const auto& items = arrayOf(*answer, "trusted");
    std::vector<std::string> names;
    for (const auto& item : items) {
        const std::string name = item.is_string() ? item.get<std::string>() : std::string();
        if (name.empty()) {
            TLOG_ERROR("[QC] doGetTrustedChannelUsers - Missing user");
            continue;
        }
        names.push_back(name);
        if (saveInChannel) channel->addTrusted(name);
    }
    if (channel->trustedUsersExTotalCount() == 0) channel->setTrustedUsersExTotalCount(static_cast<int>(items.size()));
    sendEvent(TrustedChannelUsersEvent::initWithChannel(channelName, std::move(names)));
}

void TovikClient::doIsUserBlockedOnServer(const std::string& user, const std::string& channelName) {
    TLOG_INFO("[QC] isUserBlocked: get admin details for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    const auto connector = getLoginServerConnector();
    const auto answer =
        channel && connector ? connector->getBlockedEx(channelName, 0, 0, true, user, nullptr) : std::nullopt;
    bool blocked = false;
    if (answer) {
        // Any entry of the user still in force blocks, however many the server lists.
        for (const auto& raw : arrayOf(*answer, "blocked")) {
            const auto item = itemOf(raw);
            if (!text::equalsIgnoreCase(item.user, user)) continue;
            if (item.released())
                TLOG_ERROR("[QC] doIsUserBlockedOnServer - Skipping {} already released from block", user);
            else
                blocked = true;
        }
    }
    sendEvent(BlockedChannelUsersEvent::initWithChannel(channel ? channelName : std::string(), user, blocked));
}

void TovikClient::doGetChannelTrustedUsers(const std::string& channelName) {
    TLOG_INFO("[QC] doGetChannelTrustedUsers: for {}", channelName);
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    if (!channel) return;
    const auto connector = getLoginServerConnector();
    const auto answer = connector ? connector->getChannelTrustedUsers(channelName, nullptr) : std::nullopt;
    std::vector<std::string> names;
    if (answer)
        for (const auto& item : *answer)
            if (item.is_string()) names.push_back(item.get<std::string>());
    channel->setTrustedUsersList(&names);
    if (answer) TLOG_INFO("[QC] Received trusted users for {}", channelName);
    sendEvent(ChannelProtectedDetailsEvent::initWithName(channelName, !answer));
}

void TovikClient::doGetChannelAdminDetails(const std::string& channelName) {
    const auto list = getContactList();
    if (!list || !list->getChannel(channelName) || Version::isMesh()) return;
    const auto connector = getLoginServerConnector();
    LoginServerError error;
    const auto answer = connector ? connector->getAdminDetails(channelName, &error) : std::nullopt;
    const auto event = ChannelAdminDetailsEvent::initWithName(channelName, answer.value_or(json()));
    const auto channel = list->getChannel(event->name());
    const std::string me = username();
    const auto isMe = [&](const std::string& name) { return !me.empty() && text::equalsIgnoreCase(name, me); };
    if (!answer) {
        if (channel && error.code == CLIENT_ERROR_CHANNEL_STAFF_LIST_FAILED && !isMe(channel->owner().value_or(""))) {
            channel->resetModerators();
            sendEvent(event);
        }
        return;
    }
    if (!channel) return;
    channel->setOwner(event->owner());
    if (isMe(event->owner())) channel->setIsMine(true);
    // The own roles follow the server both ways: a user no longer listed has lost them.
    const auto fill = [&](const std::vector<std::string>& names, void (Channel::*reset)(),
                          void (Channel::*add)(const std::string&)) {
        (channel.get()->*reset)();
        bool listed = false;
        for (const auto& name : names) {
            (channel.get()->*add)(name);
            listed = listed || isMe(name);
        }
        return listed;
    };
    channel->setIsModerator(fill(event->moderator(), &Channel::resetModerators, &Channel::addModerator));
    channel->setIsAdmin(fill(event->admins(), &Channel::resetAdmins, &Channel::addAdmin));
    onContactChangedNotify(channel, true);
    sendEvent(event);
    doGetBlockedChannelUsers(channelName, 0, kAdminBlockedPage, false, "", true);
    channel->setReceivedAdminDetails(true);
}

}  // namespace tovik
