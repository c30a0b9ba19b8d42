#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <sys/types.h>

namespace tovik::kit::storage {

// A key-value store kept in memory and in one property-list file. Values are
// property-list values in json form (see PropertyList): texts, numbers,
// dictionaries with dates and byte buffers. Changes stay in memory until
// synchronize() writes the whole store through atomically, so a crash or a full
// disk leaves the previous file intact and a failed write loses nothing from
// memory: the next synchronize() writes it again.
//
// Reads and writes are safe from any thread at once; reads never wait for a
// file write.
class KeyValueStore {
public:
    KeyValueStore(std::filesystem::path file, mode_t mode);
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The standard store of the process, "defaults.plist" in the data folder,
    // readable by its owner only.
    static KeyValueStore& standard();

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // The value when it is a dictionary, else nothing.
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;
    bool contains(const std::string& key) const;
    // Refuses (false, nothing changed) a key or value without a property-list form.
    bool setObject(const std::string& key, nlohmann::json value);
    void removeObject(const std::string& key);
    // Writes the whole store to its file now. False when the write failed; the
    // reason goes to error.
    bool synchronize(std::string* error = nullptr);

    const std::filesystem::path& file() const { return file_; }

private:
    void load();

    const std::filesystem::path file_;
    const mode_t mode_;
    mutable std::shared_mutex valuesMutex_;
    std::map<std::string, nlohmann::json> values_;
    std::mutex writeMutex_;  // one file write at a time, in the order of the snapshots
};

}  // namespace tovik::kit::storage
