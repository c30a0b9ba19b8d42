#pragma once

#include "kit/ProcessSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tovik {

// What the configuration reads and keeps of the active account (AccountManager):
// its full name, which names its per-account entries, and its copy of the
// enterprise network's servers configuration. The account manager installs itself
// when it first loads the accounts; without it there is no active account: the
// empty name, no copy, and a copy kept nowhere. Callable from any thread.
class ActiveAccount {
public:
    virtual ~ActiveAccount() = default;
    virtual std::string fullName() = 0;
    // Nothing when the account has no copy.
    virtual std::optional<std::string> serversConfig() = 0;
    virtual void setServersConfig(const std::string& text) = 0;

    // Replaces the process-wide account (nullptr removes it).
    static void install(std::shared_ptr<ActiveAccount> account) {
        kit::ProcessSlot<ActiveAccount>::set(std::move(account));
    }
    // The installed account, else one that answers as no account; never nullptr.
    static std::shared_ptr<ActiveAccount> current();
};

}  // namespace tovik
