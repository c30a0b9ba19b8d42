#pragma once

#include "testnet/LinkShaper.h"
#include "testnet/ReplaceableCallback.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testnet {

class Supernode;

// One relay location per signed-in user on the loopback ("UDP 127.0.0.1:<port>
// 30"), which other clients reach that user through. A datagram sent there goes
// on to its owner: to where the owner's relay keep-alives ("RL...", echoed) or its
// named datagrams to the supernode came from, else a text packet or a voice packet
// (in the pipe's form) down the owner's pipe; a text datagram held for the store
// (setHeld) goes to the supernode instead. A packet that comes through any pipe with
// a routing line naming a relay goes on to that relay's owner without the line: a
// voice packet as a datagram while the owner's address is known, as above, else
// down the owner's pipe, like every text packet. Every packet into a user
// passes that direction's LinkShaper, as a stream when it goes down the pipe;
// delays run on kit::Clock.
//
// Runs its own I/O thread; every operation is safe from any thread. Must not
// outlive the supernode, and detaches its router from it when it ends.
class ClientRelays {
public:
    static constexpr int kRelayRank = 30;

    explicit ClientRelays(Supernode& supernode);
    ~ClientRelays();

    // The user's relay location (names in any case are one user), opened on the
    // first ask; "" when no socket could be opened.
    std::string locationOf(const std::string& username);
    // The owner of the relay at "host:port"; "" for none.
    std::string ownerOf(const std::string& hostAndPort) const;

    // Whether a text datagram that reaches the user's relay is held for the
    // supernode's store instead of going on: it is then taken by the supernode
    // with a routing line naming the relay, and its answer goes to its sender.
    // Once setHeld returns, the one it replaced is not called any more.
    void setHeld(std::function<bool(const std::string& owner)> held);
    // Offers what reaches a user's relay to the store first: each voice packet (as a
    // datagram or through a pipe) in the pipe's form, and each other packet routed
    // to it through a pipe. true takes it. Once setStoreTaker returns, the one it
    // replaced is not called any more.
    using StoreTaker = std::function<bool(const std::string& owner, const std::vector<uint8_t>& packet)>;
    void setStoreTaker(StoreTaker taker);
    // Offers each voice packet that comes through a pipe for a target that is no
    // relay ("host:port", a channel's location), as the datagram it stands for:
    // true takes it. Once setVoiceElsewhere returns, the one it replaced is not
    // called any more.
    using VoiceElsewhere = std::function<bool(const std::string& target, const std::vector<uint8_t>& datagram)>;
    void setVoiceElsewhere(VoiceElsewhere taker);

    // The switches of the packets going into the user.
    void setFaults(const std::string& username, LinkFaults faults);
    LinkShaper::Counts counts(const std::string& username) const;

    ClientRelays(const ClientRelays&) = delete;
    ClientRelays& operator=(const ClientRelays&) = delete;

    struct Impl;

private:
    struct Relay;
    std::shared_ptr<Relay> relayOf(const std::string& username) const;
    void onDatagram(const std::shared_ptr<Relay>& relay, std::vector<uint8_t> data, std::string host, int port);
    // Whether the packet went on to any target's relay owner: a target that is a
    // relay and a copy that its link did not lose. Only then is a routed request
    // confirmed to its sender, whose transport resends it otherwise, as it would
    // resend a datagram its peer never confirmed.
    bool onRouted(const std::vector<uint8_t>& packet, const std::vector<std::string>& targets);
    // Passes the packet through the user's shaper, then delivers each copy; false
    // when the link lost it (only a datagram's can).
    bool forward(const std::shared_ptr<Relay>& relay, std::vector<uint8_t> packet, bool viaPipe);
    // Runs send after delay seconds on kit::Clock, unless the relays have ended.
    void later(double delay, std::function<void()> send);
    void sendDownPipe(Relay& relay, const std::vector<uint8_t>& packet, bool viaPipe);
    bool takenForStore(const std::string& owner, const std::vector<uint8_t>& packet);
    bool takenElsewhere(const std::string& target, const std::vector<uint8_t>& packet);

    Supernode& supernode_;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
    // Lower-case user name -> relay; "host:port" -> lower-case user name.
    std::map<std::string, std::shared_ptr<Relay>> relays_;
    std::map<std::string, std::string> owners_;
    ReplaceableCallback<bool(const std::string&)> held_;
    ReplaceableCallback<bool(const std::string&, const std::vector<uint8_t>&)> storeTaker_;
    ReplaceableCallback<bool(const std::string&, const std::vector<uint8_t>&)> voiceElsewhere_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tovik::testnet
