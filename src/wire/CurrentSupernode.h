#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <string>

namespace tovik {

class NetworkAddress;
class RsaKeyPublic;

// What the packet code and the requests need of the supernode stage (Supernodes):
// the current supernode's user name, public key, TLS use and location. The
// supernode stage of the signed-in period installs itself; without one no packet
// counts as supernode-signed. Callable from any thread.
class CurrentSupernode {
public:
    virtual ~CurrentSupernode() = default;
    virtual std::string currentUsername() const = 0;
    // nullptr when the key is not known.
    virtual std::shared_ptr<RsaKeyPublic> currentPublicKey() const = 0;
    // Whether the connection to the current supernode uses TLS.
    virtual bool useTls() const { return false; }
    // A new address of the current supernode with the stage's TLS flag and the TLS
    // realm of the hub's customization; while there is none, an address without
    // host and with port 0 (nullptr only from a stage that knows no location).
    virtual std::shared_ptr<NetworkAddress> currentLocation() const { return nullptr; }

    // Replaces the process-wide stage (nullptr removes it).
    static void install(std::shared_ptr<CurrentSupernode> supernode) { kit::ProcessSlot<CurrentSupernode>::set(std::move(supernode)); }
    static std::shared_ptr<CurrentSupernode> installed() { return kit::ProcessSlot<CurrentSupernode>::get(); }
};

}  // namespace tovik
