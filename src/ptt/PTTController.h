#pragma once

#include <memory>
#include <mutex>

namespace tovik {

class Contact;

// The push-to-talk controller: which contact a press talks to. Any thread.
class PTTController {
public:
    static PTTController& instance();

    // Makes the contact the target of push-to-talk (no channel user, sub-channel
    // or roles).
    void activateContact(std::shared_ptr<Contact> contact);
    std::shared_ptr<Contact> activeContact() const;

private:
    PTTController() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<Contact> activeContact_;
};

}  // namespace tovik
