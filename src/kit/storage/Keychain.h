#pragma once

#include "kit/storage/KeyValueStore.h"

#include <mutex>
#include <optional>
#include <string>

namespace tovik::kit::storage {

// Secret items of the client (the device id and the like), kept in a file that
// only its owner may read or write (mode 0600), "keychain.plist" in the data
// folder. Every change is written through before the call returns. Safe from any
// thread.
class Keychain {
public:
    static Keychain& standard();

    std::optional<std::string> item(const std::string& name) const;
    // False when the item could not be written through; it is kept in memory then.
    bool setItem(const std::string& name, const std::string& value);
    bool removeItem(const std::string& name);

    // Items found by a service identifier and an account within it, such as one
    // credential per account of a service.
    std::optional<std::string> item(const std::string& identifier, const std::string& account) const;
    // Adds the item or updates its value; a value equal to the stored one writes
    // nothing. False when the change could not be written through.
    bool setItem(const std::string& identifier, const std::string& account, const std::string& value);
    // True also when there was no such item.
    bool removeItem(const std::string& identifier, const std::string& account);

private:
    Keychain();
    bool writeThrough(const std::string& what);
    std::optional<std::string> storedItem(const std::string& identifier, const std::string& account) const;
    KeyValueStore store_;
    // Makes each change of the items by identifier one read and one write.
    mutable std::mutex itemsMutex_;
};

}  // namespace tovik::kit::storage
