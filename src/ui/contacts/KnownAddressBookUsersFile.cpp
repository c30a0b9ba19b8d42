/*
 * Stores a collection of user names as one array inside a JSON dictionary in persistent storage.
 */
#include "ui/contacts/KnownAddressBookUsersFile.h"

#include "foundation/PersistentStorageImpl.h"

#include <nlohmann/json.hpp>

namespace tovik {

std::set<std::string> KnownAddressBookUsersFile::read() {
    std::set<std::string> names;
    const auto stored = PersistentStorageImpl::getInstance()->getDictionary(kStorageKey);
    if (!stored || !stored->is_object()) return names;
    const auto users = stored->find(kUsersKey);
    if (users == stored->end() || !users->is_array()) return names;
    // Entries that are not strings are skipped, and repeated names collapse in the set.
    for (const auto& name : *users)
        if (name.is_string()) names.insert(name.get<std::string>());
    return names;
}

void KnownAddressBookUsersFile::write(const std::set<std::string>& names) {
    // A set iterates in ascending order, so this form stores the names sorted and without repeats.
    write(std::vector<std::string>(names.begin(), names.end()));
}

void KnownAddressBookUsersFile::write(const std::vector<std::string>& names) {
    // The array is created up front, so writing no names stores an empty list.
    nlohmann::json stored = {{kUsersKey, nlohmann::json::array()}};
    for (const auto& name : names) stored[kUsersKey].push_back(name);
    PersistentStorageImpl::getInstance()->putWithDictionary(kStorageKey, stored);
}

}  // namespace tovik
