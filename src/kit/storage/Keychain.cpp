#include "kit/storage/Keychain.h"

#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"

namespace tovik::kit::storage {

Keychain::Keychain() : store_(dataFolder() / "keychain.plist", 0600) {}

Keychain& Keychain::standard() {
    static Keychain keychain;
    return keychain;
}

std::optional<std::string> Keychain::item(const std::string& name) const {
    auto value = store_.objectForKey(name);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool Keychain::setItem(const std::string& name, const std::string& value) {
    store_.setObject(name, value);
    std::string error;
    if (store_.synchronize(&error)) return true;
    TLOG_ERROR("[Keychain] cannot write item {}: {}", name, error);
    return false;
}

bool Keychain::removeItem(const std::string& name) {
    store_.removeObject(name);
    std::string error;
    if (store_.synchronize(&error)) return true;
    TLOG_ERROR("[Keychain] cannot remove item {}: {}", name, error);
    return false;
}

}  // namespace tovik::kit::storage
