// The contact-list savers against a login server of the test network: what is
// stored, what is uploaded, and that a list that failed to load is neither.
#include "ListEditFixture.h"

#include "contacts/ContactData.h"
#include "contacts/User.h"

namespace tovik::test {
namespace {

// The list holds one user, "bob", so its JSON differs from the "kept" marker that the tests put
// into storage.
class ListSavesTest : public SignedInHubTest {
protected:
    void SetUp() override {
        SignedInHubTest::SetUp();
        list_->add(User::initWithName("bob"));
    }
    // A JSON string is no contact list, so the load fails and leaves the list marked as failed,
    // which is the state the savers must respect.
    void failLoad() {
        list_->loadContacts(nlohmann::json("not a list"), nullptr, nullptr);
        ASSERT_TRUE(list_->loadFailed());
    }
};

TEST_F(ListSavesTest, TheClassicSaveStoresAndSendsOnlyUnsynchronisedLoadedListsOfASignedInHub) {
    // The login server takes no command: each save that goes out is stored and
    // then fails, so the list stays unsynchronised.
    login_.setDead(true);
    struct Case {
        const char* what;
        bool signedIn, signingOut, loadFailed;
        // True when storage should hold the list's JSON after the save, false when the marker
        // should still be there.
        bool stored;
    };
    const std::vector<Case> cases = {
        {"signed in", true, false, false, true},
        {"signing out", false, true, false, true},
        {"signed out", false, false, false, false},
        {"a list that did not load", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker tells a skipped save from one that wrote, and wipes out what the row before
        // stored.
        PersistentStorageImpl::getInstance()->put(account_->getContactsFilename(), "kept");
        if (c.loadFailed) failLoad();
        hub_->invalidateContactList();
        hub_->setSignedIn(c.signedIn);
        hub_->setSigningOut(c.signingOut);
        onCommandThread([&] { hub_->doSaveContactList(); });
        EXPECT_EQ(storedList(), c.stored ? list_->toJSON().dump() : "kept");
        // False in each row for one of two reasons: the upload failed at the dead server, or the
        // save was not made.
        EXPECT_FALSE(hub_->contactsSynchronized());
        EXPECT_FALSE(hub_->processingContactList());
        // The hub and list are shared by the rows, so what a row changed is put back here. An
        // object, unlike the string in failLoad, can be loaded.
        if (c.loadFailed) list_->loadContacts(nlohmann::json::object(), nullptr, nullptr);
        list_->add(User::initWithName("bob"));
        hub_->setSigningOut(false);
        hub_->setSignedIn(true);
    }
    // Empty even though two rows did save: a dead server records no request, so this does not
    // count the attempts.
    EXPECT_TRUE(login_.requests().empty());
}

TEST_F(ListSavesTest, TheClassicSaveUploadsTheWholeListAndIsSynchronisedOnlyWhenTheServerTakesIt) {
    struct Case {
        const char* what;
        nlohmann::json answer;  // null: the server's own
        bool synchronized;
    };
    const std::vector<Case> cases = {
        {"refused", {{"error", "denied"}}, false},
        {"taken", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null answer leaves the server to handle the command itself, which is how the second
        // row gets the list into the account.
        login_.setAnswer("set_buddy_list", c.answer);
        const size_t before = login_.requests().size();
        hub_->invalidateContactList();
        onCommandThread([&] { hub_->doSaveContactList(); });
        const std::string sent = list_->toJSON().dump();
        // Stored in both rows: the local copy does not wait for the server's consent.
        EXPECT_EQ(storedList(), sent);
        ASSERT_EQ(login_.requests().size(), before + 1);
        EXPECT_EQ(login_.requests().back().command, "set_buddy_list");
        // The list travels as text inside the JSON body, so the field is compared with the dump
        // and not with an object.
        EXPECT_EQ(nlohmann::json::parse(login_.requests().back().body)["buddy_list"], sent);
        // The refused row must come first: the account still has an empty list then, while after
        // the taken row it would hold the upload.
        EXPECT_EQ(accounts_->find("ann")->buddyList, c.synchronized ? sent : "");
        EXPECT_EQ(hub_->contactsSynchronized(), c.synchronized);
        EXPECT_FALSE(hub_->processingContactList());
    }
}

TEST_F(ListSavesTest, TheSupernodeRoadsSaveStoresLocallyOnlyAndNeverAListThatDidNotLoad) {
    hub_->invalidateContactList();
    onCommandThread([&] { hub_->doSaveContactListSSA(); });
    EXPECT_EQ(storedList(), list_->toJSON().dump());
    EXPECT_TRUE(login_.requests().empty());
    // On this road the local store is enough to count as synchronised, with no request sent.
    EXPECT_TRUE(hub_->contactsSynchronized());

    PersistentStorageImpl::getInstance()->put(account_->getContactsFilename(), "kept");
    hub_->invalidateContactList();
    failLoad();
    onCommandThread([&] { hub_->doSaveContactListSSA(); });
    EXPECT_EQ(storedList(), "kept");
    EXPECT_FALSE(hub_->contactsSynchronized());
}

TEST_F(ListSavesTest, ASaveAskedForWhileOneIsQueuedIsDroppedAndTheWorkerReopensTheWay) {
    login_.setDead(true);
    hub_->invalidateContactList();
    // Both saves are asked for from the command thread itself. The queued one cannot start until
    // this block returns, so the second call is sure to find it waiting.
    onCommandThread([&] {
        hub_->saveContactList();
        hub_->saveContactListSSA();  // dropped: a save is queued
        EXPECT_TRUE(hub_->processingContactList());
        EXPECT_EQ(hub_->waitingCommandsCount(), 1);
    });
    // The flag falls although the upload failed at the dead server; if it stayed up, the save
    // below would be dropped too.
    ASSERT_TRUE(eventually([&] { return !hub_->processingContactList(); }));

    hub_->saveContactListSSA();
    ASSERT_TRUE(eventually([&] { return !hub_->processingContactList(); }));
    EXPECT_EQ(storedList(), list_->toJSON().dump());
}

TEST_F(ListSavesTest, ContactDataIsStoredUnlessTheListFailedToLoad) {
    // Called straight from the test thread, and storage is read right after it, so this saver has
    // to finish before it returns.
    hub_->doSaveContactData();
    auto* storage = PersistentStorageImpl::getInstance();
    EXPECT_EQ(storage->getString(ContactData::contactDataFilename()), list_->contactDataToJSON().dump());
    storage->put(ContactData::contactDataFilename(), "kept");
    failLoad();
    hub_->doSaveContactData();
    EXPECT_EQ(storage->getString(ContactData::contactDataFilename()), "kept");
}

}  // namespace
}  // namespace tovik::test
