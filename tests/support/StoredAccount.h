#pragma once

#include "signin/AccountManager.h"

#include <memory>

namespace tovik::test {

// Stores the account and makes it the active one, as a completed sign-in leaves it;
// the entry keeps the status it was given.
inline std::shared_ptr<AccountEntry> activateStoredAccount(std::shared_ptr<AccountEntry> entry) {
    const int status = entry->onlineStatus();
    AccountManager::addAccount(entry);
    entry->setOnlineStatus(status);
    AccountManager::setActiveAccount(entry);
    return AccountManager::getActiveAccount();
}

}  // namespace tovik::test
