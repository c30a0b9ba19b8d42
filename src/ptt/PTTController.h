#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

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

    // The push-to-talk input pressed or released by the named source (such as
    // "watch"); the callback runs once the input has moved. Least form: the input's
    // state, without starting or ending a message.
    void pttDown(const std::string& source, const std::function<void()>& callback);
    void pttUp(const std::string& source, const std::function<void()>& callback);
    // The input is down.
    bool inputPttDown() const { return inputPttDown_; }

private:
    PTTController() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<Contact> activeContact_;
    std::atomic<bool> inputPttDown_{false};
};

}  // namespace tovik
