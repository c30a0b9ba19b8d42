// The hub's contact list built again from the active account's stored list.
#include "hub/HubContactList.h"

#include "contacts/ContactList.h"
#include "foundation/PersistentStorageImpl.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(HubContactListTest, AListMadeAgainHoldsTheStoredOneAndOneThatDoesNotParseIsMarkedFailed) {
    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    auto* storage = PersistentStorageImpl::getInstance();
    struct Case {
        const char* stored;
        size_t contacts;
        bool failed;
    };
    const Case cases[] = {
        {R"({"clts":7,"contact_list":[{"name":"bob"},{"name":"echo"}]})", 2, false},
        {"", 0, false},
        {"{\"clts\":", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(storage->put(AccountManager::getContactsFilename(), std::string(c.stored)));
        HubContactList hub;
        const auto list = hub.getOrMake();
        EXPECT_EQ(list->getContacts()->getArray().size(), c.contacts);
        EXPECT_EQ(list->loadFailed(), c.failed);
        EXPECT_EQ(hub.getOrMake(), list) << "made once";
        hub.drop();
        EXPECT_EQ(hub.held(), nullptr);
    }
    HubContactList hub;
    ASSERT_TRUE(storage->put(AccountManager::getContactsFilename(), std::string(R"({"clts":7,"contact_list":[]})")));
    EXPECT_EQ(hub.getOrMake()->getTimeStamp(), 7);
}

}  // namespace
}  // namespace tovik
