#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovik {

// One sighting of an event that the duplicate filter remembers: what it is about
// (`key`) and when it was last seen (`timestamp`, seconds since 2001-01-01 on the
// device clock). Kinds with more to compare add a field and extend identity().
// The key is fixed at construction; the time stamp is changed only by the
// DuplicateManager under the lock of the array that holds the entry.
class DuplicateEntry {
public:
    explicit DuplicateEntry(std::string key);
    virtual ~DuplicateEntry() = default;

    const std::string& key() const { return key_; }
    double timestamp() const { return timestamp_; }
    void setTimestamp(double timestamp) { timestamp_ = timestamp; }

    // Two entries of one kind are equal exactly when their identities are equal:
    // the case-folded key, followed by the kind's own field where it has one.
    virtual std::string identity() const;

    // Orders entries newest first.
    static std::function<bool(const DuplicateEntry&, const DuplicateEntry&)> getCb();

private:
    const std::string key_;
    double timestamp_;
};

// An invitation to a channel (key) from one user; equal when channel and inviter
// are equal ignoring case.
class DuplicateChannelInviteEntry : public DuplicateEntry {
public:
    DuplicateChannelInviteEntry(std::string channelName, std::string inviter);
    const std::string& channelInviteFrom() const { return channelInviteFrom_; }
    std::string identity() const override;

private:
    const std::string channelInviteFrom_;
};

// A call alert from a contact (key) with its id; equal when the contact is equal
// ignoring case and the ids are the same.
class DuplicateAlertEntry : public DuplicateEntry {
public:
    DuplicateAlertEntry(std::string contactName, int32_t alertId);
    int32_t alertId() const { return alertId_; }
    std::string identity() const override;

private:
    const int32_t alertId_;
};

// A contact request sent again to a user.
class DuplicateResendContactRequest : public DuplicateEntry {
public:
    explicit DuplicateResendContactRequest(std::string username) : DuplicateEntry(std::move(username)) {}
};

// A call alert that could not be delivered to a contact.
class DuplicateAlertFailureEntry : public DuplicateEntry {
public:
    explicit DuplicateAlertFailureEntry(std::string contactTo) : DuplicateEntry(std::move(contactTo)) {}
};

// A location sent to a contact.
class DuplicateSendLocation : public DuplicateEntry {
public:
    explicit DuplicateSendLocation(std::string contactName) : DuplicateEntry(std::move(contactName)) {}
};

// A location that could not be delivered to a contact.
class DuplicateSendLocationFailureEntry : public DuplicateEntry {
public:
    explicit DuplicateSendLocationFailureEntry(std::string contactTo) : DuplicateEntry(std::move(contactTo)) {}
};

// An answer to a contact invitation, keyed by its invite code.
class DuplicateContactInvitationResponse : public DuplicateEntry {
public:
    explicit DuplicateContactInvitationResponse(std::string inviteCode) : DuplicateEntry(std::move(inviteCode)) {}
};

}  // namespace tovik
