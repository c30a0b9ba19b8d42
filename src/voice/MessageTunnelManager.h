#pragma once

#include "voice/MessageTunnel.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

class Contact;
class TovikClient;
namespace kit {
class RunLoopTimer;
}

// The engine's message tunnels: the incoming and outgoing lists, each sorted by
// contact id with at most one tunnel per contact, the index of incoming tunnels
// by tunnel id, and the 5 s timer on the hub's command run loop that keeps the
// outgoing tunnels alive and drops broken and idle ones.
//
// Every operation takes the manager's recursive lock; callers are the voice
// engine's queue, the transport thread (tunnel commands), the request engine's
// completion queue (keep-alive outcomes) and the command thread (the timer).
class MessageTunnelManager {
public:
    static constexpr double kTimerSeconds = 5.0;

    explicit MessageTunnelManager(TovikClient& client);
    virtual ~MessageTunnelManager();

    std::shared_ptr<MessageTunnelIn> findTunnelIn(const std::shared_ptr<Contact>& contact) const;
    std::shared_ptr<MessageTunnelIn> findTunnelInWithId(int32_t tunnelId) const;
    // NO for a tunnel without a contact, a contact that has one, or an id already
    // indexed; none of these enters the list.
    bool addTunnelIn(const std::shared_ptr<MessageTunnelIn>& tunnel);
    std::shared_ptr<MessageTunnelIn> removeTunnelIn(const std::shared_ptr<Contact>& contact);
    // Drops incoming tunnels without a keep-alive for 45 s, and ends the message each
    // was carrying (endMessageOf).
    void checkTunnelsIn();

    std::shared_ptr<MessageTunnelOut> findTunnelOut(const std::shared_ptr<Contact>& contact) const;
    void addTunnelOut(const std::shared_ptr<MessageTunnelOut>& tunnel);
    std::shared_ptr<MessageTunnelOut> removeTunnelOut(const std::shared_ptr<Contact>& contact);
    // Keeps alive, closes broken and cancels idle outgoing tunnels.
    void checkTunnelsOut();
    bool cancelTunnelOut(const std::shared_ptr<Contact>& contact);
    // Every outgoing tunnel but the keep contact's (all without one).
    bool cancelAllTunnelsOut(const std::shared_ptr<Contact>& keep);
    // Ends every tunnel both ways, telling the peers; YES when there was an
    // outgoing one.
    bool cancelAllTunnels();
    void reset();

    void checkTimer();
    void onTunnelTimer();
    bool hasTimer() const;

    MessageTunnelManager(const MessageTunnelManager&) = delete;
    MessageTunnelManager& operator=(const MessageTunnelManager&) = delete;

protected:
    // The peer requests the passes start, asynchronously; tests replace them.
    virtual void startKeepAlive(const std::shared_ptr<MessageTunnelOut>& tunnel);
    virtual void startCancel(const std::shared_ptr<Contact>& contact, bool cancelAll);
    // The contact of the engine's current outgoing message, if any.
    virtual std::shared_ptr<Contact> outgoingContact() const;
    // The dropped incoming tunnel's current message ends, through the engine.
    virtual void endMessageOf(const std::shared_ptr<MessageTunnelIn>& tunnel);

private:
    template <class Tunnel>
    using List = std::vector<std::shared_ptr<Tunnel>>;
    template <class Tunnel>
    static typename List<Tunnel>::const_iterator firstOf(const List<Tunnel>& list, const std::string& id);
    template <class Tunnel>
    static typename List<Tunnel>::const_iterator pastLastOf(const List<Tunnel>& list, const std::string& id);
    // A cancelled outgoing tunnel's peer hears of it only when listed, authorized,
    // online and not in standby.
    bool mayTellPeer(const std::shared_ptr<Contact>& contact) const;

    TovikClient& client_;
    mutable std::recursive_mutex lock_;
    List<MessageTunnelIn> in_;
    List<MessageTunnelOut> out_;
    std::map<int32_t, std::shared_ptr<Contact>> inIds_;
    std::shared_ptr<kit::RunLoopTimer> timer_;
    // Lets the timer's block reach the manager only while it lives.
    std::shared_ptr<MessageTunnelManager*> self_ = std::make_shared<MessageTunnelManager*>(this);
};

}  // namespace tovik
