// The login server's public key that wraps the body keys of sign-in and
// profile-server packets off TLS.
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

#include <mutex>

namespace tovik {

std::shared_ptr<RsaKeyPublic> AccountEntry::consumerServerPublicKey() {
    static std::mutex mutex;
    static std::string madeFrom;
    static std::shared_ptr<RsaKeyPublic> key;
    const std::string text = Constants::loginServerKey().value_or("");
    std::lock_guard lock(mutex);
    if (key && text == madeFrom) return key;
    auto made = std::make_shared<RsaKeyPublicImpl>();
    if (text.empty() || !made->deserialize(text) || !made->isValid()) {
        TLOG_ERROR("[AE] consumerServerPublicKey: the login server key is not a valid public key");
        key = nullptr;
        return nullptr;
    }
    madeFrom = text;
    key = std::move(made);
    return key;
}

}  // namespace tovik
