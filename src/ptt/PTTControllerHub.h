#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovik {

class Channel;
class ChannelUser;
class Contact;
class SelectedContact;

// What the push-to-talk controller asks of the rest of the client: the checks
// before a start, the start and end of an outgoing message and the error alert.
// The default one goes to the hub and the application shell; tests put a
// recording one in its place. Called on the controller's queue.
class PTTControllerHub {
public:
    virtual ~PTTControllerHub() = default;

    // A busy status becomes available again when the configuration asks for it.
    virtual void clearBusyState() = 0;
    virtual void clearToastMessage() = 0;
    virtual void showToastMessage(const std::string& text) = 0;
    // The signed-in account's own contact of that name and kind, or nullptr.
    virtual std::shared_ptr<Contact> findListedContact(const std::shared_ptr<Contact>& contact) = 0;
    // The error alert (sounded when the configuration enables the error sound).
    virtual void onError() = 0;
    virtual void messageStart(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& channelUser,
                              const std::optional<std::string>& subchannel, int32_t roles) = 0;
    virtual void messageEnd() = 0;
    // The voice engine looks again at the channel's waiting incoming messages for the
    // new selection: sub-channel listening, and in the moderated mode the rule on
    // untrusted authors.
    virtual void recheckWaitingMessages(const std::shared_ptr<Channel>& channel,
                                        const std::shared_ptr<SelectedContact>& selected) = 0;

    // The hub's and the shell's.
    static std::shared_ptr<PTTControllerHub> makeDefault();
};

}  // namespace tovik
