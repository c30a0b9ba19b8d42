#pragma once

#include "contacts/BlockedUserEntry.h"
#include "contacts/MutedUserEntry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovik {

// Readers of the login server's paged answers about a channel's users: the
// blocked ("blocked", "users_blocked"), muted ("muted", "users_muted") and
// trusted ("trusted", "trusted_users") pages. Each takes any JSON value and
// keeps what it can read: entries without a user, and blocks or mutes already
// released, are dropped with an error line; a missing or unreadable total is 0.
// Pure functions of the answer and the clock; any thread.
class ServerListPages {
public:
    template <class Entry>
    struct Moderated {
        // The server's count of every such user, not only this page's.
        int total = 0;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    struct Trusted {
        // The server's count, or this page's length when the server gave none.
        int total = 0;
        std::vector<std::string> names;
    };

    static Moderated<BlockedUserEntry> blocked(const nlohmann::json& answer);
    static Moderated<MutedUserEntry> muted(const nlohmann::json& answer);
    static Trusted trusted(const nlohmann::json& answer);
    // Whether any entry of the user (in any case) on a blocked page is still in
    // force, however many the server lists.
    static bool blocks(const nlohmann::json& answer, const std::string& user);
};

}  // namespace tovik
