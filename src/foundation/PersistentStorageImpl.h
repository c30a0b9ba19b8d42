#pragma once

#include "foundation/PersistentStorage.h"

#include <mutex>

namespace tovik {

// The process's PersistentStorage over the standard kit::storage::KeyValueStore.
// Writes hold one recursive lock for their whole duration, store and write-through
// included, so they reach the disk one at a time; reads take no lock of their own
// and may run on any thread while another writes.
class PersistentStorageImpl : public PersistentStorage {
public:
    // The single store object, made on first use.
    static PersistentStorageImpl* getInstance();

    std::optional<std::vector<uint8_t>> getBytes(const std::string& key) const override;
    std::string getString(const std::string& key) const override;
    bool has(const std::string& key) const override;
    bool put(const std::string& key, const std::vector<uint8_t>& data) override;
    bool put(const std::string& key, const std::string& stringData) override;
    bool putWithDictionary(const std::string& key, const std::optional<nlohmann::json>& dictionary) override;
    bool removeData(const std::string& key) override;
    std::optional<nlohmann::json> getDictionary(const std::string& key) const override;

private:
    PersistentStorageImpl() = default;
    std::recursive_mutex writeLock_;
};

}  // namespace tovik
