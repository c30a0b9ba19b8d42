#pragma once

#include "foundation/Queue.h"
#include "wire/CurrentSupernode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class NetworkAddress;
class NetworkDialogue;
class QualityOfService;
class RsaKeyPublic;
class Signaler;
class TovikClient;
class Trigger;
struct SignInError;

// The supernode stage of every sign-in and the hub's handle on the supernode it
// is subscribed to. The login server's answer leaves the nearest supernodes here;
// signIn() moves the user's older sign-ins aside (the kick), subscribes to the
// first reachable nearest supernode over TCP (TLS when asked), hands that
// connection to the transport as its pipe and keeps the supernode's address, user
// name, key and feature bits, which describe the pipe's supernode until the next
// stage. The requests take the network from the hub, and the stage always
// subscribes over TCP.
//
// One per hub, made by the command thread as it starts and installed as the
// process's CurrentSupernode. The stage, the kick, the subscribe loop, the start of
// a status update and sign-out run on the command thread and block it for their
// requests; the current supernode is read from any thread (the transport checks
// supernode signatures with it); the nearest list is guarded by its own lock. A
// cancel trigger stops the request in flight from the client queue.
class Supernodes : public CurrentSupernode {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;
    using Block = std::function<void()>;
    // Feature bit of the supernode: it takes status subscriptions contact by contact.
    static constexpr int64_t kSelectiveStatusSubscribe = 1;

    // Holds the hub weakly: the hub owns the stage.
    Supernodes(std::weak_ptr<TovikClient> client, std::shared_ptr<QualityOfService> qos);

    std::shared_ptr<TovikClient> client() const { return client_.lock(); }
    std::shared_ptr<QualityOfService> qos() const;
    const std::shared_ptr<Signaler>& signalStop() const { return signalStop_; }

    // --- The current supernode (any thread) ---
    // "" while there is none.
    std::string currentUsername() const override;
    // nullptr while there is none.
    std::shared_ptr<RsaKeyPublic> currentPublicKey() const override;
    bool useTls() const override { return tls_; }
    // A new copy of the subscribed address with the stage's TLS flag and the hub's
    // customization's TLS realm; without a current supernode an address with no
    // host and port 0.
    std::shared_ptr<NetworkAddress> currentLocation() const override;
    // The address exactly as subscribed; nullptr while there is none.
    std::shared_ptr<NetworkAddress> supernodeLocation() const;
    int64_t supernodeFeatures() const { return supernodeFeatures_; }
    bool isSelectiveStatusSubscribeSupported() const { return (supernodeFeatures_ & kSelectiveStatusSubscribe) != 0; }
    static int64_t clientFeatures() { return 3; }

    // --- Ports and the nearest list ---
    // TLS off, the edition's UDP and TCP ports, the nearest list emptied.
    void reset();
    int64_t defaultUdpPort() const { return defaultUdpPort_; }
    std::vector<int64_t> defaultTcpPorts() const;
    void setDefaultTcpPorts(std::vector<int64_t> ports);
    // Replaces the list with the given addresses in order (the same objects).
    void setNearestSupernodes(const std::shared_ptr<Addresses>& supernodes);
    // A new queue of the same addresses, or nullptr when the list is empty.
    std::shared_ptr<Addresses> getNearestSupernodes() const;
    // A copy of the first address, or nullptr.
    std::shared_ptr<NetworkAddress> getNearest() const;
    // Removes every entry equal to it.
    void removeNearest(const std::shared_ptr<NetworkAddress>& address);
    // The TCP addresses to try for one nearest supernode: its own port alone when
    // that is none of the default ports, else its port (when set) and then each
    // default port in order; nullptr without a host.
    std::shared_ptr<Addresses> getAllSupernodeAddresses(const std::shared_ptr<NetworkAddress>& address) const;

    // --- The stage (command thread) ---
    // Kicks the user's older sign-ins when asked, then subscribes to the first
    // reachable nearest supernode. NO with "can't find nearest supernodes" (9)
    // without one or when cancelled before the start, with "can't connect to a
    // supernode" (10) when none could be subscribed; the error goes to
    // returnedError when given.
    bool signIn(bool kick, const std::string& username, bool useTLS, const std::shared_ptr<Trigger>& cancel,
                SignInError* returnedError);
    // Asks the current supernode where the user is signed in and moves the
    // locations of rank above 10 that are not the client's own to the client.
    // Outcomes are not examined.
    void kick(const std::string& username, const std::shared_ptr<Trigger>& cancel = nullptr);
    // Tries the nearest supernodes in turn, each on all its addresses; one that
    // fails on every address leaves the nearest list.
    bool subscribe(const std::string& username, const std::shared_ptr<Addresses>& locations,
                   const std::shared_ptr<Trigger>& cancel);
    // One subscribe attempt; on success the connection becomes the transport's
    // pipe and the supernode the current one.
    bool subscribeNearestSupernode(const std::shared_ptr<NetworkAddress>& address, const std::string& username,
                                   const std::shared_ptr<Addresses>& originalLocations,
                                   const std::shared_ptr<Trigger>& cancel);
    // Sends the status through the pipe; the block of the outcome runs on the
    // request's completion queue. Without a current supernode, or when cancelled,
    // nothing is sent and neither block runs.
    void updateStatus(int status, const std::string& customStatus, const std::shared_ptr<Trigger>& cancel,
                      Block success, Block error);
    // Unsubscribes from the current supernode and waits for the answer; keeps the
    // fields.
    void signOut();

    Supernodes(const Supernodes&) = delete;
    Supernodes& operator=(const Supernodes&) = delete;

private:
    void setCurrent(std::shared_ptr<NetworkAddress> location, std::string username,
                    std::shared_ptr<RsaKeyPublic> key);
    // Runs the request on this thread with a block on the trigger that cancels it;
    // NO when the trigger is set afterwards.
    static bool runCancellable(const std::shared_ptr<NetworkDialogue>& request, const std::shared_ptr<Trigger>& cancel);
    static bool cancelled(const std::shared_ptr<Trigger>& cancel);
    std::shared_ptr<Addresses> publicLocations() const;

    const std::weak_ptr<TovikClient> client_;
    const std::shared_ptr<Signaler> signalStop_;
    std::atomic<bool> tls_{false};
    std::atomic<int64_t> supernodeFeatures_{0};
    std::atomic<int64_t> defaultUdpPort_{0};

    // The current supernode: the transport thread and the fast reconnect read it
    // while the stage writes it.
    mutable std::mutex currentMutex_;
    std::shared_ptr<NetworkAddress> supernodeLocation_;
    std::string supernodeUsername_;
    std::shared_ptr<RsaKeyPublic> supernodePublicKey_;
    std::shared_ptr<QualityOfService> qos_;
    std::vector<int64_t> defaultTcpPorts_;

    // The nearest list's own lock.
    mutable std::mutex nearestMutex_;
    std::vector<std::shared_ptr<NetworkAddress>> nearestSupernodes_;
};

}  // namespace tovik
