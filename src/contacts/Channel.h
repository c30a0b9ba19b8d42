#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "contacts/Contact.h"

namespace tovik {

// A channel (also the base of group channels and conversations). Least form: the
// fields the presentation helpers read; the channel model fills in the rest.
class Channel : public Contact {
public:
    static constexpr int kOptionListenOnly = 0x2;

    explicit Channel(int contactType = ContactTypeChannel) : Contact(contactType) {}

    bool isPasswordProtected() const { return passwordProtected_; }
    void setPasswordProtected(bool value) { passwordProtected_ = value; }
    // The server refused the stored channel password.
    bool isPasswordInvalid() const { return passwordInvalid_; }
    void setPasswordInvalid(bool value) { passwordInvalid_ = value; }
    // 2: a verified phone number is needed to connect.
    int phoneVerificationRequirement() const { return phoneVerificationRequirement_; }
    void setPhoneVerificationRequirement(int value) { phoneVerificationRequirement_ = value; }
    int options() const { return options_; }
    void setOptions(int options) { options_ = options; }
    bool getOptionListenOnly() const { return (options_ & kOptionListenOnly) != 0; }
    int64_t onlineCount() const { return onlineCount_; }
    void setOnlineCount(int64_t count) { onlineCount_ = count; }
    int64_t totalCount() const { return totalCount_; }
    void setTotalCount(int64_t count) { totalCount_ = count; }
    // The owner's user name; none or empty when the channel names no owner.
    std::optional<std::string> owner() const;
    void setOwner(std::optional<std::string> owner);

    // Roles of the online users, by exact name; NO for an empty name.
    enum class Role { Admin, Moderator, Trusted };
    bool isUserAdmin(const std::string& username) const { return hasRole(username, Role::Admin); }
    bool isUserModerator(const std::string& username) const { return hasRole(username, Role::Moderator); }
    bool isUserTrusted(const std::string& username) const { return hasRole(username, Role::Trusted); }
    void setUserRole(const std::string& username, Role role);

protected:
    // The channel family (channels, group channels, conversations) leads the list order.
    int listKindRank() const override { return 0; }

private:
    bool hasRole(const std::string& username, Role role) const;

    std::atomic<bool> passwordProtected_{false};
    std::atomic<bool> passwordInvalid_{false};
    std::atomic<int> phoneVerificationRequirement_{0};
    std::atomic<int> options_{0};
    std::atomic<int64_t> onlineCount_{0};
    std::atomic<int64_t> totalCount_{0};
    mutable std::mutex usersLock_;
    std::optional<std::string> owner_;
    std::set<std::pair<Role, std::string>> roles_;
};

}  // namespace tovik
