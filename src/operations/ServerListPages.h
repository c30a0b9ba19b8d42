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
        // Muted: the server's count of every such user, not only this page's.
        // Blocked: the number of this page's entries kept.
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
    // Whether a blocked page of an exact search holds exactly one entry, the user's
    // (in any case), and it is still in force.
    static bool blocks(const nlohmann::json& answer, const std::string& user);
};

}  // namespace tovik
