#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace tovik {

class Contact;
class TovikClient;

// The voice message engine. So far its tie to the hub that made it, which outlives
// it, and the message state that others read; the engine's message flows set that
// state as messages start, connect and end. Any thread.
class MessageManager {
public:
    explicit MessageManager(TovikClient& client) : client_(client) {}

    TovikClient& client() const { return client_; }

    // The last incoming message still has its audio (it can be replayed).
    bool hasLastMessage() const { return hasLastMessage_; }
    void setHasLastMessage(bool has) { hasLastMessage_ = has; }
    // The outgoing message exists and is connecting, or is connected and sending.
    bool isConnecting() const { return connecting_; }
    bool isSending() const { return sending_; }
    void setOutgoing(bool connecting, bool sending);
    // An incoming message is current and not paused, and from whom.
    bool isReceiving() const;
    std::shared_ptr<Contact> getIncomingContact() const;
    // nullptr: nothing is received.
    void setIncoming(std::shared_ptr<Contact> contact);
    // Returns the engine to its empty state between sign-ins; keep turns a live
    // outgoing message into an offline one instead of ending it. Least form: the
    // message state is cleared.
    void reset(bool keep);
    // Cancels the message tunnels to the contact, to every contact for nullptr.
    // Least form: there are no tunnels yet.
    void cancelTunnel(const std::shared_ptr<Contact>& contact);

private:
    TovikClient& client_;
    std::atomic<bool> hasLastMessage_{false};
    std::atomic<bool> connecting_{false};
    std::atomic<bool> sending_{false};
    mutable std::mutex incomingMutex_;
    std::shared_ptr<Contact> incomingContact_;
};

}  // namespace tovik
