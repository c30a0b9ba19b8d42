#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <string>

namespace tovik {

class RsaKeyPublic;

// What the packet parser needs of the supernode stage (Supernodes) to check a
// supernode's signature: the current supernode's user name and public key. The
// supernode stage of the signed-in period installs itself; without one no packet
// counts as supernode-signed. Callable from any thread.
class CurrentSupernode {
public:
    virtual ~CurrentSupernode() = default;
    virtual std::string currentUsername() const = 0;
    // nullptr when the key is not known.
    virtual std::shared_ptr<RsaKeyPublic> currentPublicKey() const = 0;

    // Replaces the process-wide stage (nullptr removes it).
    static void install(std::shared_ptr<CurrentSupernode> supernode) { kit::ProcessSlot<CurrentSupernode>::set(std::move(supernode)); }
    static std::shared_ptr<CurrentSupernode> installed() { return kit::ProcessSlot<CurrentSupernode>::get(); }
};

}  // namespace tovik
