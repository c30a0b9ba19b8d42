#pragma once

#include "foundation/LockedField.h"
#include "requests/NetworkDialogueToContact.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;
class MessageTunnelOut;
class NetworkAddress;
class TovikClient;

// The tunnel commands a sender sends, each one signed command to one user on its
// own request thread: "message_setup" to every valid location of the contact,
// "message_ka" and "message_pause" to the tunnel's location, "message_cancel"
// (or "message_cancel_all") to every location without awaiting a reply. A reply
// counts as success when it carries no non-empty "error".

// Opens a tunnel: on success messageId() is the tunnel id the receiver chose and
// address() the location that answered.
class NetworkMessageSetup : public NetworkDialogueToContact {
public:
    // The header comes enciphered with the key already when there is one.
    static std::shared_ptr<NetworkMessageSetup> initWithClient(std::shared_ptr<TovikClient> client,
                                                               std::shared_ptr<Contact> contact, std::string codec,
                                                               std::vector<uint8_t> header, int32_t duration,
                                                               std::shared_ptr<AesKey> key, std::string uid);
    NetworkMessageSetup(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, std::string codec,
                        std::vector<uint8_t> header, int32_t duration, std::shared_ptr<AesKey> key, std::string uid);

    // The body; nothing when the key cannot be wrapped for the contact.
    std::optional<std::vector<uint8_t>> generateMessage() const;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    std::shared_ptr<NetworkAddress> address() const { return address_.get(); }
    int32_t duration() const { return duration_; }
    const std::shared_ptr<AesKey>& key() const { return key_; }
    const std::vector<uint8_t>& header() const { return header_; }
    const std::string& codec() const { return codec_; }
    const std::string& uid() const { return uid_; }

private:
    const std::string codec_;
    const std::vector<uint8_t> header_;
    const int32_t duration_;
    const std::shared_ptr<AesKey> key_;
    const std::string uid_;
    LockedField<std::shared_ptr<NetworkAddress>> address_;
};

// Keeps the tunnel alive at its location.
class NetworkMessageKeepAlive : public NetworkDialogueToContact {
public:
    static std::shared_ptr<NetworkMessageKeepAlive> initWithClient(std::shared_ptr<TovikClient> client,
                                                                   const std::shared_ptr<MessageTunnelOut>& tunnel,
                                                                   const std::shared_ptr<NetworkAddress>& location);
    NetworkMessageKeepAlive(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, int32_t tunnelId);
    bool onReadComplete(const std::shared_ptr<Context>& context) override;
};

// Tells the contact its tunnels end; succeeds once sent.
class NetworkMessageCancel : public NetworkDialogueToContact {
public:
    static std::shared_ptr<NetworkMessageCancel> initWithClient(std::shared_ptr<TovikClient> client,
                                                                std::shared_ptr<Contact> contact, bool cancelAll = false);
    NetworkMessageCancel(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, bool cancelAll);
};

// Ends the message sent over the tunnel and names the next one's history id.
class NetworkMessagePause : public NetworkDialogueToContact {
public:
    static std::shared_ptr<NetworkMessagePause> initWithClient(std::shared_ptr<TovikClient> client,
                                                               std::shared_ptr<Contact> contact,
                                                               const std::shared_ptr<NetworkAddress>& location,
                                                               int32_t tunnelId, const std::string& uid,
                                                               int32_t packets);
    NetworkMessagePause(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, int32_t tunnelId);
    bool onReadComplete(const std::shared_ptr<Context>& context) override;
    // The receiver answered "lost packets".
    bool lostPackets() const { return lostPackets_; }

private:
    std::atomic<bool> lostPackets_{false};
};

}  // namespace tovik
