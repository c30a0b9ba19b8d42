#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contacts/Channel.h"

namespace tovik {

namespace kit {
class Image;
}

// An ad hoc group conversation: a channel-like contact (type 4) whose name is the
// service's id ("c##..."), with the name its members gave it, the participants,
// who invited the user and when, and the members that are not connected beside the
// channel's connected users, and the group picture made of its subscribers'
// pictures. Threads as for Channel; the offline list has its own lock, taken before
// the connected list's and never after it. Made with initWithId (the picture's
// downloads and event need the shared object).
class Conversation : public Channel, public std::enable_shared_from_this<Conversation> {
public:
    using Names = std::vector<std::string>;

    Conversation(std::string conversationId, std::string conversationName, std::optional<Names> participants,
                 int usersCount, std::string invitedBy, int invitedOn);
    static std::shared_ptr<Conversation> initWithId(std::string conversationId, std::string conversationName,
                                                    std::optional<Names> participants, int usersCount,
                                                    std::string invitedBy, int invitedOn);

    std::string conversationName() const { return conversationName_.get(); }
    void setConversationName(std::string name) { conversationName_.set(std::move(name)); }
    // Nothing when the service sent no participant list.
    std::optional<Names> participants() const { return participants_.get(); }
    void setParticipants(std::optional<Names> names) { participants_.set(std::move(names)); }
    std::string invitedBy() const { return invitedBy_.get(); }
    void setInvitedBy(std::string name) { invitedBy_.set(std::move(name)); }
    // Unix seconds as the service sends them.
    int invitedOn() const { return invitedOn_; }
    void setInvitedOn(int seconds) { invitedOn_ = seconds; }
    bool removed() const { return removed_; }
    void setRemoved(bool removed) { removed_ = removed; }
    double leaveCommandTime() const { return leaveCommandTime_; }
    void setLeaveCommandTime(double seconds) { leaveCommandTime_ = seconds; }
    std::shared_ptr<UserList> offlineUsers() const { return offlineUsers_; }

    std::shared_ptr<Contact> clone() const override;
    bool supportsImages() const override { return true; }
    bool getOptionAllowAlerts() const override { return true; }
    std::string displayName() const override;
    std::shared_ptr<Profile> requestProfile() override { return nullptr; }

    // YES when the name, the participants or the users count changed.
    bool updateConversationName(const std::string& name, const std::optional<Names>& participants, int usersCount);
    void setOfflineUserList(const std::vector<std::shared_ptr<ChannelUser>>& users);
    // Names (a JSON array) become offline members; with the check, connected ones are skipped.
    void addOfflineUsers(const nlohmann::json& names, bool checkOnlineList);
    // Names or {"n": name} objects (a JSON array) leave the offline members.
    void removeOfflineUsers(const nlohmann::json& users);
    // The given connected users move to the offline members.
    void removeDisconnectedUsers(const nlohmann::json& names) override;
    void addConnectedUsers(const nlohmann::json& users) override;
    // Users who left the conversation leave both lists.
    void onUsersLeft(const nlohmann::json& names);
    bool isUserSubscribed(const std::string& name) const;

    // ---- The group picture (any thread) -------------------------------------------
    // The subscribers of the last generated picture; nothing before the first.
    std::optional<Names> arraySubscribers() const { return arraySubscribers_.get(); }
    // YES unless the names (a JSON array) equal those subscribers, in order.
    bool subscribersChanged(const nlohmann::json& subscribers) const;
    // Whether the subscribers of the last picture hold the name, ignoring case.
    bool containsSubscriber(const std::string& name) const;
    // The picture cached under the conversation's name; else, when online with a
    // subscriber list, a generated one; else the channel placeholder.
    std::shared_ptr<const kit::Image> profileImage();
    // A non-empty array of names replaces the subscribers. Combines up to four of the
    // subscribers' cached thumbnails (placeholders for the missing ones, a "+N" tile
    // past four) into the 47-point picture, caches it under the conversation's name
    // and sends EVENT_CACHED_IMAGE_AVAILABLE; thumbnails not cached yet are
    // downloaded, each download announcing itself the same way. Without subscribers
    // the channel placeholder, cached nowhere. On the caller's thread.
    std::shared_ptr<const kit::Image> generateConversationImage(const nlohmann::json& subscribers);

private:
    LockedField<std::string> conversationName_;
    LockedField<std::optional<Names>> participants_;
    LockedField<std::string> invitedBy_;
    std::atomic<int> invitedOn_;
    std::atomic<bool> removed_{false};
    std::atomic<double> leaveCommandTime_{0};
    const std::shared_ptr<UserList> offlineUsers_;
    LockedField<std::optional<Names>> arraySubscribers_;
};

}  // namespace tovik
