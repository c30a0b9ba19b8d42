#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ContainerElement.h"
#include <utility>

#include "foundation/LockedField.h"

namespace tovik {

// An invitation code: an outgoing one the user handed out (with the uses left), or
// an incoming one another user sent (with that user's name). Each field is read and
// written whole from any thread; the lists that hold invitations lock themselves.
class ContactInvitation {
public:
    using CompareBlock = Comparator<std::shared_ptr<ContactInvitation>>;

    ContactInvitation(std::string inviteCode, double timeStamp,
                      std::optional<std::string> username);

    static std::shared_ptr<ContactInvitation> initWithCode(std::string code, double timeStamp);
    static std::shared_ptr<ContactInvitation> initWithCode(std::string code, double timeStamp,
                                                           std::optional<std::string> from);

    int remaining() const { return remaining_; }
    void setRemaining(int remaining) { remaining_ = remaining; }
    std::string inviteCode() const { return inviteCode_.get(); }
    void setInviteCode(std::string code) { inviteCode_.set(std::move(code)); }
    // The sender of an incoming invitation; nullopt for an outgoing one.
    std::optional<std::string> username() const { return username_.get(); }
    void setUsername(std::optional<std::string> username) { username_.set(std::move(username)); }
    double timeStamp() const { return timeStamp_; }
    void setTimeStamp(double seconds) { timeStamp_ = seconds; }

    // The same code ignoring case.
    bool isEqual(const ContactInvitation& other) const;
    bool operator==(const ContactInvitation& other) const { return isEqual(other); }
    // Agrees with isEqual: the hash of the case-folded code.
    std::size_t hash() const;

    // Newest first; a missing invitation counts as time 0.
    static CompareBlock getCompareBlockTime();

private:
    std::atomic<int> remaining_{0};
    LockedField<std::string> inviteCode_;
    LockedField<std::optional<std::string>> username_;
    std::atomic<double> timeStamp_;
};

}  // namespace tovik
