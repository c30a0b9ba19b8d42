#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "hub/RecentEntry.h"

namespace tovik {

class AccountEntry;

// The stored form of an account's recents: { "recents_list": [row, ...] } under the
// account's file stem followed by ".recents" in the key-value store. Reading takes
// any stored value: what is not a list of rows gives no rows, and a field of the
// wrong kind counts as absent.
class RecentsFile {
public:
    static std::string key(const AccountEntry& account);
    static nlohmann::json serialize(const std::vector<std::shared_ptr<RecentEntry>>& rows);
    // The rows with new contacts of their stored kind; a row of an unknown kind is
    // left out.
    static std::vector<std::shared_ptr<RecentEntry>> parse(const nlohmann::json& stored);

    RecentsFile() = delete;
};

}  // namespace tovik
