/*
 * Checks how TovikConfig loads, merges, saves and filters its configuration. The first use reads
 * the defaults and the stored text, so each test puts both in place before touching the
 * configuration. Setters change only the live dictionary; saveConfig() writes it at once, while
 * saveConfigIfNeeded() writes only after something such as a counter has asked for it. Server
 * settings are held apart from the live dictionary and do not reach the stored text.
 */
#include "ConfigTestSupport.h"

#include "kit/log/Log.h"
#include "kit/storage/Keychain.h"

#include <plist/plist.h>

#include <cstdlib>

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

// The keys under "overrides" are those whose default replaces the stored value in an upgrade.
// json::array() is needed for an empty list because empty braces would give null.
const json kDefaults = {{"configVersion", 2}, {"overrides", {{"alertsVolume", true}}}, {"alertsVolume", 40},
                        {"tls", true}, {"accounts", json::array()}};

using TovikConfigStore = ConfigTest;

TEST_F(TovikConfigStore, FirstStartRunsOnTheDefaultsAndSaysOnlyThatNothingWasStored) {
    useDefaults(kDefaults);
    // The capture starts before liveConfig(), whose call loads the configuration and writes the
    // line looked for.
    kit::log::Capture capture;
    EXPECT_EQ(liveConfig(), kDefaults);
    std::vector<std::string> configLines;
    for (const std::string& text : capture.texts()) {
        // Only lines with this prefix are compared, so messages from other parts do not disturb
        // the exact match.
        if (text.starts_with("[QCfg]")) configLines.push_back(text);
    }
    EXPECT_EQ(configLines, std::vector<std::string>{"[QCfg] Empty Config string from NSUserDefaults"});
}

TEST_F(TovikConfigStore, ReadsBinaryDefaults) {
    auto xml = kit::storage::PropertyList::encodeXml(kDefaults);
    ASSERT_TRUE(xml);
    plist_t root = nullptr;
    plist_from_xml(reinterpret_cast<const char*>(xml->data()), static_cast<uint32_t>(xml->size()), &root);
    // The tree pointer stays null when the XML cannot be parsed, and the conversion below needs a
    // tree.
    ASSERT_NE(root, nullptr);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    // The binary buffer is an allocation of its own: it outlives the tree, is copied into the
    // vector and is then released with free().
    plist_free(root);
    writeDefaults(std::vector<uint8_t>(binary, binary + length));
    free(binary);
    EXPECT_EQ(liveConfig(), kDefaults);
}

TEST_F(TovikConfigStore, DefaultsThatAreNoPropertyListGiveAnEmptyConfiguration) {
    writeDefaults({'n', 'o', 'p', 'e'});
    EXPECT_EQ(liveConfig(), json::object());
    // With no key in the dictionary the getter answers its built-in 40.
    EXPECT_EQ(TovikConfig::get()->getAlertsVolume(), 40);
}

TEST_F(TovikConfigStore, StoredTextThatIsNoJsonFallsBackToTheDefaults) {
    useDefaults(kDefaults);
    storeText("{\"tls\":");
    EXPECT_EQ(liveConfig(), kDefaults);
}

TEST_F(TovikConfigStore, AnUpgradeOfTheDefaultsMergesAndTheNextSaveStoresTheNewVersion) {
    useDefaults(kDefaults);
    // Version 1 is below the defaults' 2, so the two are merged. alertsVolume is overridden from
    // 90 to 40, tls keeps its stored false, "dropped" goes because the defaults lack it, and
    // accounts is added from them. "ab12.recentalerts" survives although the defaults do not list
    // it.
    storeConfig({{"configVersion", 1}, {"alertsVolume", 90}, {"tls", false}, {"dropped", 1},
                 {"ab12.recentalerts", json::array({"x"})}});
    const json expected = {{"configVersion", 2}, {"overrides", {{"alertsVolume", true}}}, {"alertsVolume", 40},
                           {"tls", false}, {"accounts", json::array()}, {"ab12.recentalerts", json::array({"x"})}};
    EXPECT_EQ(liveConfig(), expected);
    ASSERT_TRUE(TovikConfig::get()->saveConfig());
    EXPECT_EQ(storedConfig(), expected);
}

TEST_F(TovikConfigStore, AStoredConfigurationAtTheDefaultsVersionIsUsedAsStored) {
    useDefaults(kDefaults);
    storeConfig({{"configVersion", 2}, {"tls", false}});
    // Equal versions mean no merge, so alertsVolume and accounts are not filled in from the
    // defaults.
    EXPECT_EQ(liveConfig(), (json{{"configVersion", 2}, {"tls", false}}));
    // A key added to the defaults since then answers its literal fallback.
    EXPECT_EQ(TovikConfig::get()->getAlertsVolume(), 40);
}

TEST_F(TovikConfigStore, SavedSettingsReadBackAfterARestart) {
    TovikConfig* config = TovikConfig::get();
    config->setAlertsVolume(65);
    config->setThemeName("dark");
    config->setInstallDate(12.5);
    ASSERT_TRUE(config->saveConfig());
    const json stored = storedConfig();
    EXPECT_EQ(stored, liveConfig());
    EXPECT_EQ(stored["alertsVolume"], 65);
    EXPECT_EQ(stored["themeName"], "dark");
    EXPECT_EQ(stored["installdate"], 12.5);
}

TEST_F(TovikConfigStore, AFailedSaveKeepsThePreviouslyStoredConfiguration) {
    storeConfig({{"configVersion", 1}, {"themeName", "blue"}});
    const std::string before = storedText();
    TovikConfig* config = TovikConfig::get();
    // The setter accepts these bytes; the failure comes in saveConfig(), because text that is not
    // UTF-8 cannot be written as JSON. The stored text must not be touched before that is known.
    config->setThemeName("\xff\xfe not UTF-8");
    kit::log::Capture capture(kit::log::Error);
    EXPECT_FALSE(config->saveConfig());
    EXPECT_EQ(storedText(), before);
    EXPECT_FALSE(capture.texts().empty());
    // Once the bad value is gone the next save succeeds.
    config->setThemeName("green");
    EXPECT_TRUE(config->saveConfig());
    EXPECT_EQ(storedConfig()["themeName"], "green");
}

TEST_F(TovikConfigStore, AStoredPasswordMovesToTheKeychainAndLeavesTheStoredConfiguration) {
    storeConfig({{"configVersion", 1}, {"password", "s3cret"}, {"tls", false}});
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getPassword(), "s3cret");
    EXPECT_EQ(kit::storage::Keychain::standard().item("password"), "s3cret");
    EXPECT_FALSE(liveConfig().contains("password"));
    // The stored text is rewritten without the password although the test never calls a save.
    EXPECT_EQ(storedConfig(), (json{{"configVersion", 1}, {"tls", false}}));
}

TEST_F(TovikConfigStore, WithoutAStoredPasswordThereIsNone) { EXPECT_FALSE(TovikConfig::get()->getPassword()); }

TEST_F(TovikConfigStore, TheLogCopyLeavesOutEverySecretAndTheLiveConfigurationKeepsThem) {
    // Every entry here must be missing from the log copy. The two recent-alert keys show that the
    // ending counts, with or without a dot before it.
    const json secrets = {{"password", "p"},
                          {"accounts", json::array({{{"password", "q"}}})},
                          {"apn_token", "ab"},
                          {"apn_voip_token", "cd"},
                          {"passcode", "ef"},
                          {"alertmessage", "hello"},
                          {"username", "ann"},
                          {"did", "device"},
                          {"invitationCodeBeforeLogin", "tovik://join"},
                          {"otherLocationCoordinates", {{"latitude", 1.5}, {"longitude", 2.5}}},
                          {"0cc175b9c0f1b6a831c399e269772661.recentalerts", json::array({"x"})},
                          {"oldrecentalerts", 1}};
    TovikConfig* config = TovikConfig::get();
    {
        // This handle holds the configuration lock, so the block ends its life before
        // getConfigForLog() takes the same lock.
        auto live = config->getConfig();
        *live = secrets;
        (*live)["tls"] = false;
    }
    // tls is no secret and must remain, which shows that the filter removes single keys and not
    // the whole content.
    EXPECT_EQ(config->getConfigForLog(), (json{{"tls", false}}));
    json expectedLive = secrets;
    expectedLive["tls"] = false;
    EXPECT_EQ(liveConfig(), expectedLive);
}

TEST_F(TovikConfigStore, ServerSettingsAreACopyAndAnythingButADictionaryClearsThem) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getServerSettings(), nullptr);
    json settings = {{"tls", false}};
    config->setServerSettings(settings);
    // Changes to the caller's object after the call must not reach the configuration, which still
    // holds tls alone.
    settings["tcpOnly"] = false;
    settings.erase("tls");
    ASSERT_NE(config->getServerSettings(), nullptr);
    EXPECT_EQ(*config->getServerSettings(), (json{{"tls", false}}));
    EXPECT_FALSE(liveConfig().contains("tls"));
    config->setServerSettings(json());
    EXPECT_EQ(config->getServerSettings(), nullptr);
    config->setServerSettings(json::array());
    EXPECT_EQ(config->getServerSettings(), nullptr);
}

TEST_F(TovikConfigStore, ServerSettingsAreNeverSaved) {
    TovikConfig* config = TovikConfig::get();
    config->setServerSettings({{"tls", false}});
    ASSERT_TRUE(config->saveConfig());
    EXPECT_FALSE(storedConfig().contains("tls"));
}

TEST_F(TovikConfigStore, SaveIfNeededSavesOnceAfterACounterChange) {
    TovikConfig* config = TovikConfig::get();
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedText(), "");
    config->savePublicTalkTime(1500);
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedConfig()["publicTalkTime"], 1500);
    // A plain setter does not ask for a save, and the previous call used up the counter's request,
    // so nothing is written this time.
    config->setAlertsVolume(10);
    config->saveConfigIfNeeded();
    EXPECT_FALSE(storedConfig().contains("alertsVolume"));
}

TEST_F(TovikConfigStore, AFailedSaveIfNeededIsTriedAgainAtTheNextTick) {
    TovikConfig* config = TovikConfig::get();
    config->savePublicTalkTime(10);
    config->setThemeName("\xff");
    // The invalid theme name makes this save fail. The request must outlive the failure, because
    // the later call stores the 10 without another counter change.
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedText(), "");
    config->setThemeName("plain");
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedConfig()["publicTalkTime"], 10);
}

TEST_F(TovikConfigStore, APlainSaveLeavesTheSaveRequestForTheNextTick) {
    TovikConfig* config = TovikConfig::get();
    config->saveTalkTime(3);
    // saveConfig() leaves the request made by saveTalkTime() standing. The next
    // saveConfigIfNeeded() therefore writes again and takes the new volume along.
    ASSERT_TRUE(config->saveConfig());
    config->setAlertsVolume(10);
    config->saveConfigIfNeeded();
    EXPECT_EQ(storedConfig()["alertsVolume"], 10);
}

TEST_F(TovikConfigStore, TheOemTextIsKeptOnlyInTheEnterpriseEdition) {
    PersistentStorageImpl::getInstance()->put("oem", "stored");
    TovikConfig* config = TovikConfig::get();
    // In the consumer edition the getter gives nothing although a text is stored, and the setter
    // below leaves that text unchanged.
    EXPECT_EQ(config->getOemConfig(), std::nullopt);
    config->setOemConfig("consumer");
    EXPECT_EQ(PersistentStorageImpl::getInstance()->getString("oem"), "stored");
    Version::setMesh(true);
    config->setOemConfig("enterprise");
    EXPECT_EQ(config->getOemConfig(), "enterprise");
}

TEST_F(TovikConfigStore, CountersStartReducedToNineTenthsExceptTheTotalTalkTime) {
    // Fractions are cut towards zero: 19 gives 17.1 and then 17, and -19 gives -17. 3000000000 is
    // still 2700000000 after the reduction, so it is limited to the highest int. A counter that is
    // not stored starts at 0.
    storeConfig({{"configVersion", 1}, {"talktime", 1000}, {"privateTalkTime", 1000}, {"publicTalkTime", 19},
                 {"privateGroupTalkTime", -19}, {"privateListenTime", 3000000000LL}, {"publicListenTime", 10.9}});
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getTalktime(), 1000);
    EXPECT_EQ(config->getPrivateTalkTime(), 900);
    EXPECT_EQ(config->getPublicTalkTime(), 17);
    EXPECT_EQ(config->getPrivateGroupTalkTime(), -17);
    EXPECT_EQ(config->getPrivateListenTime(), 2147483647);
    EXPECT_EQ(config->getPublicListenTime(), 9);
    EXPECT_EQ(config->getPrivateGroupListenTime(), 0);
    // The reduced values live in memory only.
    EXPECT_EQ(liveConfig()["privateTalkTime"], 1000);
}

}  // namespace
}  // namespace tovik
