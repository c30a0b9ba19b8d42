#include "foundation/PersistentStorageImpl.h"

#include "foundation/CryptoImpl.h"
#include "kit/ThreadName.h"
#include "kit/log/Log.h"
#include "kit/storage/KeyValueStore.h"

namespace tovik {
namespace {

using kit::storage::KeyValueStore;

bool isContactsKey(const std::string& key) {
    static const std::string suffix = ".contacts";
    return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Writes the store through; logs the reason of a failure beside the caller's line.
bool synchronized() {
    std::string error;
    if (KeyValueStore::standard().synchronize(&error)) return true;
    TLOG_ERROR("[PSI] write-through failed: {}", error);
    return false;
}

}  // namespace

PersistentStorageImpl* PersistentStorageImpl::getInstance() {
    static PersistentStorageImpl* storage = new PersistentStorageImpl();  // lives until the process ends
    return storage;
}

std::optional<std::vector<uint8_t>> PersistentStorageImpl::getBytes(const std::string& key) const {
    if (key.empty()) return std::nullopt;
    return CryptoImpl::instance()->decodeBase64(getString(key));
}

std::string PersistentStorageImpl::getString(const std::string& key) const {
    if (key.empty()) return std::string();
    auto value = KeyValueStore::standard().objectForKey(key);
    if (!value || !value->is_string()) return std::string();
    return value->get<std::string>();
}

bool PersistentStorageImpl::has(const std::string& key) const {
    return !key.empty() && KeyValueStore::standard().contains(key);
}

bool PersistentStorageImpl::put(const std::string& key, const std::vector<uint8_t>& data) {
    std::lock_guard lock(writeLock_);
    TLOG_DEBUG("[PSI]->put key:[{}] Thread:[{}]", key, kit::currentThreadName());
    if (key.empty()) return false;
    return put(key, CryptoImpl::instance()->encodeBase64(data));
}

bool PersistentStorageImpl::put(const std::string& key, const std::string& stringData) {
    std::lock_guard lock(writeLock_);
    if (key.empty()) return false;
    if (isContactsKey(key)) TLOG_VERBOSE("[PSI]->put contacts key:[{}]", key);
    if (!KeyValueStore::standard().setObject(key, stringData)) {
        // A NUL character inside has no stored form; the old value stays.
        TLOG_ERROR("PersistentStorage: !!!FAILED to WRITE!!! withStringData: key:[ {} ] (a NUL character inside)", key);
        return false;
    }
    if (synchronized()) return true;
    TLOG_ERROR("PersistentStorage: !!!FAILED to WRITE!!! withStringData: key:[ {} ]", key);
    return false;
}

bool PersistentStorageImpl::putWithDictionary(const std::string& key, const std::optional<nlohmann::json>& dictionary) {
    std::lock_guard lock(writeLock_);
    TLOG_DEBUG("[PSI]->putWithDictionary: key:[{}] Thread:[{}]", key, kit::currentThreadName());
    if (key.empty()) return false;
    if (isContactsKey(key)) TLOG_VERBOSE("[PSI]->putWithDictionary contacts key:[{}]", key);
    auto& store = KeyValueStore::standard();
    if (!dictionary) {
        store.removeObject(key);
    } else if (!dictionary->is_object() || !store.setObject(key, *dictionary)) {
        // A null or a NUL character inside, or no dictionary at all: it has no stored
        // form. The old value stays.
        TLOG_ERROR("PersistentStorage: !!!FAILED to WRITE!!! putWithDictionary: key:[ {} ] (not a property-list dictionary)",
                   key);
        return false;
    }
    if (synchronized()) return true;
    TLOG_ERROR("PersistentStorage: !!!FAILED to WRITE!!! putWithDictionary: key:[ {} ]", key);
    return false;
}

bool PersistentStorageImpl::removeData(const std::string& key) {
    std::lock_guard lock(writeLock_);
    TLOG_DEBUG("[PSI]->removeData: key:[{}] Thread:[{}]", key, kit::currentThreadName());
    if (key.empty()) {
        TLOG_ERROR("[PSI]->RemoveData Empty key!");
        return false;
    }
    KeyValueStore::standard().removeObject(key);
    if (synchronized()) return true;
    TLOG_ERROR("[PSI]->removeData !!!FAILED to WRITE!!! withStringData: key:[ {} ]", key);
    return false;
}

std::optional<nlohmann::json> PersistentStorageImpl::getDictionary(const std::string& key) const {
    TLOG_DEBUG("[PSI]->getWithDictionary: key:[{}] Thread:[{}]", key, kit::currentThreadName());
    if (key.empty()) return std::nullopt;
    if (isContactsKey(key)) TLOG_VERBOSE("[PSI]->getWithDictionary contacts key:[{}]", key);
    return KeyValueStore::standard().dictionaryForKey(key);
}

}  // namespace tovik
