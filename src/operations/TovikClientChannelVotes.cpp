// Votes, reputation and channel invitations, and the notices other parts of the
// system raise through the hub: a failed list edit among them.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "contacts/ContactInvitation.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "operations/CommandLogText.h"
#include "requests/DuplicateEntry.h"
#include "requests/DuplicateManager.h"
#include "requests/NetworkChannelUserInvite.h"
#include "requests/NetworkChannelVote.h"
#include "requests/NetworkGetUserRepRank.h"
#include "wire/ProtocolParser.h"
#include "signin/AccountManager.h"

#include <array>

namespace tovik {

namespace {

// The two failures that undo a local list edit. The request engine's own texts for
// a request without an answer ("connect error", "send error", "read error") leave
// the change in place.
bool undoesTheEdit(const std::string& error) {
    constexpr std::array<const char*, 2> kTexts = {"connect failed", "send failed"};
    for (const char* text : kTexts)
        if (text::equalsIgnoreCase(error, std::string(text))) return true;
    return false;
}

std::string upperCase(const std::string& text) {
    std::string upper = text;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

void addChannelVoteCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::CHANNEL_VOTE, [](TovikClient& hub, const CommandValue& data) {
        hub.doChannelVote(data["channelname"].asText().value_or(""), data["vid"].asText().value_or(""),
                          data["action"].asText().value_or(""));
    });
    table.add(InternalCommandId::GET_CHANNEL_USERS_REPUTATION, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelTopUsers(data["channel"].asText().value_or(""));
    });
    table.add(InternalCommandId::GET_CHANNEL_USER_REPUTATION, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelUserReputation(data["channel"].asText(), data["user"].asText().value_or(""));
    });
    table.add(InternalCommandId::GET_USER_REPUTATION, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetChannelUserReputation(std::nullopt, data["user"].asText().value_or(""));
    });
    table.add(InternalCommandId::CHANNEL_INVITATION, [](TovikClient& hub, const CommandValue& data) {
        std::vector<std::string> users;
        for (const auto& user : data["invitedusers"].asList())
            if (const auto name = user.asText()) users.push_back(*name);
        hub.doInviteUsersToChannel(data["channelname"].asText().value_or(""), users);
    });
}

void addChannelInviteRow(IncomingCommandTable& table) {
    table.add("channel_invite", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                   const std::shared_ptr<ProtocolParser>& parser,
                                   const nlohmann::json& json) { hub.onChannelInvite(connection, parser, json); });
}

// --- Votes and reputation ---

void TovikClient::doChannelVote(const std::string& channelName, const std::string& vid, const std::string& action) {
    const auto list = getContactList();
    const auto channel = list ? list->getChannel(channelName) : nullptr;
    if (!channel) {
        TLOG_ERROR("[QC]doChannelVote channel [{}] not in our contact list", channelName);
        return;
    }
    auto request = std::make_shared<NetworkChannelVote>(shared_from_this(), channel, action, vid);
    std::weak_ptr<NetworkChannelVote> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest, channelName, vid, action] {
        const auto hub = weakHub.lock();
        const auto vote = weakRequest.lock();
        if (!hub || !vote) return;
        const bool success = vote->success();
        if (success) {
            const auto list = hub->getContactList();
            if (const auto voted = list ? list->getChannel(channelName) : nullptr)
                voted->setVotesLeft(static_cast<int>(vote->votesLeft()));
            if (const auto history = hub->getHistory())
                history->updateHistoryItemVoteActivity(vid, static_cast<int32_t>(vote->likes()),
                                                       static_cast<int32_t>(vote->unlikes()),
                                                       static_cast<int32_t>(vote->timestamp()), action);
        } else {
            TLOG_ERROR("[QC] doChannelVote failed vid:{}", vid);
        }
        hub->sendEvent(VoteEvent::initWithVoteStatus(vid, success));
    });
}

void TovikClient::doGetChannelTopUsers(const std::string& channel) {
    auto request = std::make_shared<NetworkGetUserRepRank>(shared_from_this(), channel);
    std::weak_ptr<NetworkGetUserRepRank> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest] {
        const auto hub = weakHub.lock();
        const auto answer = weakRequest.lock();
        if (!hub || !answer) return;
        if (answer->success() && answer->arrayTopUsers())
            hub->sendEvent(Event::initWithType(EVENT_CHANNEL_TOP_USERS, *answer->arrayTopUsers()));
        else
            hub->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_TOP_USERS_FAILED, "", std::any()));
    });
}

void TovikClient::doGetChannelUserReputation(const std::optional<std::string>& channel, const std::string& user) {
    auto request = std::make_shared<NetworkGetUserRepRank>(shared_from_this(), user, channel, true);
    std::weak_ptr<NetworkGetUserRepRank> weakRequest = request;
    request->runAsync([weakHub = weak_from_this(), weakRequest] {
        const auto hub = weakHub.lock();
        const auto answer = weakRequest.lock();
        if (!hub || !answer) return;
        if (answer->success())
            hub->sendEvent(Event::initWithType(EVENT_CHANNEL_USER_REPUTATION, answer->rrDetails()));
        else
            hub->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_CHANNEL_USER_REPUTATION_FAILED, "", std::any()));
    });
}

// --- Channel invitations ---

void TovikClient::doInviteUsersToChannel(const std::string& channelName, const std::vector<std::string>& users) {
    if (users.empty()) return;
    const auto list = getContactList();
    if (!list) return;
    for (const auto& name : users) {
        const auto channel = list->getChannel(channelName);
        const auto contact = list->getContact(name, ContactTypeUser);
        const std::string hash =
            channel && channel->isPasswordProtected() ? channel->passwordOnlyHash().value_or("") : std::string();
        if (const auto invite = NetworkChannelUserInvite::create(shared_from_this(), contact, channelName, hash))
            invite->runAsync(nullptr);
        sendEvent(TrackerEvent::initWithCategory("usage", "ch_inv_sent", channelName,
                                                 static_cast<double>(users.size()), true));
    }
}

void TovikClient::onChannelInvite(const std::shared_ptr<TovikConnection>& connection,
                                  const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const std::string sender = parser ? parser->username() : std::string();
    if (sender.empty() || !parser->isContactSignatureValid(false)) return;
    const std::string channelName = JsonHelper::stringForKey(json, "name", "").value_or("");
    const std::string hash = JsonHelper::stringForKey(json, "ph", "").value_or("");
    const auto* ts = json.is_object() && json.contains("ts") && json["ts"].is_number() ? &json["ts"] : nullptr;
    const double time = ts ? JsonHelper::doubleValue(*ts) : kit::Clock::now();
    const auto list = getContactList();
    const auto contact = list ? list->getContact(sender, ContactTypeUser) : nullptr;
    if (contact) {
        if (getDuplicateManager()->isDuplicateChannelInvite(
                std::make_shared<DuplicateChannelInviteEntry>(channelName, sender))) {
            TLOG_ERROR("[QC] Ignore duplicate channel invite {}", channelName);
        } else if (text::equalsIgnoreCase(sender, AccountManager::getActiveAccount()->username())) {
            TLOG_ERROR("[QC] onChannelInvite: ERROR - Invite to ourself");
        } else if (addChannelInvite(ChannelInvitation::initWithChannel(channelName, sender, hash, std::nullopt, time))) {
            sendEvent(ChannelInviteUserEvent::initWithChannel(channelName, sender, hash));
            TLOG_INFO("[QC] Channel ({}) Invite from {}", channelName, sender);
            std::string message = SystemHelper::localize("status_invited_to_channel", "%user%", sender);
            message = text::replace(message, "%channel%", channelName);
            sendEvent(InfoEvent::initWithType(InfoEvent::INFO_CHANNEL_INVITATION, message, channelName));
        }
    }
    replyWithMessage(contact, connection, parser, std::nullopt);
}

bool TovikClient::addChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    if (!invitation || invitation->channelName().empty()) return false;
    const auto list = getContactList();
    if (!list) return false;
    const auto listed = std::dynamic_pointer_cast<Channel>(list->getContact(invitation->channelName(), ContactTypeChannel));
    if (!listed) {
        if (list->hasIncomingChannelInvite(invitation)) return false;
        list->addIncomingChannelInvite(invitation);
        if (ssApiSupported()) {
            ssapiIncomingChannelInvite({invitation}, true);
        } else {
            invalidateContactList();
            saveContactList();
        }
        return true;
    }
    const std::string current = listed->passwordOnlyHash().value_or("");
    const std::string offered = invitation->passwordHash().value_or("");
    // An invitation without a hash says nothing about the password: it never
    // clears the one the channel has.
    if (current.empty() || offered.empty() || current == offered) return false;
    listed->setPasswordOnlyHash(offered);
    listed->setPasswordHash(StringHelper::md5hex(offered + upperCase(username())));
    listed->setInvalidPassword(false);
    listed->setPhoneVerificationRequirement(0);
    if (ssApiSupported()) {
        saveChannelPassword(listed->name().value_or(""), offered);
        doSaveContactListSSA();
    } else {
        invalidateContactList();
        doSaveContactList();
    }
    return false;
}

void TovikClient::removeChannelInvite(const std::shared_ptr<ChannelInvitation>& invitation) {
    const auto list = getContactList();
    if (!invitation || invitation->channelName().empty() || !list) return;
    list->removeIncomingChannelInvite(invitation);
    if (ssApiSupported()) {
        ssapiIncomingChannelInvite({invitation}, false);
    } else {
        invalidateContactList();
        saveContactList();
    }
}

bool TovikClient::confirmInvitedUserByCode(const std::string& code, const std::string& username) {
    const auto list = getContactList();
    const auto invitation = list ? list->getOutgoingContactInvite(code) : nullptr;
    if (!invitation) return false;
    TLOG_INFO("[QC] confirmInvitedUser: {}", username);
    list->removeOutgoingContactInvite(code);
    onContactListChangedNotify(false);
    if (ssApiSupported()) {
        ssapiOutgoingContactInvite({invitation}, false);
    } else {
        invalidateContactList();
        saveContactList();
    }
    sendEvent(TrackerEvent::initWithCategory("usage", "user_inv_done", username, 0, true));
    return true;
}

void TovikClient::onChannelUsersChanged(const std::shared_ptr<Contact>& channel) {
    if (channel) sendEvent(Event::initWithType(EVENT_CHANNEL_USERS_CHANGED, channel->name().value_or("")));
}

void TovikClient::onChannelSubscribeStarted() {
    ++contactListChangeNotices_;
    onContactListChangedNotify(false);
}

void TovikClient::onSmartSupernodeApiFailed(const std::string& command, const std::string& error,
                                            const nlohmann::json& data) {
    TLOG_ERROR("[QC] onSmartSupernodeApiFailed error: {} : {}", error, commandLogText(data));
    if (undoesTheEdit(error)) rollbackSSA(command, data);
    sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED, command, data));
}

}  // namespace tovik
