#pragma once

#include <set>
#include <string>
#include <vector>

namespace tovik {

// The user names of the address book's people already announced as users of the
// service: the stored dictionary "tovikaddressbook.contacts", its list under
// "savedTovikUsers". Read, and replaced whole. Any thread.
class KnownAddressBookUsersFile {
public:
    static constexpr const char* kStorageKey = "tovikaddressbook.contacts";
    static constexpr const char* kUsersKey = "savedTovikUsers";

    // Empty when nothing (or something unreadable) is stored.
    static std::set<std::string> read();
    static void write(const std::set<std::string>& names);
    // The names in the order given, replacing what was stored.
    static void write(const std::vector<std::string>& names);
};

}  // namespace tovik
