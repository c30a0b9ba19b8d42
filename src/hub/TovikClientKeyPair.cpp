// The account's RSA key pair: the login server learns its public half at each full
// sign-in, and the packets are signed and unwrapped with it.
#include "hub/AccountKeyPair.h"
#include "hub/TovikClient.h"

namespace tovik {

std::shared_ptr<RsaKeyPair> TovikClient::getRSAKeyPair() { return keyPair_->getRSAKeyPair(); }

void TovikClient::resetRSAKeyPair() { keyPair_->reset(); }

bool TovikClient::isRSAKeyPairValid() const { return keyPair_->isValid(); }

}  // namespace tovik
