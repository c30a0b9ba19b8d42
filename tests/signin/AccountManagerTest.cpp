#include "config/Customization.h"
#include "config/TovikConfig.h"
#include "foundation/Constants.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/Keychain.h"
#include "signin/AccountManager.h"
#include "signin/LoginServers.h"
#include "support/StoredAccount.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tovik {
namespace {

using json = nlohmann::json;

const std::string kService = "Tovik account";

std::string consumerSuffix() { return "." + Customization::quillmarkDomain(); }
std::string enterpriseSuffix() { return "." + Customization::vemtrixDomain(); }

json record(const std::string& username, json extra = json::object()) {
    json r = {{"username", username}, {"loggedIn", true}};
    r.update(extra);
    return r;
}

// Puts the records (and the active name) into the configuration and loads them.
void loadFrom(const json& records, const std::string& username = "", const std::string& network = "") {
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["accounts"] = records;
        (*config)["username"] = username;
        (*config)["network"] = network;
    }
    AccountManager::loadAccounts();
}

std::vector<std::string> storedNames() {
    std::vector<std::string> names;
    for (const auto& entry : AccountManager::getAccountList()) names.push_back(entry->usernameAndNetwork());
    return names;
}

json storedRecords() {
    auto config = TovikConfig::get()->getConfig();
    return (*config)["accounts"];
}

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
    for (const auto& c : cases) {
        EXPECT_EQ(AccountManager::getFullNameForAccount(c.entry), c.fullName);
        EXPECT_EQ(c.entry.getContactsFilename(), StringHelper::md5hex(c.fullName) + ".contacts");
        EXPECT_EQ(c.entry.getConversationsFilename(), StringHelper::md5hex(c.fullName) + ".conversations");
    }
    EXPECT_EQ(AccountEntry("alice", "", false).getContactsFilename(), "6384e2b2184bcbf58eccf10ca7a6563c.contacts");
}

// The store names are kept once made: a later change of the name or the network
// must still give the new names.
TEST(AccountManager, StoreNamesFollowAChangedNameOrNetwork) {
    const std::string domain = Constants::currentMeshDomain();
    AccountEntry entry("alice", "", true);
    EXPECT_EQ(entry.getContactsFilename(), StringHelper::md5hex("alice") + ".contacts");
    entry.setUsername("bob");
    EXPECT_EQ(entry.getContactsFilename(), StringHelper::md5hex("bob") + ".contacts");
    entry.setNetwork("acme");
    EXPECT_EQ(entry.getConversationsFilename(), StringHelper::md5hex("bobacme" + domain) + ".conversations");
    EXPECT_EQ(entry.getContactsFilename(), StringHelper::md5hex("bobacme" + domain) + ".contacts");
}

TEST(AccountManager, IdentityIgnoresCaseOfTheFullName) {
    EXPECT_EQ(AccountEntry("Alice", "", false), AccountEntry("alice", "", false));
    EXPECT_EQ(AccountEntry("Bob", "Acme", true), AccountEntry("bob", "acme", true));
    EXPECT_FALSE(AccountEntry("bob", "acme", true) == AccountEntry("bob", "", false));
    EXPECT_EQ(AccountEntry("Alice", "", false).hash(), AccountEntry("alice", "", false).hash());

    const AccountEntry entry("Bob", "Acme", true);
    EXPECT_TRUE(entry.sameAccount("bob", "ACME"));
    EXPECT_FALSE(entry.sameAccount("bob", ""));
    EXPECT_TRUE(AccountEntry("bob", "", false).sameAccount("BOB", ""));
    EXPECT_EQ(entry.usernameAndNetwork(), "Bob@Acme");

    AccountEntry secret("carol", "f00d", "", false);
    EXPECT_EQ(secret.toString().find("f00d"), std::string::npos);

    const auto compare = AccountEntry::getCompareBlock();
    EXPECT_LT(compare(std::make_shared<AccountEntry>("alice", "", false), std::make_shared<AccountEntry>("Bob", "", false)), 0);
    EXPECT_EQ(compare(std::make_shared<AccountEntry>("ALICE", "", false), std::make_shared<AccountEntry>("alice", "", false)), 0);
}

TEST(AccountManager, NetworkNamesLoseTheirDomainSuffix) {
    const std::string consumer = consumerSuffix(), enterprise = enterpriseSuffix();
    EXPECT_EQ(AccountManager::quillmarkName(), consumer);
    EXPECT_EQ(AccountManager::vemtrixName(), enterprise);
    struct Case {
        std::string given, normalized;
    };
    const Case cases[] = {
        {"", ""},
        {"acme", "acme"},
        {"acme" + consumer, "acme"},
        {"acme" + enterprise, "acme"},
        {"a" + consumer + "b" + consumer, "ab"},
        {"acme" + consumer + ".other", "acme" + consumer + ".other"},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountManager::normalizeNetworkName(c.given), c.normalized) << c.given;

    EXPECT_EQ(AccountEntry("bob", "acme", true).networkNameFq(), "acme" + enterprise);
    EXPECT_EQ(AccountEntry("bob", "acme.net", true).networkNameFq(), "acme.net");
    EXPECT_EQ(AccountEntry("bob", "", false).networkNameFq(), std::nullopt);
}

TEST(AccountManager, LoadKeepsSignedInAccountsWithTheirFieldsAndDefaults) {
    loadFrom(json::array({
        record("never", {{"loggedIn", false}}),
        record("alice", {{"solo", true}, {"profileset", true}, {"lastprofileprompt", 12.5},
                         {"lastactivecontact", "news"}, {"lastactivecontacttype", 1}, {"onlinestatus", 2},
                         {"customstatustext", "On the road"}, {"gains", {{"bob", {{"gain", 3}, {"ts", 1.0}}}}}}),
        record("ALICE", {{"solo", false}}),
        record("bob"),
        record("carol", {{"network", "acme" + consumerSuffix() + "x"}, {"mesh", true}}),
        record("dave", {{"network", "beta" + enterpriseSuffix()}, {"mesh", true}}),
        "not a record",
    }));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"alice", "bob", "carol@acme", "dave@beta"}));

    const auto alice = AccountManager::getAccount("alice", "");
    ASSERT_NE(alice, nullptr);
    EXPECT_TRUE(alice->soloMode());
    EXPECT_TRUE(alice->profileSet());
    EXPECT_TRUE(alice->everSuccessfullyLoggedIn());
    EXPECT_DOUBLE_EQ(alice->lastProfilePrompt(), 12.5);
    EXPECT_EQ(alice->lastActiveContact(), "news");
    EXPECT_EQ(alice->lastActiveContactType(), 1);
    EXPECT_EQ(alice->onlineStatus(), 2);
    EXPECT_EQ(alice->customStatusText(), "On the road");
    EXPECT_EQ(alice->gains()["bob"]["gain"], 3);

    const auto bob = AccountManager::getAccount("bob", "");
    EXPECT_EQ(bob->onlineStatus(), 1);
    EXPECT_EQ(bob->customStatusText(), "");
    EXPECT_FALSE(bob->soloMode());
    EXPECT_EQ(bob->lastProfilePrompt(), 0);
    EXPECT_TRUE(bob->gains().empty());
    EXPECT_EQ(bob->password(), "");
    EXPECT_EQ(AccountManager::count(), 4u);
    EXPECT_TRUE(AccountManager::anyMeshAccounts());
}

TEST(AccountManager, LoadChoosesTheActiveAccount) {
    struct Case {
        json records;
        std::string username, network, active;
        bool mesh;
    };
    const Case cases[] = {
        {json::array({record("ann"), record("bob")}), "BOB", "", "bob", false},
        {json::array({record("ann"), record("bob", {{"network", "acme"}, {"mesh", true}})}), "bob",
         "acme" + enterpriseSuffix(), "bob", true},
        {json::array({record("ann"), record("bob")}), "", "", "ann", false},
        {json::array({record("ann"), record("bob")}), "zed", "", "ann", false},
        {json::array(), "ann", "", "", false},
    };
    for (const auto& c : cases) {
        Version::setMesh(!c.mesh);
        loadFrom(c.records, c.username, c.network);
        EXPECT_EQ(AccountManager::getActiveAccount()->username(), c.active) << c.username;
        EXPECT_EQ(Version::isMesh(), c.mesh);
    }
}

// The configuration's one custom status, from before each account kept its own, was
// set on the active account: only that account's record without a text of its own
// takes it.
TEST(AccountManager, TheConfigurationsCustomStatusGoesToTheActiveAccountsRecordWithoutOne) {
    (*TovikConfig::get()->getConfig())["customstatustext"] = "At lunch";
    loadFrom(json::array({record("ann"), record("bob"), record("cy", {{"customstatustext", ""}})}), "bob");
    EXPECT_EQ(AccountManager::getAccount("ann", "")->customStatusText(), "");
    EXPECT_EQ(AccountManager::getAccount("bob", "")->customStatusText(), "At lunch");
    loadFrom(json::array({record("ann"), record("cy", {{"customstatustext", ""}})}), "cy");
    EXPECT_EQ(AccountManager::getAccount("cy", "")->customStatusText(), "");
}

TEST(AccountManager, EnterpriseLoginServersComeFromTheRecordOrTheServersConfiguration) {
    const json serversConfig = {{"login", "login.acme.example:8080"}};
    loadFrom(json::array({
        record("ann", {{"network", "acme"}, {"mesh", true},
                       {"servers", {"a.acme.example:443", "", "A.acme.example:443", "b.acme.example:5000"}},
                       {"serversconfig", serversConfig.dump()}}),
        record("bob", {{"network", "acme"}, {"mesh", true}, {"serversconfig", serversConfig.dump()}}),
        record("cat", {{"network", "acme"}, {"mesh", true}}),
        record("dan"),
    }));
    auto servers = [](const std::string& name, const std::string& network) {
        return AccountManager::getAccount(name, network)->getLoginServersList();
    };
    EXPECT_EQ(servers("ann", "acme")->getJsonList(),
              (std::vector<std::string>{"a.acme.example:443", "b.acme.example:5000"}));
    EXPECT_EQ(servers("bob", "acme")->getJsonList(), (std::vector<std::string>{"login.acme.example:443"}));
    EXPECT_TRUE(servers("bob", "acme")->getPrimaryAddress()->tcp());
    EXPECT_TRUE(servers("cat", "acme")->getJsonList().empty());
    EXPECT_EQ(servers("dan", ""), LoginServersConsumer::get());
}

TEST(AccountManager, TheConsumerListComesFromTheConfigurationWithTheBuiltInKey) {
    {
        auto config = TovikConfig::get()->getConfig();
        (*config)["servers"] = {"one.example:443", "two.example:443"};
    }
    loadFrom(json::array({record("ann")}), "ann");
    const auto consumer = LoginServersConsumer::get();
    EXPECT_EQ(consumer->getJsonList(), (std::vector<std::string>{"one.example:443", "two.example:443"}));
    ASSERT_NE(AccountEntry::consumerServerPublicKey(), nullptr);
    EXPECT_EQ(consumer->getPrimaryEntry()->publicKey(), AccountEntry::consumerServerPublicKey());

    AccountManager::getActiveAccount()->setPrimaryLoginServer(std::make_shared<NetworkAddress>("two.example:443", true));
    auto config = TovikConfig::get()->getConfig();
    EXPECT_EQ((*config)["servers"], json({"two.example:443", "one.example:443"}));
}

TEST(AccountManager, SavingKeepsTheCredentialInTheKeychainOnly) {
    const std::string credential = "5f4dcc3b5aa765d61d8327deb882cf99";
    auto ann = std::make_shared<AccountEntry>("Ann", credential, "", false);
    ann->setEverSuccessfullyLoggedIn(true);
    AccountManager::addAccount(ann);
    TovikConfig::get()->saveConfig();

    EXPECT_EQ(kit::storage::Keychain::standard().item(kService, "ann"), credential);
    EXPECT_EQ(storedRecords()[0]["password"], "");
    for (const auto& file : std::filesystem::recursive_directory_iterator(kit::storage::dataFolder())) {
        if (!file.is_regular_file() || file.path().filename() == "keychain.plist") continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str().find(credential), std::string::npos) << file.path();
    }

    AccountManager::loadAccounts();
    EXPECT_EQ(AccountManager::getAccount("ann", "")->password(), credential);

    AccountManager::removeAccount(std::make_shared<AccountEntry>("ANN", "", false));
    EXPECT_FALSE(kit::storage::Keychain::standard().item(kService, "ann"));
}

TEST(AccountManager, ACredentialLeftInAnOldRecordMovesToTheKeychain) {
    loadFrom(json::array({record("ann", {{"password", "abc123"}})}), "ann");
    EXPECT_EQ(AccountManager::getActiveAccount()->password(), "abc123");
    AccountManager::saveAccountList();
    EXPECT_EQ(storedRecords()[0]["password"], "");
    EXPECT_EQ(kit::storage::Keychain::standard().item(kService, "ann"), "abc123");
}

TEST(AccountManager, TheRecordHoldsEveryStoredKey) {
    AccountEntry entry("bob", "acme", true);
    entry.setServersConfig("{}");
    entry.setLastActiveContact("news", 1);
    entry.setSoloMode(true);
    entry.setEverSuccessfullyLoggedIn(true);
    entry.setLastProfilePrompt(7);
    entry.setCustomStatusText("On the road");
    auto servers = std::make_shared<LoginServers>();
    servers->add(std::make_shared<NetworkAddress>("a.acme.example:443", true));
    entry.setLoginServers(servers);
    EXPECT_EQ(AccountManager::accountToJson(entry),
              json({{"username", "bob"}, {"password", ""}, {"network", "acme"}, {"serversconfig", "{}"},
                    {"lastactivecontact", "news"}, {"lastactivecontacttype", 1}, {"onlinestatus", 1},
                    {"customstatustext", "On the road"}, {"mesh", true}, {"solo", true}, {"loggedIn", true}, {"profileset", false},
                    {"lastprofileprompt", 7.0}, {"servers", {"a.acme.example:443"}}, {"gains", json::object()}}));
    EXPECT_FALSE(AccountManager::accountToJson(AccountEntry()));
    EXPECT_FALSE(AccountManager::accountToJson(AccountEntry("ann", "", false))->contains("servers"));
}

TEST(AccountManager, SavedGainsKeepTheNewest500) {
    json gains = json::object();
    for (int i = 0; i < 600; ++i) gains[fmt::format("user{}", i)] = {{"gain", i}, {"ts", 1000.0 + i * 0.25}};
    const auto kept = AccountManager::removeOldGains(gains);
    ASSERT_EQ(kept.size(), 500u);
    for (int i = 100; i < 600; ++i) EXPECT_TRUE(kept.contains(fmt::format("user{}", i))) << i;

    json few = json::object();
    for (int i = 0; i < 499; ++i) few[fmt::format("user{}", i)] = {{"gain", i}, {"ts", 0.0}};
    EXPECT_EQ(AccountManager::removeOldGains(few), few);
    few["one more"] = {{"gain", 1}, {"ts", 0.0}};
    EXPECT_EQ(AccountManager::removeOldGains(few), few);

    auto ann = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    ann->setGains(gains);
    AccountManager::saveAccountList();
    EXPECT_EQ(storedRecords()[0]["gains"], kept);
}

TEST(AccountManager, GainsAreReadAndSetOnTheActiveAccount) {
    kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 100);
    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    AccountManager::setGain(7, "bob");
    AccountManager::setGain(7, "");
    EXPECT_EQ(AccountManager::getActiveAccount()->gains(), json({{"bob", {{"gain", 7}, {"ts", 100.0}}}}));

    kit::Clock::advance(50);
    EXPECT_EQ(AccountManager::getGainForUser("bob"), 7);
    EXPECT_EQ(AccountManager::getActiveAccount()->gains()["bob"]["ts"], 150.0);
    EXPECT_EQ(AccountManager::getGainForUser("carol"), std::nullopt);
    EXPECT_EQ(AccountManager::getGainForUser(""), std::nullopt);

    AccountManager::getActiveAccount()->setGains({{"odd", "text"}, {"nogain", {{"ts", 1.0}}}});
    EXPECT_EQ(AccountManager::getGainForUser("odd"), std::nullopt);
    EXPECT_EQ(AccountManager::getGainForUser("nogain"), std::nullopt);
}

TEST(AccountManager, AddStoresANewAccountAndActivatesItOnlyWithoutAnActiveOne) {
    Version::setMesh(true);
    auto ann = std::make_shared<AccountEntry>("  ann ", "", false);
    ann->setOnlineStatus(2);
    AccountManager::addAccount(ann);
    EXPECT_EQ(AccountManager::getActiveAccount(), ann);
    EXPECT_EQ(ann->username(), "ann");
    EXPECT_EQ(ann->onlineStatus(), 1);
    EXPECT_FALSE(Version::isMesh());

    auto bob = std::make_shared<AccountEntry>("bob", "acme" + enterpriseSuffix(), true);
    AccountManager::addAccount(bob);
    EXPECT_EQ(AccountManager::getActiveAccount(), ann);
    EXPECT_EQ(bob->network(), "acme");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"ann", "bob@acme"}));

    // Already stored: nothing is appended, the stored entry stays, and it still saves.
    auto again = std::make_shared<AccountEntry>("BOB", "acme", true);
    { (*TovikConfig::get()->getConfig())["accounts"] = json::array(); }
    AccountManager::addAccount(again);
    EXPECT_EQ(AccountManager::getAccount("bob", "acme"), bob);
    EXPECT_EQ(storedRecords().size(), 2u);

    AccountManager::addAccount(std::make_shared<AccountEntry>("", "", false));
    EXPECT_EQ(AccountManager::count(), 2u);
    auto config = TovikConfig::get()->getConfig();
    EXPECT_EQ((*config)["username"], "ann");
    EXPECT_EQ((*config)["network"], "");
}

TEST(AccountManager, ActivationTakesOnlyStoredAccountsAndKeepsTheStoredSpelling) {
    test::activateStoredAccount(std::make_shared<AccountEntry>("Alice", "", false));
    AccountManager::addAccount(std::make_shared<AccountEntry>("bob", "acme", true));
    const std::string stem = AccountManager::getContactsFilename();

    AccountManager::setActiveAccount(std::make_shared<AccountEntry>("zed", "", false));
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "Alice");

    // A sign-in typed in another case is the same account with the same entries.
    auto typed = std::make_shared<AccountEntry>("ALICE", "", false);
    AccountManager::setActiveAccount(typed);
    EXPECT_EQ(AccountManager::getActiveAccount(), typed);
    EXPECT_EQ(typed->username(), "Alice");
    EXPECT_EQ(AccountManager::getContactsFilename(), stem);
    EXPECT_EQ(AccountManager::getAccountList().front(), typed);

    AccountManager::setActiveAccount(std::make_shared<AccountEntry>("bob", "acme" + consumerSuffix(), true));
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "bob");
    EXPECT_TRUE(Version::isMesh());
    EXPECT_EQ(AccountManager::networkNameFq(), "acme" + enterpriseSuffix());

    AccountManager::setOnlineStatus(2);
    EXPECT_EQ(storedRecords()[1]["onlinestatus"], 2);
}

TEST(AccountManager, RemovingTheActiveAccountActivatesTheFirstAndTheLastEmptiesIt) {
    auto ann = test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    AccountManager::addAccount(std::make_shared<AccountEntry>("bob", "", false));
    AccountManager::removeAccount(std::make_shared<AccountEntry>("zed", "", false));
    EXPECT_EQ(AccountManager::count(), 2u);

    AccountManager::removeAccount(std::make_shared<AccountEntry>("ANN", "", false));
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "bob");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"bob"}));

    auto bob = AccountManager::getActiveAccount();
    bob->setGains({{"x", {{"gain", 1}, {"ts", 1.0}}}});
    bob->setMesh(true);
    AccountManager::removeAccount(bob);
    EXPECT_EQ(AccountManager::count(), 0u);
    const auto emptied = AccountManager::getActiveAccount();
    EXPECT_EQ(emptied->username(), "");
    EXPECT_FALSE(emptied->mesh());
    EXPECT_TRUE(emptied->gains().empty());
    EXPECT_EQ(storedRecords(), json::array());
}

TEST(AccountManager, LookupsNormaliseTheNetwork) {
    AccountManager::addAccount(std::make_shared<AccountEntry>("bob", "acme", true));
    for (const std::string& network : {std::string("acme"), std::string("ACME"), "acme" + consumerSuffix(), "acme" + enterpriseSuffix()})
        EXPECT_TRUE(AccountManager::accountExists("bob", network)) << network;
    EXPECT_FALSE(AccountManager::accountExists("bob", ""));
    EXPECT_FALSE(AccountManager::accountExists("bob", "other"));
}

TEST(AccountManager, TheActiveAccountKeepsItsServersConfigurationAndLastContact) {
    EXPECT_EQ(AccountManager::getActiveAccount()->username(), "");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), std::nullopt);
    EXPECT_EQ(AccountManager::getLastContact(), nullptr);

    auto account = test::activateStoredAccount(std::make_shared<AccountEntry>("bob", "acme", true));
    AccountManager::setCurrentServersConfig("{\"login\":\"a\"}");
    EXPECT_EQ(account->serversConfig(), "{\"login\":\"a\"}");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), "{\"login\":\"a\"}");
    EXPECT_EQ(AccountManager::getFullName(), account->getFullName());
    AccountManager::setCurrentServersConfig("");
    EXPECT_EQ(AccountManager::getCurrentServersConfig(), std::nullopt);

    AccountManager::setLastContact("news", 1);
    AccountManager::setLastContact("", 0);
    EXPECT_EQ(account->lastActiveContact(), "news");
    EXPECT_EQ(account->lastActiveContactType(), 1);

    AccountManager::clearCurrentAccount();
    EXPECT_EQ(AccountManager::getActiveAccount(), account);
    EXPECT_EQ(AccountManager::getFullName(), "");
    EXPECT_EQ(account->lastActiveContact(), "");
}

TEST(AccountManager, StoringWithAPasswordHashAddsTheAccountOnceAndThenUpdatesIt) {
    const auto stored = AccountManager::storeWithPasswordHash("ann", "hash-1");
    EXPECT_EQ(AccountManager::getAccount("ann", ""), stored);
    EXPECT_EQ(stored->password(), "hash-1");
    const size_t count = AccountManager::count();
    EXPECT_EQ(AccountManager::storeWithPasswordHash("ann", "hash-2"), stored);
    EXPECT_EQ(stored->password(), "hash-2");
    EXPECT_EQ(AccountManager::count(), count);
}

}  // namespace
}  // namespace tovik
