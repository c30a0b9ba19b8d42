#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contacts/BlockedUserEntry.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/MutedUserEntry.h"
#include "foundation/Vector.h"

namespace tovik {

class Crosslink;
class HistoryItem;
struct ChannelStatistics;

// Option bits of a channel (the field options).
enum ChannelOptionBits : int {
    ChannelOptionPassword = 0x1,
    ChannelOptionBroadcast = 0x2,
    ChannelOptionKurat = 0x4,
    ChannelOptionKuratPlus = 0x8,
    ChannelOptionVoiceEncryption = 0x10,
};

// The enterprise edition's per-channel settings (the field meshRoles).
enum ChannelMeshSettingBits : int {
    ChannelMeshNoDisconnect = 0x1,
    ChannelMeshListenOnly = 0x2,
    ChannelMeshAllowAlerts = 0x4,
};

// A channel: a named room in which many users listen and, when allowed, talk. Also
// the base of group channels and conversations. It holds the options, owner,
// password hashes, image policy, counts, the last message heard, crosslinks, and
// the channel's user lists and roles.
//
// Shared by the transport thread, the command thread, the voice engine queue and
// the main thread. Numbers and flags are atomic, texts and objects are LockedFields.
// Each user list is a Vector guarded by its own recursive lock; an operation holds
// the online list's lock while it takes the read-only list's (never the other way
// round), and takes the staff and paged lists one at a time, never while another
// list's lock is held.
class Channel : public Contact {
public:
    using UserList = Vector<std::shared_ptr<ChannelUser>>;
    using NameList = Vector<std::string>;
    using BlockedList = Vector<std::shared_ptr<BlockedUserEntry>>;
    using MutedList = Vector<std::shared_ptr<MutedUserEntry>>;
    using Crosslinks = std::vector<std::shared_ptr<Crosslink>>;

    // Not mine, enabled, with empty lists; the kind is a channel unless a subclass
    // says otherwise.
    explicit Channel(int contactType = ContactTypeChannel);

    static std::shared_ptr<Channel> init();
    static std::shared_ptr<Channel> initWithName(std::optional<std::string> name);
    static std::shared_ptr<Channel> initWithName(std::optional<std::string> name, bool mine, bool enabled);
    // The channel-user name order of every user list.
    static ChannelUser::CompareBlock getChannelUserCompareBlock() { return ChannelUser::getCbName(); }

    // ---- Copies -------------------------------------------------------------------
    std::shared_ptr<Contact> clone() const override;
    // Copies the channel's own fields into the target; the online and read-only lists
    // are shared, the blocked and muted lists become new lists of the same entries.
    void copyChannel(const std::shared_ptr<Channel>& target) const;
    // The contact state, then (for a channel target) isEnabled and the channel fields
    // but the phone requirement; YES when the target's isEnabled had to change.
    bool copyState(const std::shared_ptr<Contact>& target) const override;
    void copyStatus(const std::shared_ptr<Contact>& target) const override;
    // Puts back the image support of an unconfirmed "images" change.
    bool rollback() override;

    // ---- Profile -------------------------------------------------------------------
    // The cached channel profile of the name; when there is none, the hub is asked
    // for it, when all pictures show, the profile was not asked for lately and
    // this is not the enterprise edition.
    std::shared_ptr<Profile> requestProfile() override;
    static std::shared_ptr<Profile> requestProfileFor(const std::optional<std::string>& name);

    // ---- Options ------------------------------------------------------------------
    // Stores any value; without the password bit the password hashes are emptied.
    void setChannelOptions(int options);
    int readChannelOptions() const { return options_; }
    void setPasswordProtected(bool on);
    // The listen-only and the two moderated modes exclude one another.
    void setBroadcast(bool on);
    void setKurat(bool on);
    void setKuratPlus(bool on);
    // A search result's options, which number the strict moderated mode 0x40.
    void setChannelOptionsFromSearchResults(int options);
    bool isPasswordProtected() const;
    bool isBroadcast() const { return options_ & ChannelOptionBroadcast; }
    bool isKurat() const { return options_ & (ChannelOptionKurat | ChannelOptionKuratPlus); }
    bool isKuratPlus() const { return options_ & ChannelOptionKuratPlus; }
    bool supportsVoiceEncryption() const override;
    bool hasPassword() const;
    bool hasInvitePassword() const;

    int meshRoles() const { return meshRoles_; }
    void setMeshRoles(int roles) { meshRoles_ = roles; }
    bool getOptionNoDisconnect() const { return meshRoles_ & ChannelMeshNoDisconnect; }
    void setOptionNoDisconnect(bool on) { setBit(meshRoles_, ChannelMeshNoDisconnect, on); }
    bool getOptionListenOnly() const { return meshRoles_ & ChannelMeshListenOnly; }
    void setOptionListenOnly(bool on) { setBit(meshRoles_, ChannelMeshListenOnly, on); }
    virtual bool getOptionAllowAlerts() const { return meshRoles_ & ChannelMeshAllowAlerts; }
    void setOptionAllowAlerts(bool on) { setBit(meshRoles_, ChannelMeshAllowAlerts, on); }

    // ---- Fields -------------------------------------------------------------------
    std::optional<std::string> owner() const { return owner_.get(); }
    void setOwner(std::optional<std::string> owner) { owner_.set(std::move(owner)); }
    std::optional<std::string> channelDescription() const { return channelDescription_.get(); }
    void setChannelDescription(std::optional<std::string> text) { channelDescription_.set(std::move(text)); }
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool enabled) { isEnabled_ = enabled; }
    bool isClosed() const { return isClosed_; }
    void setIsClosed(bool closed) { isClosed_ = closed; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool manualConnect() const { return manualConnect_; }
    void setManualConnect(bool manual) { manualConnect_ = manual; }
    bool invalidPassword() const { return invalidPassword_; }
    bool isPasswordInvalid() const { return invalidPassword_; }
    void setInvalidPassword(bool invalid) { invalidPassword_ = invalid; }
    std::optional<std::string> passwordOnlyHash() const { return passwordOnlyHash_.get(); }
    void setPasswordOnlyHash(std::optional<std::string> hash) { passwordOnlyHash_.set(std::move(hash)); }
    std::optional<std::string> passwordHash() const { return passwordHash_.get(); }
    void setPasswordHash(std::optional<std::string> hash) { passwordHash_.set(std::move(hash)); }
    int phoneVerificationRequirement() const { return phoneVerificationRequirement_; }
    void setPhoneVerificationRequirement(int value) { phoneVerificationRequirement_ = value; }
    bool allowImages() const { return allowImages_; }
    void setAllowImages(bool allow) { allowImages_ = allow; }
    std::string imageMessageType() const { return imageMessageType_.get(); }
    void setImageMessageType(std::string type) { imageMessageType_.set(std::move(type)); }
    virtual int onlineCount() const { return onlineCount_; }
    void setOnlineCount(int count) { onlineCount_ = count; }
    int totalCount() const { return totalCount_; }
    void setTotalCount(int count) { totalCount_ = count; }
    // The reported count, or the size of the read-only list while that is 0.
    int readonlyCount() const;
    void setReadonlyCount(int count) { readonlyCount_ = count; }
    int votesLeft() const { return votesLeft_; }
    void setVotesLeft(int votes) { votesLeft_ = votes; }
    int getAlerts() const { return alertsValue_; }
    void setAlerts(int value) { alertsValue_ = value; }
    bool receivedAdminDetails() const { return receivedAdminDetails_; }
    void setReceivedAdminDetails(bool received) { receivedAdminDetails_ = received; }
    bool muteAllUntrusted() const { return muteAllUntrusted_; }
    void setMuteAllUntrusted(bool mute) { muteAllUntrusted_ = mute; }
    std::optional<std::string> searchThumbnail() const { return searchThumbnail_.get(); }
    void setSearchThumbnail(std::optional<std::string> thumbnail) { searchThumbnail_.set(std::move(thumbnail)); }
    std::shared_ptr<ChannelStatistics> statistics() const { return statistics_.get(); }
    void setStatistics(std::shared_ptr<ChannelStatistics> statistics) { statistics_.set(std::move(statistics)); }

    std::shared_ptr<Crosslink> getIncomingCrosslink() const { return crosslinkIncoming_.get(); }
    void setIncomingCrosslink(std::shared_ptr<Crosslink> link) { crosslinkIncoming_.set(std::move(link)); }
    std::shared_ptr<Crosslinks> getOutgoingCrosslinks() const { return crosslinksOutgoing_.get(); }
    void setOutgoingCrosslinks(std::shared_ptr<Crosslinks> links) { crosslinksOutgoing_.set(std::move(links)); }

    // ---- Status, images, text -----------------------------------------------------
    // Online also marks the channel enabled.
    void setStatus(int status) override;
    // "admin", "open" or "premod", ignoring case.
    virtual bool supportsImages() const { return supportsImages(imageMessageType()); }
    static bool supportsImages(const std::optional<std::string>& imageMessageType);
    std::string toString() const override;

    // ---- Last message heard -------------------------------------------------------
    // Keeps author, subchannel and channel user of a selected message; nothing while
    // the channel is offline or without an author.
    void setLastAuthor(const std::optional<std::string>& author, const std::optional<std::string>& subChannel,
                       const std::optional<std::string>& channelUser, int roles,
                       const std::shared_ptr<HistoryItem>& historyAudioIn);
    std::optional<std::string> lastActiveAuthor() const { return lastActiveAuthor_.get(); }
    std::optional<std::string> lastActiveSubchannel() const { return lastActiveSubchannel_.get(); }
    std::optional<std::string> lastActiveUser() const { return lastActiveUser_.get(); }
    std::optional<std::string> lastActiveVid() const { return lastActiveVid_.get(); }
    void setLastActiveVid(std::optional<std::string> vid) { lastActiveVid_.set(std::move(vid)); }
    void setLastActiveUser(std::optional<std::string> user) { lastActiveUser_.set(std::move(user)); }
    void setLastActiveSubchannel(std::optional<std::string> subchannel) {
        lastActiveSubchannel_.set(std::move(subchannel));
    }
    bool votable() const;

    // ---- Online and read-only users -----------------------------------------------
    // The live lists (shared with clones).
    std::shared_ptr<UserList> onlineUsers() const { return onlineUsers_.get(); }
    std::shared_ptr<UserList> readonlyUsers() const { return readonlyUsers_.get(); }
    // Replaces the list (nullptr empties it), stamps it and marks it valid. On an own
    // channel the owner keeps only the owner bit.
    void setOnlineUserList(const std::vector<std::shared_ptr<ChannelUser>>* users);
    void setReadonlyUserList(const std::vector<std::shared_ptr<ChannelUser>>* users);
    // Entries {"n": name, "r": roles} or plain names replace users of the same name.
    virtual void addConnectedUsers(const nlohmann::json& users);
    virtual void removeDisconnectedUsers(const nlohmann::json& names);
    // MD5 hex of each online user's name followed by a tab, in list order.
    std::string onlineUsersHash() const;
    std::vector<std::shared_ptr<ChannelUser>> getOnlineModerators() const;
    std::vector<std::shared_ptr<ChannelUser>> getOnlineUntrustedUsers() const;
    bool isUserOnline(const std::string& name) const;
    // An online user, else a read-only listener; nullptr while nobody is online.
    std::shared_ptr<ChannelUser> getOnlineUser(const std::string& name) const;
    std::shared_ptr<ChannelUser> getOnlineReadOnlyUser(const std::string& name) const;
    void addMutedChannelUser(const std::string& name);
    void removeMutedChannelUser(const std::string& name);
    bool connectedListValid() const { return connectedListValid_; }
    void setConnectedListValid(bool valid) { connectedListValid_ = valid; }
    // Whole seconds since 2001-01-01 when the online list was last replaced.
    int32_t onlineUsersTimestamp() const { return onlineUsersTimestamp_; }

    // ---- Staff names --------------------------------------------------------------
    // Adding keeps duplicates; removing drops every entry equal ignoring case.
    void addModerator(const std::string& name);
    void removeModerator(const std::string& name);
    void addAdmin(const std::string& name);
    void removeAdmin(const std::string& name);
    void addTrusted(const std::string& name);
    void removeTrusted(const std::string& name);
    void setTrustedUsersList(const std::vector<std::string>* names);
    std::vector<std::string> getModerators() const { return moderators_.getArray(); }
    std::vector<std::string> getAdmins() const { return admins_.getArray(); }
    std::vector<std::string> getTrustedUsers() const { return trustedUsers_.getArray(); }
    void resetModerators() { moderators_.reset(); }
    void resetAdmins() { admins_.reset(); }
    void resetTrustedUsers() { trustedUsers_.reset(); }
    int blockedUsersExTotalCount() const { return blockedUsersExTotalCount_; }
    void setBlockedUsersExTotalCount(int count) { blockedUsersExTotalCount_ = count; }
    int mutedUsersExTotalCount() const { return mutedUsersExTotalCount_; }
    void setMutedUsersExTotalCount(int count) { mutedUsersExTotalCount_ = count; }
    int trustedUsersExTotalCount() const { return trustedUsersExTotalCount_; }
    void setTrustedUsersExTotalCount(int count) { trustedUsersExTotalCount_ = count; }

    // ---- Roles of any user (NO for an empty name) ---------------------------------
    bool isUserModerator(const std::string& name) const;
    bool isUserAdmin(const std::string& name) const;
    bool isUserTrusted(const std::string& name) const;
    bool isUserOwner(const std::string& name) const;
    int rolesForUser(const std::string& name) const;
    // The roles a channel message names for its author; an absent author is listed.
    void setRoles(int roles, const std::string& name);

    // ---- Paged blocked and muted users --------------------------------------------
    void addBlockedUserEx(const std::shared_ptr<BlockedUserEntry>& entry);
    void removeBlockedUserEx(const std::string& name);
    bool isUserBlockedEx(const std::string& name) const;
    std::vector<std::shared_ptr<BlockedUserEntry>> getBlockedUsersEx() const;
    void resetBlockedEx();
    void addMutedUserEx(const std::shared_ptr<MutedUserEntry>& entry);
    void removeMutedUserEx(const std::string& name);
    bool isUserMutedEx(const std::string& name) const;
    std::vector<std::shared_ptr<MutedUserEntry>> getMutedUsersEx() const;
    void resetMutedEx();

    // ---- The signed-in user's roles -----------------------------------------------
    int myRoles() const { return myRoles_; }
    // Sets the own roles and the staff lists for the signed-in user; staff lose the
    // muted bit.
    void setRoles(int roles);
    virtual bool isMine() const { return isMine_; }
    void setIsMine(bool mine) { isMine_ = mine; }
    bool isAdmin() const { return isAdmin_; }
    void setIsAdmin(bool admin) { isAdmin_ = admin; }
    bool isModerator() const { return isModerator_; }
    void setIsModerator(bool moderator) { isModerator_ = moderator; }
    bool amIMuted() const { return myRoles_ & ChannelRoleMuted; }
    void setMute(bool mute) { setBit(myRoles_, ChannelRoleMuted, mute); }
    bool canModerate() const;
    bool amITrusted() const;
    // The own role icon in channel lists; nullopt when none.
    std::optional<std::string> imageNameForRole() const;

protected:
    // The channel family (channels, group channels, conversations) leads the list order.
    int listKindRank() const override { return 0; }

private:
    static void setBit(std::atomic<int>& bits, int bit, bool on) {
        if (on)
            bits |= bit;
        else
            bits &= ~bit;
    }
    // The fields copyChannel and copyState share.
    void copyChannelFields(Channel& target) const;
    void fillUserList(UserList& list, const std::vector<std::shared_ptr<ChannelUser>>* users) const;
    // Sets or clears a role bit of the online user of that name, if any.
    void setOnlineRoleBit(const std::string& name, int bit, bool on);
    void addStaff(NameList& list, const std::string& name, int bit);
    void removeStaff(NameList& list, const std::string& name, int bit);
    // The online user's role under the online lock: nullopt when not online.
    std::optional<int> onlineRole(const std::string& name) const;
    bool isMe(const std::string& name) const;

    std::atomic<int> options_{0};
    std::atomic<int> meshRoles_{0};
    LockedField<std::optional<std::string>> owner_;
    LockedField<std::optional<std::string>> channelDescription_;
    std::atomic<bool> isEnabled_{true};
    std::atomic<bool> isClosed_{false};
    std::atomic<bool> readOnly_{false};
    std::atomic<bool> manualConnect_{false};
    std::atomic<bool> invalidPassword_{false};
    LockedField<std::optional<std::string>> passwordOnlyHash_;
    LockedField<std::optional<std::string>> passwordHash_;
    std::atomic<int> phoneVerificationRequirement_{0};
    std::atomic<bool> allowImages_{true};
    LockedField<std::string> imageMessageType_;
    std::atomic<int> onlineCount_{0};
    std::atomic<int> totalCount_{0};
    std::atomic<int> readonlyCount_{0};
    std::atomic<int> votesLeft_{0};
    std::atomic<int> alertsValue_{0};
    std::atomic<bool> receivedAdminDetails_{false};
    std::atomic<bool> muteAllUntrusted_{false};
    LockedField<std::optional<std::string>> searchThumbnail_;
    LockedField<std::shared_ptr<ChannelStatistics>> statistics_;
    LockedField<std::shared_ptr<Crosslink>> crosslinkIncoming_;
    LockedField<std::shared_ptr<Crosslinks>> crosslinksOutgoing_;
    LockedField<std::optional<std::string>> lastActiveAuthor_;
    LockedField<std::optional<std::string>> lastActiveSubchannel_;
    LockedField<std::optional<std::string>> lastActiveUser_;
    LockedField<std::optional<std::string>> lastActiveVid_;

    LockedField<std::shared_ptr<UserList>> onlineUsers_;
    LockedField<std::shared_ptr<UserList>> readonlyUsers_;
    NameList moderators_;
    NameList admins_;
    NameList trustedUsers_;
    LockedField<std::shared_ptr<BlockedList>> blockedUsersEx_;
    LockedField<std::shared_ptr<MutedList>> mutedUsersEx_;
    std::atomic<int> blockedUsersExTotalCount_{0};
    std::atomic<int> mutedUsersExTotalCount_{0};
    std::atomic<int> trustedUsersExTotalCount_{0};
    std::atomic<bool> connectedListValid_{false};
    std::atomic<int32_t> onlineUsersTimestamp_{0};
    std::atomic<int> myRoles_{0};
    std::atomic<bool> isMine_{false};
    std::atomic<bool> isAdmin_{false};
    std::atomic<bool> isModerator_{false};
};

}  // namespace tovik
