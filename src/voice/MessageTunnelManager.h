#pragma once

#include <memory>

namespace tovik {

class Contact;

// A reusable outgoing voice stream to one contact.
class MessageTunnelOut {
public:
    virtual ~MessageTunnelOut() = default;
};

// The message tunnels of the engine. Tunnels are not set up yet: none is ever
// found, so every message travels with its own begin request.
class MessageTunnelManager {
public:
    std::shared_ptr<MessageTunnelOut> findTunnelOut(const std::shared_ptr<Contact>&) const { return nullptr; }
    void cancelTunnelOut(const std::shared_ptr<Contact>&) {}
    void cancelAllTunnelsOut(const std::shared_ptr<Contact>&) {}
    void cancelAllTunnels() {}
    void reset() {}
};

}  // namespace tovik
