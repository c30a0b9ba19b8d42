#pragma once

#include "kit/storage/KeyValueStore.h"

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

private:
    Keychain();
    KeyValueStore store_;
};

}  // namespace tovik::kit::storage
