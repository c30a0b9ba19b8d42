#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "history/HistoryItemAudio.h"

namespace tovik {

class Contact;
class HistoryItemAudioOut;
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

    // Sending a stored message again and the outgoing tunnels
    // (voice/TovikClientHistoryRetries.cpp).
    // Sends the stored packets to the contact; runs exactly one of the blocks.
    void resendMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItemAudioOut>& message,
                       const std::vector<uint8_t>& header, int32_t duration,
                       const std::shared_ptr<AudioPacketQueue>& data, std::function<void()> onDone,
                       std::function<void()> onFailed);
    // Cancels the outgoing tunnel to the contact, or every one for nullptr.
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
