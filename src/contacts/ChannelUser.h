#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/LockedField.h"
#include "foundation/ContainerElement.h"

namespace tovik {

class Crosslink;

// Role bits of a user in a channel.
enum ChannelRoleBits : int {
    ChannelRoleOwner = 0x1,
    ChannelRoleModerator = 0x2,
    ChannelRoleTrusted = 0x4,
    ChannelRoleMuted = 0x40,
    ChannelRoleAdmin = 0x80,
};

// The masks of the role tests: any of these bits passes the test.
inline constexpr int kChannelRoleModeratorMask = 0x83;
inline constexpr int kChannelRoleAdminMask = 0x81;
inline constexpr int kChannelRoleTrustedMask = 0x87;

// One user as seen inside one channel: name, full name, role bits, whether the user
// only listens or is an offline conversation member, and the channel users screen's
// talk figures. A value-like record: the name is its identity, compared ignoring
// case. Every field is read and replaced whole from any thread; the lists that hold
// records lock themselves.
class ChannelUser {
public:
    using CompareBlock = Comparator<std::shared_ptr<ChannelUser>>;

    ChannelUser(std::string name, std::optional<std::string> fullName, int role);
    virtual ~ChannelUser() = default;
    ChannelUser(const ChannelUser&) = delete;
    ChannelUser& operator=(const ChannelUser&) = delete;

    static std::shared_ptr<ChannelUser> initWithName(std::string name);
    static std::shared_ptr<ChannelUser> initWithName(std::string name, int role);
    static std::shared_ptr<ChannelUser> initWithName(std::string name, std::optional<std::string> fullName,
                                                     int role);
    // The factory of the channel-users request and the hub: nullptr for an empty
    // name; a ChannelUserCrosslink holding a copy of the crosslink when one is given,
    // else a plain user (users and sender name dropped).
    static std::shared_ptr<ChannelUser> initWithName(const std::optional<std::string>& name,
                                                     std::optional<std::string> fullName, int roles, int users,
                                                     const std::shared_ptr<Crosslink>& crosslink,
                                                     std::optional<std::string> senderName);
    // The factory of a user restored from a history row: nullptr for an empty name; a
    // ChannelUserCrosslink when the identifier is not empty, else a plain user.
    static std::shared_ptr<ChannelUser> initWithName(const std::optional<std::string>& name,
                                                     std::optional<std::string> fullName, int roles, int users,
                                                     const std::optional<std::string>& identifier,
                                                     std::optional<std::string> companyName,
                                                     std::optional<std::string> companyLogo,
                                                     std::optional<std::string> senderName);

    std::string name() const { return name_.get(); }
    void setName(std::string name) { name_.set(std::move(name)); }
    std::optional<std::string> fullName() const { return fullName_.get(); }
    void setFullName(std::optional<std::string> fullName) { fullName_.set(std::move(fullName)); }
    int role() const { return role_; }
    void setRole(int role) { role_ = role; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool offline() const { return offline_; }
    void setOffline(bool offline) { offline_ = offline; }
    int talkCount() const { return talkCount_; }
    void setTalkCount(int count) { talkCount_ = count; }
    int talkTime() const { return talkTime_; }
    void setTalkTime(int time) { talkTime_ = time; }

    // ---- Roles ---------------------------------------------------------------------
    bool isOwner() const { return role_ & ChannelRoleOwner; }
    bool isModerator() const { return role_ & kChannelRoleModeratorMask; }
    bool isAdmin() const { return role_ & kChannelRoleAdminMask; }
    bool isTrusted() const { return isTrusted(role_); }
    static bool isTrusted(int role) { return role & kChannelRoleTrustedMask; }
    bool isUnTrusted() const { return !isTrusted(); }
    bool isMutedOnChannel() const { return role_ & ChannelRoleMuted; }
    void setModerator(bool on) { setRoleBit(ChannelRoleModerator, on); }
    void setAdmin(bool on) { setRoleBit(ChannelRoleAdmin, on); }
    void setTrusted(bool on) { setRoleBit(ChannelRoleTrusted, on); }
    void setMutedOnChannel(bool on) { setRoleBit(ChannelRoleMuted, on); }
    // The localized role label: admin (owners too), moderator, then with the flag
    // trusted or untrusted; without the flag the empty text for the rest.
    std::string stringForRole(bool labelTrust) const;

    // ---- Crosslink variant ---------------------------------------------------------
    // nullptr, nullopt, nullopt and 0 for a plain user.
    virtual std::shared_ptr<Crosslink> getCrosslink() const { return nullptr; }
    virtual std::optional<std::string> getCrosslinkCompany() const { return std::nullopt; }
    virtual std::optional<std::string> getCrosslinkSenderName() const { return std::nullopt; }
    virtual int getUsers() const { return 0; }

    // ---- Names ---------------------------------------------------------------------
    // The signed-in user, ignoring case.
    bool isMe() const;
    // The display name of the contact list's user of this name, else the name.
    virtual std::string getDisplayName() const;
    virtual std::string getDisplayNameEx() const { return ChannelUser::getDisplayName(); }

    // ---- Identity and copies -------------------------------------------------------
    // Another channel user (either kind) whose name equals this one ignoring case.
    bool isEqual(const ChannelUser& other) const;
    bool operator==(const ChannelUser& other) const { return isEqual(other); }
    // The hash of the case-folded name, agreeing with isEqual.
    std::size_t hash() const;
    // A plain user with name, role and offline flag; the crosslink variant stays one.
    virtual std::shared_ptr<ChannelUser> copy() const;
    // Clears the name (the crosslink variant also drops its link and user count).
    virtual void reset();
    std::string description() const { return name(); }

    // ---- Orders --------------------------------------------------------------------
    // Byte order of the full Unicode lower-cased UTF-8 names; the order of every
    // channel-user list and of the online list hash. A missing side compares the same.
    static CompareBlock getCbName();
    // Crosslink users first (by name ignoring case), then plain users by talk count,
    // larger first, then by name ignoring case. A missing first side comes after.
    static CompareBlock getCbTalkCount();

private:
    void setRoleBit(int bit, bool on) {
        if (on)
            role_ |= bit;
        else
            role_ &= ~bit;
    }

    LockedField<std::string> name_;
    LockedField<std::optional<std::string>> fullName_;
    std::atomic<int> role_;
    std::atomic<bool> readOnly_{false};
    std::atomic<bool> offline_{false};
    std::atomic<int> talkCount_{0};
    std::atomic<int> talkTime_{0};
};

// A channel user whose traffic comes through a crosslink from another network: the
// link (an own copy), the sender's name on the other side, and the number of users
// behind the link. Its display names show the company.
class ChannelUserCrosslink : public ChannelUser {
public:
    ChannelUserCrosslink(std::string name, std::optional<std::string> fullName, int role);

    std::shared_ptr<Crosslink> getCrosslink() const override { return crosslink_.get(); }
    std::optional<std::string> getCrosslinkCompany() const override;
    std::optional<std::string> getCrosslinkSenderName() const override { return crosslinkSenderName_.get(); }
    int getUsers() const override { return userCount_; }
    void setUsers(int count) { userCount_ = count; }
    // Keeps a copy of the link.
    void setCrosslink(const std::shared_ptr<Crosslink>& crosslink);
    void setCrosslinkSenderName(std::optional<std::string> name) { crosslinkSenderName_.set(std::move(name)); }

    // The full name; else the sender name, else the link's display name; else the
    // base display name.
    std::string getDisplayName() const override;
    // With a full name and a link: the sender name (else the full name), "@" and the
    // company when both are not empty; otherwise getDisplayName().
    std::string getDisplayNameEx() const override;
    std::shared_ptr<ChannelUser> copy() const override;
    void reset() override;

private:
    LockedField<std::shared_ptr<Crosslink>> crosslink_;
    LockedField<std::optional<std::string>> crosslinkSenderName_;
    std::atomic<int> userCount_{0};
};

}  // namespace tovik
