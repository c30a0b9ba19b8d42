// The login server's public key that wraps the body keys of sign-in and
// profile-server packets off TLS.
#include "foundation/Constants.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

#include <mutex>

namespace tovik {

std::shared_ptr<RsaKeyPublic> AccountEntry::consumerServerPublicKey() {
    struct Kept {
        std::mutex mutex;
        std::string madeFrom;
        std::shared_ptr<RsaKeyPublic> key;
    };
    // Never destroyed: the hub's command thread, which the process does not join, asks
    // for it while the process ends.
    static Kept* const kept = new Kept;
    const std::string text = Constants::loginServerKey().value_or("");
    std::lock_guard lock(kept->mutex);
    if (kept->key && text == kept->madeFrom) return kept->key;
    auto made = std::make_shared<RsaKeyPublicImpl>();
    if (text.empty() || !made->deserialize(text) || !made->isValid()) {
        TLOG_ERROR("[AE] consumerServerPublicKey: the login server key is not a valid public key");
        kept->key = nullptr;
        return nullptr;
    }
    kept->madeFrom = text;
    kept->key = std::move(made);
    return kept->key;
}

}  // namespace tovik
