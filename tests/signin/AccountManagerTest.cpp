#include "foundation/Constants.h"
#include "signin/AccountManager.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(AccountManager, FullNameQualifiesEnterpriseAccountsByNetworkAndDomain) {
    const std::string domain = Constants::currentMeshDomain();
    ASSERT_FALSE(domain.empty());
    struct Case {
        AccountEntry entry;
        std::string fullName;
    };
    const Case cases[] = {
        {{"alice", "", false}, "alice"},
        {{"alice", "acme", false}, "alice"},
        {{"alice", "", true}, "alice"},
        {{"alice", "acme", true}, "aliceacme" + domain},
        {{"alice", "acme." + domain, true}, "aliceacme." + domain},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountManager::getFullNameForAccount(c.entry), c.fullName);
}

TEST(AccountManager, TheActiveAccountKeepsItsServersConfiguration) {
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), std::nullopt);

    auto account = std::make_shared<AccountEntry>("bob", "acme", true);
    AccountManager::setActiveAccount(account);
    AccountManager::setCurrentServersConfig("{\"login\":\"a\"}");
    EXPECT_EQ(account->serversConfig(), "{\"login\":\"a\"}");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), "{\"login\":\"a\"}");
    EXPECT_EQ(AccountManager::getFullName(), account->getFullName());

    AccountManager::setCurrentServersConfig("");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), std::nullopt);

    AccountManager::setActiveAccount(nullptr);
    ASSERT_NE(AccountManager::getActiveAccount(), nullptr);
    EXPECT_EQ(AccountManager::getFullName(), "");
}

}  // namespace
}  // namespace tovik
