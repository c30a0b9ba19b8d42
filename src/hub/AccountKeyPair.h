#pragma once

#include "wire/ClientKeyPairSource.h"

#include <memory>
#include <mutex>

namespace tovik {

class RsaKeyPair;

// The account's RSA key pair, made on first use with the key size in force
// (Constants::getRsaSize) and dropped by reset() so that the next use makes a new
// one. The hub owns one and installs it as the packets' key-pair source; it is a
// shared object of its own so that a reader that still holds it outlives no hub
// state. Any thread.
class AccountKeyPair : public ClientKeyPairSource {
public:
    std::shared_ptr<RsaKeyPair> getRSAKeyPair() override;
    void reset();
    // A pair exists and reports itself valid; makes none.
    bool isValid() const;

private:
    mutable std::mutex syncMyKeyPair_;
    std::shared_ptr<RsaKeyPair> myKeyPair_;
};

}  // namespace tovik
