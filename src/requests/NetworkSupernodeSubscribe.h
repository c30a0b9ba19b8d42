#pragma once

#include "foundation/Queue.h"
#include "requests/NetworkDialogueToForeignSupernode.h"

namespace tovik {

class AesKey;
class QAsyncSocket;
class RsaKeyPublic;

// The "subscribe" command that attaches the client to a supernode, over a TCP
// connection of its own marked for VoIP use. The reply is accepted only when it
// names a supernode user (with the supernode prefix), its signature verifies with
// that supernode's key from the login server (not checked over TLS) and it gives at
// least one valid location; then the socket is detached into socketTcp() so that
// the caller can keep it as the pipe. Run synchronously by sign-in and the fast
// reconnect; the fields are read after the run.
class NetworkSupernodeSubscribe : public NetworkDialogueToForeignSupernode {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;
    // Locations of these ranks are not offered to the supernode.
    static bool isOfferedRank(int rank);

    // The user name argument is not used: the request's user name is the hub's.
    NetworkSupernodeSubscribe(std::shared_ptr<RequestClient> client, std::shared_ptr<NetworkAddress> supernode,
                              const std::string& username, std::shared_ptr<Addresses> originalLocations);

    // The JSON body.
    std::string generateMessage() const;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    // The client's locations as the supernode sees them; empty until a good reply.
    const std::shared_ptr<Addresses>& locations() const { return locations_; }
    std::string supernodeUsername() const;
    void setSupernodeUsername(std::string name);
    std::shared_ptr<RsaKeyPublic> supernodePublicKey() const;
    void setSupernodePublicKey(std::shared_ptr<RsaKeyPublic> key);
    std::shared_ptr<AesKey> mediaKey() const;
    void setMediaKey(std::shared_ptr<AesKey> key);
    int64_t supernodeFeatureFlags() const { return supernodeFeatureFlags_; }
    void setSupernodeFeatureFlags(int64_t flags) { supernodeFeatureFlags_ = flags; }
    std::shared_ptr<QAsyncSocket> socketTcp() const;
    void setSocketTcp(std::shared_ptr<QAsyncSocket> socket);
    const std::shared_ptr<Addresses>& originalLocations() const { return originalLocations_; }

private:
    const std::shared_ptr<Addresses> locations_ = std::make_shared<Addresses>();
    const std::shared_ptr<Addresses> originalLocations_;
    std::atomic<int64_t> supernodeFeatureFlags_{0};
    mutable std::mutex fieldsMutex_;
    std::string supernodeUsername_;
    std::shared_ptr<RsaKeyPublic> supernodePublicKey_;
    std::shared_ptr<AesKey> mediaKey_;
    std::shared_ptr<QAsyncSocket> socketTcp_;
};

}  // namespace tovik
