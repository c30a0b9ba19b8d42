/*
 * Checks the key under which contact data is stored, and how ContactData records compare, match
 * and hash. The key is derived from the active account's full name, so an account must be
 * activated before the key is asked for.
 */
#include "contacts/ContactData.h"

#include <gtest/gtest.h>

#include <regex>

#include "foundation/StringHelper.h"
#include "hub/HubContactModelHost.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

TEST(ContactDataRecord, StoreKeyIsTheAccountStemAndSuffix) {
    ContactModelHost::install(std::make_shared<HubContactModelHost>());
    test::activateStoredAccount(std::make_shared<AccountEntry>("Bob", "", false));
    std::string key = ContactData::contactDataFilename();
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{32}\\.contactData"))) << key;
    EXPECT_EQ(key, StringHelper::md5hex(AccountManager::getFullName()) + ".contactData");
}

TEST(ContactDataRecord, OrderEqualityAndHash) {
    auto ann0 = ContactData::initWithName("Ann", 0);
    auto ANN1 = ContactData::initWithName("ANN", 1);
    auto order = ContactData::getCompareBlock();
    EXPECT_EQ(order(ann0, ANN1), -1);
    EXPECT_EQ(order(ANN1, ann0), 1);
    EXPECT_EQ(order(ann0, ContactData::initWithName("ANN", 0)), 0);
    // The name outranks the type: "bea" with type 0 still follows "ANN" with type 1. A null record
    // sorts after a real one.
    EXPECT_EQ(order(ContactData::initWithName("bea", 0), ANN1), 1);
    EXPECT_EQ(order(nullptr, ann0), 1);
    EXPECT_EQ(order(ann0, nullptr), -1);

    EXPECT_FALSE(ann0->isEqual(*ANN1));
    auto same = ContactData::initWithName("aNN", 0);
    EXPECT_TRUE(ann0->isEqual(*same));
    // Equal records must hash alike, so the hash can't depend on the case of the name.
    EXPECT_EQ(ann0->hash(), same->hash());

    EXPECT_EQ(ann0->imageSupport(), 0);
    EXPECT_EQ(ann0->featureFlags(), 0);
    EXPECT_EQ(ann0->imageMessageType(), std::nullopt);
}

}  // namespace
}  // namespace tovik
