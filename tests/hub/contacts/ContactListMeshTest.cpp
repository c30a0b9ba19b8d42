/*
 * Checks the lists of connected and disconnected channel names that are kept for each account in
 * the configuration. Adding or removing a name updates the list and saves it; loading reads it
 * back under the active account's key; applying it enables or disables the matching channels. The
 * fixture turns the mesh edition on and activates an account before each test, because the keys
 * and the loading depend on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "hub/HubContactModelHost.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

// The list stored under a key, as the saved configuration text holds it.
nlohmann::json saved(const std::string& key) {
    // Parses the persistent text anew on each call, so a match shows that the change was saved and
    // not just held in memory. A missing key gives null, which differs from a saved empty array.
    auto config = JsonHelper::JSONValue(PersistentStorageImpl::getInstance()->getString("config"));
    if (!config || !config->contains(key)) return nullptr;
    return (*config)[key];
}

class ContactListMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        Version::setMesh(true);
        ContactModelHost::install(std::make_shared<HubContactModelHost>());
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "acme", true));
    }
    // The edition flag is shared by the whole process and has to be put back for the tests that
    // follow.
    void TearDown() override { Version::setMesh(false); }
    ContactList list;
};

TEST_F(ContactListMeshTest, KeysCarryUserAndNetwork) {
    // The network is part of the key only when the account has one.
    EXPECT_EQ(AccountEntry("ann", "acme", true).connectedChannelsKey(), "ann@acme_connectedChannels");
    EXPECT_EQ(AccountEntry("bob", "", false).disconnectedChannelsKey(), "bob_disconnectedChannels");
}

TEST_F(ContactListMeshTest, AddAndRemoveStoreTheListInTheConfiguration) {
    list.addMeshConnectedChannel("Zeta");
    list.addMeshConnectedChannel("alpha");
    list.addMeshConnectedChannel("ALPHA");  // held in other case: nothing
    list.addMeshConnectedChannel("");
    // The order ignores case; by plain byte order "Zeta" would come before "alpha". The repeated
    // name and the empty one left no trace.
    EXPECT_EQ(saved("ann@acme_connectedChannels"), nlohmann::json::array({"alpha", "Zeta"}));
    EXPECT_TRUE(list.meshConnectedListContainsChannel("ZETA"));
    EXPECT_FALSE(list.meshConnectedListContainsChannel(""));

    // Connecting moves a name from the disconnected list to the connected one.
    list.addMeshDisconnectedChannel("room");
    list.removeMeshDisconnectedChannel("ROOM");
    list.addMeshConnectedChannel("room");
    // Removal ignores case, and removing the last name saves an empty array instead of dropping
    // the key.
    EXPECT_EQ(saved("ann@acme_disconnectedChannels"), nlohmann::json::array());
    EXPECT_EQ(saved("ann@acme_connectedChannels"), nlohmann::json::array({"alpha", "room", "Zeta"}));
    list.removeMeshConnectedChannel("nothing");
    EXPECT_EQ(saved("ann@acme_connectedChannels").size(), 3u);
}

TEST_F(ContactListMeshTest, LoadReadsTheActiveAccountsLists) {
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["ann@acme_connectedChannels"] = nlohmann::json::array({"b", 5, "A", "b"});
        (*config)["bob@acme_connectedChannels"] = nlohmann::json::array({"bobs"});
        (*config)["ann@acme_disconnectedChannels"] = "not a list";
    }
    list.loadMeshConnectList();
    list.loadMeshDisconnectList();
    // "A" comes after the number 5 in the stored array, so a bad element is skipped without ending
    // the read.
    EXPECT_TRUE(list.meshConnectedListContainsChannel("a"));
    EXPECT_TRUE(list.meshConnectedListContainsChannel("B"));
    EXPECT_FALSE(list.meshConnectedListContainsChannel("bobs"));
    EXPECT_FALSE(list.meshDisconnectedListContainsChannel("not a list"));

    ContactList other;
    // The key is chosen by the account active at load time, so the same configuration now yields
    // bob's list and not ann's.
    test::activateStoredAccount(std::make_shared<AccountEntry>("bob", "acme", true));
    other.loadMeshConnectList();
    EXPECT_TRUE(other.meshConnectedListContainsChannel("bobs"));
    EXPECT_FALSE(other.meshConnectedListContainsChannel("a"));
}

TEST_F(ContactListMeshTest, ApplyEnablesDisablesAndPrunes) {
    auto fixed = GroupChannel::initWithName(std::string("fixed"), false, true);  // may not disconnect
    auto free = Channel::initWithName(std::string("free"), false, true);
    auto off = Channel::initWithName(std::string("off"), false, false);
    list.add(fixed);
    list.add(free);
    list.add(off);
    for (const char* name : {"fixed", "free", "gone"}) list.addMeshDisconnectedChannel(name);
    list.addMeshConnectedChannel("off");
    // Three outcomes are expected: "free" is disabled, "fixed" refuses and stays enabled but keeps
    // its name in the list, and "gone" is dropped because no such channel is held.
    list.applyMeshDisconnectList();
    list.applyMeshConnectList();
    EXPECT_TRUE(fixed->isEnabled());
    EXPECT_TRUE(list.meshDisconnectedListContainsChannel("fixed"));
    EXPECT_FALSE(free->isEnabled());
    EXPECT_TRUE(off->isEnabled());
    EXPECT_EQ(saved("ann@acme_disconnectedChannels"), nlohmann::json::array({"fixed", "free"}));
}

TEST_F(ContactListMeshTest, ConsumerEditionNeitherLoadsNorApplies) {
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["ann@acme_connectedChannels"] = nlohmann::json::array({"a"});
    }
    // Switched off only after the configuration is filled, so there is a list to find and the load
    // must pass over it.
    Version::setMesh(false);
    list.loadMeshConnectList();
    EXPECT_FALSE(list.meshConnectedListContainsChannel("a"));
    auto off = Channel::initWithName(std::string("a"), false, false);
    list.add(off);
    list.applyMeshConnectList();
    EXPECT_FALSE(off->isEnabled());
}

}  // namespace
}  // namespace tovik
