// Feeds arbitrary bytes as the stored "accounts" of the configuration (and the
// active account's name beside them): the load keeps only signed-in accounts, no two
// of them the same, and always has an active account; a save writes them back.
#include "FuzzSupport.h"

#include "config/TovikConfig.h"
#include "signin/AccountManager.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tovik::fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tovik;
    const auto stored = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (stored.is_discarded()) return 0;
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["accounts"] = stored.is_object() && stored.contains("accounts") ? stored["accounts"] : stored;
        (*config)["username"] = stored.is_object() && stored.contains("username") ? stored["username"] : "";
    }
    AccountManager::loadAccounts();
    const auto accounts = AccountManager::getAccountList();
    for (size_t i = 0; i < accounts.size(); ++i) {
        fuzz::require(accounts[i]->everSuccessfullyLoggedIn());
        for (size_t j = 0; j < i; ++j) fuzz::require(!(*accounts[i] == *accounts[j]));
    }
    fuzz::require(AccountManager::getActiveAccount() != nullptr);
    for (const auto& entry : accounts) AccountManager::accountToJson(*entry);
    return 0;
}
