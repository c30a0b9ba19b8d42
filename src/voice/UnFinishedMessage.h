#pragma once

#include "foundation/ContainerElement.h"
#include "foundation/LockedField.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tovik {

class Contact;

// A message not yet completely sent or received, kept for retries. Its GUID is its
// identity. Each field is read and written whole from any thread; the kinds
// (pictures) say when a record has failed and when its retries are used up.
class UnFinishedMessage {
public:
    explicit UnFinishedMessage(int type) : type_(type) {}
    virtual ~UnFinishedMessage() = default;

    virtual bool hasFailed() const = 0;
    virtual bool isMaxRetries() const = 0;

    // GUIDs compare case-sensitively.
    bool operator==(const UnFinishedMessage& other) const { return messageGuid() == other.messageGuid(); }

    // The lower type, the earlier send time, the fewer retries, and last the GUID
    // text. One GUID is not "the same" whatever the rest: that would not carry over
    // to a third record that the rest orders between them.
    static const Comparator<std::shared_ptr<UnFinishedMessage>>& getCompareBlock();

    bool fromPushNotification() const { return fromPushNotification_; }
    void setFromPushNotification(bool value) { fromPushNotification_ = value; }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    // One read-modify-write: completions on several threads change the same record.
    // The flags before the change.
    int32_t updateFlags(int32_t set, int32_t clear = 0) {
        int32_t old = flags_.load();
        while (!flags_.compare_exchange_weak(old, (old & ~clear) | set)) {
        }
        return old;
    }
    int32_t retries() const { return retries_; }
    void setRetries(int32_t retries) { retries_ = retries; }
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    std::shared_ptr<Contact> contact() const { return contact_.get(); }
    void setContact(std::shared_ptr<Contact> contact) { contact_.set(std::move(contact)); }
    std::string contactName() const { return contactName_.get(); }
    void setContactName(std::string name) { contactName_.set(std::move(name)); }
    std::string messageGuid() const { return messageGuid_.get(); }
    virtual void setMessageGuid(std::string guid) { messageGuid_.set(std::move(guid)); }
    // Seconds since 2001-01-01.
    double lastActivity() const { return lastActivity_; }
    void setLastActivity(double time) { lastActivity_ = time; }
    // Seconds since 1970.
    double timeSent() const { return timeSent_; }
    void setTimeSent(double time) { timeSent_ = time; }

private:
    std::atomic<bool> fromPushNotification_{false};
    std::atomic<int32_t> flags_{0};
    std::atomic<int32_t> retries_{0};
    std::atomic<int32_t> type_;
    LockedField<std::shared_ptr<Contact>> contact_;
    LockedField<std::string> contactName_;
    LockedField<std::string> messageGuid_;
    std::atomic<double> lastActivity_{0};
    std::atomic<double> timeSent_{0};
};

}  // namespace tovik
