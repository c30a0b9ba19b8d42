/*
 * Builds the events that report a channel's administration details, invitations and votes; the
 * factories fill an event and return it, and sending it is left to the caller. Administration
 * details come either from a Channel object or from a JSON response, which parseResponse reads
 * leniently, passing over missing or wrongly typed fields without an error. Vote events come in
 * three types, and the type tells a receiver which fields were filled.
 */
#include "hub/events/ChannelEvents.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "kit/clock/Clock.h"

namespace tovik {
namespace {

// Adds to the names already there. Elements that are not strings are skipped, so ["ann", 5, "bob"]
// adds two names; a missing key or a value that is no array adds none.
void appendNames(const nlohmann::json& response, const char* key, std::vector<std::string>& names) {
    const auto found = response.find(key);
    if (found == response.end() || !found->is_array()) return;
    for (const auto& name : *found)
        if (name.is_string()) names.push_back(name.get<std::string>());
}

// Accepts 1 and 0 as well as true and false. Everything else is false, including the string "true"
// and null.
bool booleanValue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

}  // namespace

// A missing name or owner becomes an empty string. The read-only flag and the admins are not
// filled on this path, only by parseResponse.
std::shared_ptr<ChannelAdminDetailsEvent> ChannelAdminDetailsEvent::initWithChannel(const Channel& channel) {
    auto event = std::make_shared<ChannelAdminDetailsEvent>();
    event->setName(channel.name().value_or(std::string()));
    event->setOwner(channel.owner().value_or(std::string()));
    Names blocked;
    for (const auto& entry : channel.getBlockedUsersEx())
        if (entry != nullptr) blocked.push_back(entry->user());
    event->setBlocked(std::move(blocked));
    event->setModerator(channel.getModerators());
    return event;
}

std::shared_ptr<ChannelAdminDetailsEvent> ChannelAdminDetailsEvent::initWithName(std::string name,
                                                                                 const nlohmann::json& response) {
    auto event = std::make_shared<ChannelAdminDetailsEvent>();
    event->setName(std::move(name));
    event->parseResponse(response);
    return event;
}

void ChannelAdminDetailsEvent::parseResponse(const nlohmann::json& response) {
    // The event then keeps just the name that initWithName gave it.
    if (!response.is_object()) return;
    if (const auto owner = response.find("owner"); owner != response.end() && owner->is_string())
        setOwner(owner->get<std::string>());
    const auto readOnly = response.find("channel_readonly");
    // Set on every parse, so a missing field means false, whereas a missing owner leaves the
    // earlier one in place.
    setReadOnly(readOnly != response.end() && booleanValue(*readOnly));
    // The lists grow with each parse: reading the same response twice into one event would list
    // every name twice.
    blocked_.update([&](Names& names) { appendNames(response, "blocked", names); });
    moderator_.update([&](Names& names) { appendNames(response, "moderator", names); });
    admins_.update([&](Names& names) { appendNames(response, "admin", names); });
}

std::shared_ptr<ChannelInviteUserEvent> ChannelInviteUserEvent::initWithChannel(std::string channelName,
                                                                                std::string user,
                                                                                std::optional<std::string> password) {
    // The invitation is stamped with the time of this call, and its fourth argument is left
    // without a value.
    return std::make_shared<ChannelInviteUserEvent>(ChannelInvitation::initWithChannel(
        std::move(channelName), std::move(user), std::move(password), std::nullopt, kit::Clock::now()));
}

std::shared_ptr<VoteEvent> VoteEvent::initWithContact(std::shared_ptr<Contact> contact, std::string vid, int likes,
                                                      int unLikes, int time) {
    auto event = std::make_shared<VoteEvent>(VOTE_COUNTS);
    event->setContact(std::move(contact));
    event->setVid(std::move(vid));
    event->setLikes(likes);
    event->setUnlikes(unLikes);
    event->setMilliSecondsTs(time);
    return event;
}

// Carries the votes left and the contact, but no vid, since it does not concern a single item.
std::shared_ptr<VoteEvent> VoteEvent::initWithContact(std::shared_ptr<Contact> contact, int votes) {
    auto event = std::make_shared<VoteEvent>(VOTE_VOTES_LEFT);
    event->setContact(std::move(contact));
    event->setVotes(votes);
    return event;
}

// Reports the outcome of a vote request; no contact is set, so the vid is what links it to its
// request.
std::shared_ptr<VoteEvent> VoteEvent::initWithVoteStatus(std::string vid, bool success) {
    auto event = std::make_shared<VoteEvent>(VOTE_REQUEST_STATUS);
    event->setVid(std::move(vid));
    event->setVoteStatusSuccess(success);
    return event;
}

}  // namespace tovik
