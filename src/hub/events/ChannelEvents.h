/*
 * Carries the outcomes of channel operations to listeners, as objects made up mostly of data and
 * read-write accessors. A producer builds one through a static initWith function that returns a
 * shared_ptr, and the constructor picks the event type handed to Event. The three moderation
 * events share one template whose two constructors pick between two event types, while votes use a
 * single event type and a separate kind field. Listeners should look at the type, kind or error
 * flag before the other fields, since a field that the constructor does not fill keeps its
 * default.
 */
#pragma once

#include "hub/events/Event.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovik {

// Declarations are enough here because the events hold these classes through shared_ptr or take
// them by reference. Code that reaches into a Channel or Contact obtained from an event has to
// include that class's own header.
class BlockedUserEntry;
class Channel;
class ChannelInvitation;
class Contact;
class MutedUserEntry;

// What the channel operations report: user lists, staff, moderation states,
// invitations and votes. Texts, lists and objects are LockedFields, numbers and
// flags atomics; see Event for the threading rules.

// A channel's user lists arrived and were stored in the channel.
class ChannelUsersEvent : public Event {
public:
    // The two flags are values fixed when the event is built, whereas the channel is shared. A
    // listener that asks the channel for its users reads it as it is at that moment, not as it was
    // when the event was created.
    ChannelUsersEvent(std::shared_ptr<Channel> channel, bool connectedListValid, bool isExtended)
        : Event(EVENT_CHANNEL_USERS_RECEIVED),
          channel_(std::move(channel)),
          connectedListValid_(connectedListValid),
          isExtended_(isExtended) {}
    static std::shared_ptr<ChannelUsersEvent> initWithChannel(std::shared_ptr<Channel> channel,
                                                              bool connectedListValid, bool isExtended) {
        return std::make_shared<ChannelUsersEvent>(std::move(channel), connectedListValid, isExtended);
    }

    // The pointer comes back by value, so the caller's copy keeps the channel alive even if
    // setChannel replaces the event's own pointer meanwhile.
    std::shared_ptr<Channel> channel() const { return channel_.get(); }
    void setChannel(std::shared_ptr<Channel> channel) { channel_.set(std::move(channel)); }
    bool connectedListValid() const { return connectedListValid_; }
    void setConnectedListValid(bool valid) { connectedListValid_ = valid; }
    bool isExtended() const { return isExtended_; }
    void setIsExtended(bool extended) { isExtended_ = extended; }

private:
    LockedField<std::shared_ptr<Channel>> channel_;
    // A std::atomic member cannot be copied, so the event cannot be either. It has to travel by
    // shared_ptr or reference.
    std::atomic<bool> connectedListValid_;
    std::atomic<bool> isExtended_;
};

// A channel's administration details: owner, staff lists of user names, read-only flag.
class ChannelAdminDetailsEvent : public Event {
public:
    using Names = std::vector<std::string>;

    // Sets the type and nothing else. The lists start empty and readOnly starts false, so an event
    // that was never filled looks the same as one for a writable channel without staff.
    ChannelAdminDetailsEvent() : Event(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED) {}
    // The channel's name, owner, blocked users and moderators; no admins.
    static std::shared_ptr<ChannelAdminDetailsEvent> initWithChannel(const Channel& channel);
    // Empty lists, the name, then the answer parsed.
    static std::shared_ptr<ChannelAdminDetailsEvent> initWithName(std::string name, const nlohmann::json& response);

    // Fills the event from a login-server answer: "owner", "channel_readonly" (NO
    // when missing) and the user names of the arrays "blocked", "moderator" and
    // "admin" appended to their lists. Values of another kind are skipped.
    void parseResponse(const nlohmann::json& response);

    std::string owner() const { return owner_.get(); }
    void setOwner(std::string owner) { owner_.set(std::move(owner)); }
    std::string name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    // The list is returned as a copy, so adding a name to the result leaves the event unchanged.
    // To add one, take the list, append to it and hand it back through setBlocked; another
    // thread's change between those two calls would be overwritten. The same holds for the
    // moderator and admin lists.
    Names blocked() const { return blocked_.get(); }
    void setBlocked(Names names) { blocked_.set(std::move(names)); }
    Names moderator() const { return moderator_.get(); }
    void setModerator(Names names) { moderator_.set(std::move(names)); }
    Names admins() const { return admins_.get(); }
    void setAdmins(Names names) { admins_.set(std::move(names)); }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

private:
    LockedField<std::string> owner_;
    LockedField<std::string> name_;
    LockedField<Names> blocked_;
    LockedField<Names> moderator_;
    LockedField<Names> admins_;
    std::atomic<bool> readOnly_{false};
};

// An incoming channel invitation.
class ChannelInviteUserEvent : public Event {
public:
    // The pointer is stored without a null check, so the creator must supply an invitation if
    // listeners are to dereference it.
    explicit ChannelInviteUserEvent(std::shared_ptr<ChannelInvitation> invite)
        : Event(EVENT_CHANNEL_USER_INVITE), invite_(std::move(invite)) {}
    // The invitation of the channel by the user with the password, now (seconds
    // since 1970), not naming an invited user.
    static std::shared_ptr<ChannelInviteUserEvent> initWithChannel(std::string channelName, std::string user,
                                                                   std::optional<std::string> password);

    std::shared_ptr<ChannelInvitation> invite() const { return invite_.get(); }
    void setInvite(std::shared_ptr<ChannelInvitation> invite) { invite_.set(std::move(invite)); }

private:
    LockedField<std::shared_ptr<ChannelInvitation>> invite_;
};

// A channel's trusted-user details were fetched, or failed (error).
class ChannelProtectedDetailsEvent : public Event {
public:
    // Success and failure are sent with the same event type, so the error flag is the one thing
    // here that tells them apart. Listeners have to test it before they use the details.
    ChannelProtectedDetailsEvent(std::string name, bool error)
        : Event(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED), name_(std::move(name)), error_(error) {}
    static std::shared_ptr<ChannelProtectedDetailsEvent> initWithName(std::string name, bool error) {
        return std::make_shared<ChannelProtectedDetailsEvent>(std::move(name), error);
    }

    std::string name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    bool error() const { return error_; }
    void setError(bool error) { error_ = error; }

private:
    LockedField<std::string> name_;
    std::atomic<bool> error_;
};

// A channel's moderation list of one kind (blocked, trusted, muted): the whole list
// (listType) or one user's new state (userType).
template <class Entry, int listType, int userType>
class ChannelModerationEvent : public Event {
public:
    using List = std::vector<Entry>;

    // List form: the event gets listType, while user_ stays empty and state_ stays false. Neither
    // says anything about the channel in this form.
    ChannelModerationEvent(std::string channelName, List list)
        : Event(listType), list_(std::move(list)), channelName_(std::move(channelName)) {}
    // Single-user form: the event gets userType and list_ stays empty. An empty list here does not
    // mean that the channel's moderation list is empty.
    ChannelModerationEvent(std::string channelName, std::string user, bool state)
        : Event(userType), channelName_(std::move(channelName)), user_(std::move(user)), state_(state) {}

    std::string channelName() const { return channelName_.get(); }
    void setChannelName(std::string name) { channelName_.set(std::move(name)); }
    std::string user() const { return user_.get(); }
    void setUser(std::string user) { user_.set(std::move(user)); }

protected:
    // Protected, so that each derived class can offer the list and the state under names of its
    // own, such as blockedUsers and isBlocked.
    LockedField<List> list_;
    LockedField<std::string> channelName_;
    LockedField<std::string> user_;
    std::atomic<bool> state_{false};
};

// The entries are shared pointers. Copying the list copies the pointers, so all holders of the
// list see the same entry objects.
class BlockedChannelUsersEvent
    : public ChannelModerationEvent<std::shared_ptr<BlockedUserEntry>, EVENT_BLOCKED_CHANNEL_USERS,
                                    EVENT_CHANNEL_USER_BLOCKED> {
public:
    using ChannelModerationEvent::ChannelModerationEvent;
    // The number of arguments selects the form. ("lobby", list) gives EVENT_BLOCKED_CHANNEL_USERS,
    // while ("lobby", "kim", false) gives EVENT_CHANNEL_USER_BLOCKED with isBlocked() false,
    // meaning that kim is now not blocked.
    static std::shared_ptr<BlockedChannelUsersEvent> initWithChannel(std::string channelName, List blockList) {
        return std::make_shared<BlockedChannelUsersEvent>(std::move(channelName), std::move(blockList));
    }
    static std::shared_ptr<BlockedChannelUsersEvent> initWithChannel(std::string channelName, std::string user,
                                                                     bool isBlocked) {
        return std::make_shared<BlockedChannelUsersEvent>(std::move(channelName), std::move(user), isBlocked);
    }
    List blockedUsers() const { return list_.get(); }
    void setBlockedUsers(List list) { list_.set(std::move(list)); }
    bool isBlocked() const { return state_; }
    void setIsBlocked(bool blocked) { state_ = blocked; }
};

// Unlike the blocked and muted lists, this one holds plain strings, so a list taken from the event
// is fully independent of it.
class TrustedChannelUsersEvent
    : public ChannelModerationEvent<std::string, EVENT_TRUSTED_CHANNEL_USERS, EVENT_CHANNEL_USER_TRUSTED> {
public:
    using ChannelModerationEvent::ChannelModerationEvent;
    static std::shared_ptr<TrustedChannelUsersEvent> initWithChannel(std::string channelName, List trustedList) {
        return std::make_shared<TrustedChannelUsersEvent>(std::move(channelName), std::move(trustedList));
    }
    static std::shared_ptr<TrustedChannelUsersEvent> initWithChannel(std::string channelName, std::string user,
                                                                     bool isTrusted) {
        return std::make_shared<TrustedChannelUsersEvent>(std::move(channelName), std::move(user), isTrusted);
    }
    List trustedUsers() const { return list_.get(); }
    void setTrustedUsers(List list) { list_.set(std::move(list)); }
    // Meaningful for EVENT_CHANNEL_USER_TRUSTED. On an event built from a list it returns the
    // default false, whoever is on that list.
    bool isTrusted() const { return state_; }
    void setIsTrusted(bool trusted) { state_ = trusted; }
};

// The template arguments pair the entry type with the two event types. Swapping the two numbers
// would still compile, but would announce lists as single-user changes and the reverse.
class MutedChannelUsersEvent
    : public ChannelModerationEvent<std::shared_ptr<MutedUserEntry>, EVENT_MUTED_CHANNEL_USERS,
                                    EVENT_CHANNEL_USER_MUTED> {
public:
    using ChannelModerationEvent::ChannelModerationEvent;
    static std::shared_ptr<MutedChannelUsersEvent> initWithChannel(std::string channelName, List mutedList) {
        return std::make_shared<MutedChannelUsersEvent>(std::move(channelName), std::move(mutedList));
    }
    static std::shared_ptr<MutedChannelUsersEvent> initWithChannel(std::string channelName, std::string user,
                                                                   bool isMuted) {
        return std::make_shared<MutedChannelUsersEvent>(std::move(channelName), std::move(user), isMuted);
    }
    List mutedUsers() const { return list_.get(); }
    void setMutedUsers(List list) { list_.set(std::move(list)); }
    bool isMuted() const { return state_; }
    void setIsMuted(bool muted) { state_ = muted; }
};

// Votes of channel voice messages; the kind tells which fields are set.
class VoteEvent : public Event {
public:
    enum VoteType : int {
        // contact, vid, likes, unlikes, milliSecondsTs: one message's counts.
        VOTE_COUNTS = 0,
        // votes: the user's votes left in a conversation.
        VOTE_VOTES_LEFT = 1,
        // vid, voteStatusSuccess: the outcome of the user's own vote request.
        VOTE_REQUEST_STATUS = 2,
    };

    // The kind is a plain int and is not checked against VoteType, so a reader that switches on it
    // should allow for other values.
    explicit VoteEvent(int voteType) : Event(EVENT_VOTE), voteType_(voteType) {}
    static std::shared_ptr<VoteEvent> initWithContact(std::shared_ptr<Contact> contact, std::string vid, int likes,
                                                      int unLikes, int time);
    // Shares its name with the function that carries one message's counts; the argument list
    // decides. Two arguments mean the votes left, five mean counts.
    static std::shared_ptr<VoteEvent> initWithContact(std::shared_ptr<Contact> contact, int votes);
    static std::shared_ptr<VoteEvent> initWithVoteStatus(std::string vid, bool success);

    std::string vid() const { return vid_.get(); }
    void setVid(std::string vid) { vid_.set(std::move(vid)); }
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    // Each number is atomic by itself, but the group is not. If one thread calls setLikes(5) and
    // then setUnlikes(2), another can read the 5 together with the old unlikes, so set the values
    // before the event is shared.
    int likes() const { return likes_; }
    void setLikes(int likes) { likes_ = likes; }
    int unlikes() const { return unlikes_; }
    void setUnlikes(int unlikes) { unlikes_ = unlikes; }
    int milliSecondsTs() const { return milliSecondsTs_; }
    void setMilliSecondsTs(int ts) { milliSecondsTs_ = ts; }
    int votes() const { return votes_; }
    void setVotes(int votes) { votes_ = votes; }
    int voteType() const { return voteType_; }
    void setVoteType(int voteType) { voteType_ = voteType; }
    bool voteStatusSuccess() const { return voteStatusSuccess_; }
    void setVoteStatusSuccess(bool success) { voteStatusSuccess_ = success; }

private:
    LockedField<std::string> vid_;
    LockedField<std::shared_ptr<Contact>> contact_;
    std::atomic<int> likes_{0};
    std::atomic<int> unlikes_{0};
    // A 32-bit int ends at 2,147,483,647, which in milliseconds is about 24.8 days. A millisecond
    // count since 1970 does not fit.
    std::atomic<int> milliSecondsTs_{0};
    std::atomic<int> votes_{0};
    std::atomic<int> voteType_;
    // False is also the default for the other kinds, so it means a failed request only when
    // voteType is VOTE_REQUEST_STATUS.
    std::atomic<bool> voteStatusSuccess_{false};
};

}  // namespace tovik
