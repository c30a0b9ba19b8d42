#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The persistent key-value store of the system. A value is a text (bytes are kept
// as their base64 text) or a property-list dictionary (texts, numbers, booleans,
// byte buffers as json binary values, lists, dictionaries). An empty key is ignored.
// Writing operations answer whether the value reached the disk; a value that did
// not stays in memory and is written with the next successful write.
class PersistentStorage {
public:
    virtual ~PersistentStorage() = default;
    virtual bool put(const std::string& key, const std::vector<uint8_t>& data) = 0;
    virtual bool put(const std::string& key, const std::string& stringData) = 0;
    virtual bool has(const std::string& key) const = 0;
    // The stored text; the empty text for an empty or missing key or a value that is no text.
    virtual std::string getString(const std::string& key) const = 0;
    // The bytes decoded from getString(); nothing for an empty key.
    virtual std::optional<std::vector<uint8_t>> getBytes(const std::string& key) const = 0;
    // Stores a dictionary; nothing (nil) removes the key.
    virtual bool putWithDictionary(const std::string& key, const std::optional<nlohmann::json>& dictionary) = 0;
    // The stored dictionary; nothing for an empty or missing key or a value that is no dictionary.
    virtual std::optional<nlohmann::json> getDictionary(const std::string& key) const = 0;
    virtual bool removeData(const std::string& key) = 0;
};

}  // namespace tovik
