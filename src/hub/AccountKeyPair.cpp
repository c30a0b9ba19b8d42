#include "hub/AccountKeyPair.h"

#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"

namespace tovik {

std::shared_ptr<RsaKeyPair> AccountKeyPair::getRSAKeyPair() {
    std::lock_guard lock(syncMyKeyPair_);
    if (!myKeyPair_) myKeyPair_ = std::make_shared<RsaKeyPairImpl>(static_cast<int>(Constants::getRsaSize()));
    return myKeyPair_;
}

void AccountKeyPair::reset() {
    std::lock_guard lock(syncMyKeyPair_);
    myKeyPair_ = nullptr;
}

bool AccountKeyPair::isValid() const {
    std::lock_guard lock(syncMyKeyPair_);
    return myKeyPair_ && myKeyPair_->isValid();
}

}  // namespace tovik
