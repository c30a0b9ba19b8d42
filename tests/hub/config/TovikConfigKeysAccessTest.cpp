#include "config/ConfigTestSupport.h"

#include "foundation/Constants.h"
#include "foundation/NetworkAddress.h"

#include <limits>

#include "kit/accessibility/ScreenReader.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

using nlohmann::json;
using test::ConfigTest;

struct BoolKey {
    bool (TovikConfig::*get)() const;
    void (TovikConfig::*set)(bool);  // null: no operation writes it
    const char* key;
    bool fallback;
};

// Every stored boolean key with its getter, setter and fallback.
const BoolKey kBoolKeys[] = {
    {&TovikConfig::getAutoLogon, nullptr, "autologon", true},
    {&TovikConfig::getFirstRun, &TovikConfig::setFirstRun, "firstRun", false},
    {&TovikConfig::isNewUser, &TovikConfig::setNewUser, "newUser", true},
    {&TovikConfig::asynchronousMode, &TovikConfig::setAsynchronousMode, "asynchronousMode", true},
    {&TovikConfig::preSetUp, &TovikConfig::setPreSetUp, "presetUp", true},
    {&TovikConfig::getAudioCTS, &TovikConfig::setAudioCTS, "audioCTS", false},
    {&TovikConfig::getVibrateCTS, &TovikConfig::setVibrateCTS, "vibrateCTS", false},
    {&TovikConfig::getAudioPttUp, &TovikConfig::setAudioPttUp, "audioPttUp", false},
    {&TovikConfig::getAudioPttUpOffline, &TovikConfig::setAudioPttUpOffline, "audioPttUpOffline", true},
    {&TovikConfig::getAudioIncoming, &TovikConfig::setAudioIncoming, "audioIncoming", false},
    {&TovikConfig::getVibrateIncoming, &TovikConfig::setVibrateIncoming, "vibrateIncoming", false},
    {&TovikConfig::getNotificationIncoming, &TovikConfig::setNotificationIncoming, "notificationIncoming", false},
    {&TovikConfig::getAudioIncomingOver, &TovikConfig::setAudioIncomingOver, "audioIncomingOver", false},
    {&TovikConfig::getVibrateIncomingBusy, &TovikConfig::setVibrateIncomingBusy, "vibrateIncomingBusy", false},
    {&TovikConfig::getAudioNewConversation, nullptr, "audioNewConversation", false},
    {&TovikConfig::getAudioAdHocConversation, &TovikConfig::setAudioAdHocConversation, "audioAdHocConversation",
     true},
    {&TovikConfig::getAudioError, &TovikConfig::setAudioError, "audioError", false},
    {&TovikConfig::getAudioAlertMessage, &TovikConfig::setAudioAlert, "audioAlertMessage", true},
    {&TovikConfig::getAudioChannelAlertMessage, &TovikConfig::setAudioChannelAlert, "audioChannelAlertMessage",
     true},
    {&TovikConfig::getAudioConnectionLost, &TovikConfig::setAudioConnectionLost, "audioConnectionLost", false},
    {&TovikConfig::getAudioConnectionRestored, &TovikConfig::setAudioConnectionRestored, "audioConnectionRestored",
     false},
    {&TovikConfig::getAudioKicked, &TovikConfig::setAudioKicked, "audioKicked", false},
    {&TovikConfig::getAudioImageMessage, &TovikConfig::setAudioImageMessage, "audioImageMessage", true},
    {&TovikConfig::getAudioLocationMessage, &TovikConfig::setAudioLocationMessage, "audioLocation", true},
    {&TovikConfig::speakerMode, &TovikConfig::setSpeakerMode, "speakerMode", false},
    {&TovikConfig::blueTooth, &TovikConfig::setBlueTooth, "blueTooth", true},
    {&TovikConfig::listenOnly, &TovikConfig::setListenOnly, "listenOnly", false},
    {&TovikConfig::getPttButtonMap, &TovikConfig::setPttButtonMap, "pttButton", false},
    {&TovikConfig::pttButtonLock, &TovikConfig::setPttButtonLock, "pttButtonLock", false},
    {&TovikConfig::remoteControlEnabled, &TovikConfig::setRemoteControlEnabled, "remoteControl", false},
    {&TovikConfig::getClearBusyOnPttPress, &TovikConfig::setClearBusyOnPttPress, "clearBusyOnPttPress", true},
    {&TovikConfig::blueToothLe, &TovikConfig::setBlueToothLe, "blueToothLe", false},
    {&TovikConfig::showAllPictures, &TovikConfig::setShowAllPictures, "contactPictureOnly", true},
    {&TovikConfig::getRecentAlertMsgsVisable, &TovikConfig::setRecentAlertMsgsVisable, "alertMsgsVisable", true},
    {&TovikConfig::saveImagesToLibrary, &TovikConfig::setSaveImagesToLibrary, "saveImagesToLibrary", false},
    {&TovikConfig::lockRestrictions, &TovikConfig::setLockRestrictions, "lockRestrictions", false},
    {&TovikConfig::allowIncomingContacts, &TovikConfig::setAllowIncomingContacts, "allowIncomingContacts", true},
    {&TovikConfig::allowIncomingChannels, &TovikConfig::setAllowIncomingChannels, "allowIncomingChannels", true},
    {&TovikConfig::allowAddDeleteContacts, &TovikConfig::setAllowAddDeleteContacts, "allowAddDeleteContacts",
     true},
    {&TovikConfig::allowAddDeleteChannels, &TovikConfig::setAllowAddDeleteChannels, "allowAddDeleteChannels",
     true},
    {&TovikConfig::allowAccountManagement, &TovikConfig::setAllowAccounts, "allowAccounts", true},
    {&TovikConfig::disableSharing, nullptr, "disableSharing", false},
    {&TovikConfig::disablePrivateSharing, nullptr, "disablePrivateSharing", false},
    {&TovikConfig::getSentLocationFromMapScreen, &TovikConfig::setSentLocationFromMapScreen,
     "sentLocationMessageFromMapScreen", false},
    {&TovikConfig::usingOtherLocation, nullptr, "usingOtherLocation", false},
    {&TovikConfig::getChannelsHaveBeenAdded, &TovikConfig::setChannelsHaveBeenAdded, "channelsHaveBeenAdded", false},
    {&TovikConfig::getContactsHaveBeenAdded, &TovikConfig::setContactsHaveBeenAdded, "contactsHaveBeenAdded", false},
    {&TovikConfig::getUserHasRated, &TovikConfig::setUserHasRated, "userHasRated", false},
    {&TovikConfig::getUserHasDeclined, &TovikConfig::setUserHasDeclined, "userHasDeclined", false},
    // Read from the server first; without server settings they are stored keys.
    {&TovikConfig::tls, &TovikConfig::setTls, "tls", true},
    {&TovikConfig::getTcpOnlyMobile, &TovikConfig::setTcpOnlyMobile, "tcpOnly", true},
    {&TovikConfig::getTcpOnlyWiFi, &TovikConfig::setTcpOnlyWiFi, "tcpWiFiOnly", true},
    {&TovikConfig::alwaysOn, &TovikConfig::setAlwaysOn, "alwaysOn", false},
    {&TovikConfig::getNotifyAboutUnansweredMessages, nullptr, "notifyAboutUnansweredMessages", false},
    {&TovikConfig::getDisableActiveContactAutoselect, nullptr, "disableActiveContactAutoselect", false},
    {&TovikConfig::allowImageMessage, &TovikConfig::setAllowImageMessage, "allowImageMessage", true},
    {&TovikConfig::allowSendLocationMessages, &TovikConfig::setAllowSendLocationMessages, "enableSendLocation", true},
};

using TovikConfigKeysAccess = ConfigTest;

TEST_F(TovikConfigKeysAccess, BooleanKeysAnswerTheirFallbackUntilSetAndTakeNumbersAsFlags) {
    TovikConfig* config = TovikConfig::get();
    for (const BoolKey& key : kBoolKeys) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ((config->*key.get)(), key.fallback);
        if (key.set != nullptr) {
            (config->*key.set)(!key.fallback);
            EXPECT_EQ(liveConfig()[key.key], !key.fallback);
        } else {
            setLive({{key.key, !key.fallback}});
        }
        EXPECT_EQ((config->*key.get)(), !key.fallback);
        setLive({{key.key, key.fallback ? 0 : 2}});
        EXPECT_EQ((config->*key.get)(), !key.fallback);
        setLive({{key.key, "not a flag"}});
        EXPECT_EQ((config->*key.get)(), key.fallback);
        setLive(json::object());
    }
}

struct IntegerKey {
    int (TovikConfig::*get)() const;
    void (TovikConfig::*set)(int);
    const char* key;
    int fallback;
};

const IntegerKey kIntegerKeys[] = {
    {&TovikConfig::serverSnKeepServerAliveInterval, &TovikConfig::setServerSnkaInterval, "snkaInterval", 290},
    {&TovikConfig::serverSnKeepServerAliveIntervalWiFi, &TovikConfig::setServerSnkaIntervalWiFi, "snkaIntervalWiFi",
     290},
    {&TovikConfig::onlineStatus, &TovikConfig::setOnlineStatus, "onlinestatus", 1},
    {&TovikConfig::getAlertsVolume, &TovikConfig::setAlertsVolume, "alertsVolume", 40},
    {&TovikConfig::trendingType, &TovikConfig::setTrendingType, "trendingChannels", 0},
    {&TovikConfig::cameraPosition, &TovikConfig::setCameraPosition, "cameraPosition", 1},
    {&TovikConfig::historyPlaybackSpeed, &TovikConfig::setHistoryPlaybackSpeed, "historyPlaybackSpeed", 1000},
    {&TovikConfig::getLaunchCount, &TovikConfig::setLaunchCount, "tovikLaunchCount", 0},
    {&TovikConfig::historyVoiceSize, nullptr, "historyVoiceSize", 1000},
    {&TovikConfig::historyImageSize, nullptr, "historyImageSize", 1000},
    {&TovikConfig::historyAlertSize, nullptr, "historyAlertSize", 10000},
    {&TovikConfig::historyAdminSize, nullptr, "historyAdminSize", 5000},
    {&TovikConfig::historyLocationSize, nullptr, "historyLocationSize", 10000},
};

TEST_F(TovikConfigKeysAccess, IntegerKeysAnswerTheirFallbackUntilSet) {
    TovikConfig* config = TovikConfig::get();
    for (const IntegerKey& key : kIntegerKeys) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ((config->*key.get)(), key.fallback);
        if (key.set != nullptr) {
            (config->*key.set)(2);
            EXPECT_EQ(liveConfig()[key.key], 2);
        } else {
            setLive({{key.key, 2}});
        }
        EXPECT_EQ((config->*key.get)(), 2);
        setLive({{key.key, 2.9}});
        EXPECT_EQ((config->*key.get)(), 2);
        setLive(json::object());
    }
}

struct TextKey {
    std::string (TovikConfig::*get)() const;
    void (TovikConfig::*set)(const std::string&);
    const char* key;
};

const TextKey kTextKeys[] = {
    {&TovikConfig::getApnToken, &TovikConfig::setApnToken, "apn_token"},
    {&TovikConfig::getVoIPApnToken, &TovikConfig::setVoIPApnToken, "apn_voip_token"},
    {&TovikConfig::getProfileServer, &TovikConfig::setProfileServer, "profileServer"},
    {&TovikConfig::getCustomStatusText, nullptr, "customstatustext"},
    {&TovikConfig::getActiveBlueToothPeripheral, &TovikConfig::setActiveBlueToothPeripheral,
     "activeBlueToothPeripheral"},
    {&TovikConfig::getThemeName, &TovikConfig::setThemeName, "themeName"},
    {&TovikConfig::getThemeServer, &TovikConfig::setThemeServer, "themeServer"},
    {&TovikConfig::getVersionToRate, &TovikConfig::setVersionToRate, "versionToRate"},
};

TEST_F(TovikConfigKeysAccess, TextKeysAnswerTheEmptyTextUntilSet) {
    TovikConfig* config = TovikConfig::get();
    for (const TextKey& key : kTextKeys) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ((config->*key.get)(), "");
        if (key.set != nullptr) {
            (config->*key.set)("value");
        } else {
            setLive({{key.key, "value"}});
        }
        EXPECT_EQ((config->*key.get)(), "value");
        setLive({{key.key, 5}});
        EXPECT_EQ((config->*key.get)(), "");
        setLive(json::object());
    }
}

TEST_F(TovikConfigKeysAccess, TextSettersStoreTheEmptyTextOrIgnoreItAsEachKeyWants) {
    TovikConfig* config = TovikConfig::get();
    config->setProfileServer("");
    EXPECT_EQ(liveConfig()["profileServer"], "");
    EXPECT_EQ(config->getProfileServer(), "");
    config->setVersionToRate("2.0");
    config->setVersionToRate("");
    EXPECT_EQ(config->getVersionToRate(), "2.0");
    config->setDeviceId("device-1");
    config->setDeviceId("");
    EXPECT_EQ(config->getDeviceId(), "device-1");
    config->setInvitationCodeBeforeLogin("tovik://x");
    config->setInvitationCodeBeforeLogin("");
    EXPECT_EQ(config->getInvitationCodeBeforeLogin(), "tovik://x");
}

TEST_F(TovikConfigKeysAccess, RemoversTakeTheKeyAway) {
    TovikConfig* config = TovikConfig::get();
    config->setApnToken("aa");
    config->setVoIPApnToken("bb");
    config->setInvitationCodeBeforeLogin("cc");
    config->removeApnToken();
    config->removeVoIPApnToken();
    config->removeInvitationCodeBeforeLogin();
    EXPECT_EQ(liveConfig(), json::object());
    EXPECT_EQ(config->getInvitationCodeBeforeLogin(), std::nullopt);
}

TEST_F(TovikConfigKeysAccess, TheEmptyPlaceholdersOfTheDefaultsReadAsNone) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getDeviceId(), std::nullopt);
    setLive({{"did", ""}, {"invitationCodeBeforeLogin", ""}, {"pttContactLink", json::object()}});
    EXPECT_EQ(config->getDeviceId(), std::nullopt);
    EXPECT_EQ(config->getInvitationCodeBeforeLogin(), std::nullopt);
    EXPECT_EQ(config->getPttContactLink(), std::nullopt);
}

TEST_F(TovikConfigKeysAccess, AServerValueWinsForItsKeyAndTheStoredChoiceReturnsWithoutIt) {
    TovikConfig* config = TovikConfig::get();
    config->setTcpOnlyMobile(true);
    config->setServerSettings({{"tcpOnly", false}});
    EXPECT_FALSE(config->getTcpOnlyMobile());
    EXPECT_EQ(liveConfig()["tcpOnly"], true);
    config->setServerSettings(json());
    EXPECT_TRUE(config->getTcpOnlyMobile());

    config->setServerSettings({{"other", 1}});
    EXPECT_TRUE(config->tls());
    EXPECT_EQ(config->serverSnKeepServerAliveIntervalWiFi(), 290);
    config->setServerSettings({{"snkaIntervalWiFi", 120}, {"historyVoiceSize", 200}, {"enableSendLocation", false}});
    setLive({{"historyVoiceSize", 500}});
    EXPECT_EQ(config->serverSnKeepServerAliveIntervalWiFi(), 120);
    EXPECT_EQ(config->historyVoiceSize(), 200);
    EXPECT_FALSE(config->allowSendLocationMessages());
    config->setServerSettings(json());
    EXPECT_EQ(config->historyVoiceSize(), 500);
}

TEST_F(TovikConfigKeysAccess, ServerOnlyOptionsNeverReadTheStoredValue) {
    TovikConfig* config = TovikConfig::get();
    setLive({{"adHocConversations", true}, {"callAlertRepeatInterval", 5}, {"offlineUserVoices", 5}});
    EXPECT_FALSE(config->getAdHocConversations());
    EXPECT_EQ(config->getCallAlertRepeatInterval(), 60);
    EXPECT_EQ(config->offlineUserVoices(), 5);
    Version::setMesh(true);
    EXPECT_EQ(config->offlineUserVoices(), 100);
    config->setServerSettings({{"callAlertRepeatInterval", 30}, {"adHocConversations", true}});
    EXPECT_EQ(config->getCallAlertRepeatInterval(), 30);
    EXPECT_TRUE(config->getAdHocConversations());
}

TEST_F(TovikConfigKeysAccess, OnlineStatusTakesOnlyTheThreeKnownValues) {
    TovikConfig* config = TovikConfig::get();
    config->setOnlineStatus(2);
    config->setOnlineStatus(3);
    config->setOnlineStatus(-1);
    EXPECT_EQ(config->onlineStatus(), 2);
}

TEST_F(TovikConfigKeysAccess, ConsumerLoginServersAreStoredAndMissingOnesAreLogged) {
    TovikConfig* config = TovikConfig::get();
    config->setCurrentLoginServers({"a.example:443", "b.example:443"});
    EXPECT_EQ(liveConfig()["servers"], json::array({"a.example:443", "b.example:443"}));
    kit::log::Capture capture(kit::log::Error);
    config->setCurrentLoginServers({});
    EXPECT_TRUE(capture.contains("[QCfg] Missing loginServers!"));
    EXPECT_EQ(liveConfig()["servers"], json::array());
    Version::setMesh(true);
    config->setCurrentLoginServers({"c.example:443"});
    EXPECT_EQ(liveConfig()["servers"], json::array());
}

TEST_F(TovikConfigKeysAccess, StoredLoginServersAreReadAsTcpAddressesWithoutRepeats) {
    TovikConfig* config = TovikConfig::get();
    config->setCurrentLoginServers({"a.example:443", "", "b.example:8080", "a.example:443"});
    auto servers = config->getCurrentLoginServers();
    ASSERT_TRUE(servers);
    ASSERT_EQ(servers->size(), 2u);
    EXPECT_EQ((*servers)[0]->host(), "a.example");
    EXPECT_EQ((*servers)[1]->port(), 8080);
    EXPECT_TRUE((*servers)[0]->tcp() && (*servers)[1]->tcp());
}

TEST_F(TovikConfigKeysAccess, WithoutStoredLoginServersTheBuiltInOneServes) {
    TovikConfig* config = TovikConfig::get();
    config->setCurrentLoginServers({});
    auto servers = config->getCurrentLoginServers();
    ASSERT_TRUE(servers);
    ASSERT_EQ(servers->size(), 1u);
    EXPECT_EQ(*(*servers)[0], *Constants::getConsumerLoginServer());
}

TEST_F(TovikConfigKeysAccess, AStoredListOfEmptyTextsGivesNoLoginServer) {
    TovikConfig* config = TovikConfig::get();
    setLive({{"servers", json::array({"", ""})}});
    EXPECT_EQ(config->getCurrentLoginServers(), std::nullopt);
}

TEST_F(TovikConfigKeysAccess, IntegerKeysWrittenByOtherSubsystemsAreStored) {
    TovikConfig* config = TovikConfig::get();
    config->setJitterBufferSize(6);
    config->setSnKeepAliveInterval(30);
    config->setsnKeepAliveIntervalWiFi(40);
    config->setTalkTime(77);
    EXPECT_EQ(liveConfig(), (json{{"jitterBufferSize", 6}, {"snKeepAliveInterval", 30},
                                  {"snKeepAliveIntervalWiFi", 40}, {"talktime", 77}}));
}

TEST_F(TovikConfigKeysAccess, LevelsAndGains) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_FLOAT_EQ(config->getMicrophoneGain(), 0.7f);
    EXPECT_FLOAT_EQ(config->getRecordAmplifierGain(), 0.0f);
    EXPECT_FLOAT_EQ(config->getPlaybackAmplifierGain(), 0.0f);
    config->setMicrophoneGain(0.25f);
    config->setRecordAmplifierGain(12);
    config->setPlaybackAmplifierGain(-16);
    EXPECT_FLOAT_EQ(config->getMicrophoneGain(), 0.25f);
    EXPECT_FLOAT_EQ(config->getRecordAmplifierGain(), 12.0f);
    EXPECT_FLOAT_EQ(config->getPlaybackAmplifierGain(), -16.0f);
    EXPECT_TRUE(liveConfig()["RecordAmplifierGain"].is_number_integer());
}

// Booleans count as numbers in the stored configuration; reading one as a real threw.
TEST_F(TovikConfigKeysAccess, RealKeysReadStoredBooleansAsOneOrZero) {
    setLive(json{{"MicrophoneGain", true}, {"otherLocationCoordinates", {{"latitude", true}, {"longitude", false}}}});
    TovikConfig* config = TovikConfig::get();
    EXPECT_FLOAT_EQ(config->getMicrophoneGain(), 1.0f);
    EXPECT_EQ(config->otherLocationCoordinates(), (kit::LocationCoordinate{1, 0}));
}

TEST_F(TovikConfigKeysAccess, SpeakerAndReceiverChoicesAreSavedAtOnceWhenTheyChange) {
    TovikConfig* config = TovikConfig::get();
    config->setUseSpeaker(true);
    config->setUseReceiver(false);
    EXPECT_EQ(storedText(), "");
    config->setUseSpeaker(false);
    EXPECT_EQ(storedConfig(), (json{{"useSpeaker", false}}));
    config->setUseReceiver(true);
    EXPECT_EQ(storedConfig(), (json{{"useSpeaker", false}, {"useReceiver", true}}));
    EXPECT_FALSE(config->getUseSpeaker());
    EXPECT_TRUE(config->getUseReceiver());
}

TEST_F(TovikConfigKeysAccess, MixingWithOtherAudioFallsBackToTheOppositeOfTheScreenReader) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_TRUE(config->mixWithOthers());
    kit::ScreenReader::setRunning(true);
    EXPECT_FALSE(config->mixWithOthers());
    config->setMixWithOthers(true);
    EXPECT_TRUE(config->mixWithOthers());
    kit::ScreenReader::setRunning(false);
}

TEST_F(TovikConfigKeysAccess, SpeakerModeAndListenOnlyAreConsumerFeatures) {
    TovikConfig* config = TovikConfig::get();
    config->setSpeakerMode(true);
    EXPECT_TRUE(config->speakerModeEnabled());
    EXPECT_TRUE(config->listenOnlyEnabled());
    Version::setMesh(true);
    EXPECT_FALSE(config->speakerModeEnabled());
    EXPECT_FALSE(config->listenOnlyEnabled());
}

TEST_F(TovikConfigKeysAccess, TheServerDecidesPictureMessagesWhenItSaysSo) {
    TovikConfig* config = TovikConfig::get();
    config->setAllowImageMessage(true);
    EXPECT_FALSE(config->allowImageMessageServerDefined());
    config->setServerSettings({{"allowImageMessage", false}});
    EXPECT_FALSE(config->allowImageMessage());
    EXPECT_TRUE(config->allowImageMessageServerDefined());
    config->setServerSettings({{"tls", true}});
    EXPECT_TRUE(config->allowImageMessage());
    EXPECT_FALSE(config->allowImageMessageServerDefined());
}

TEST_F(TovikConfigKeysAccess, ThePttContactLinkIsStoredOnlyAsADictionary) {
    TovikConfig* config = TovikConfig::get();
    const json link = {{"name", "ann"}, {"type", 0}};
    config->setPttContactLink(link);
    EXPECT_EQ(config->getPttContactLink(), link);
    config->setPttContactLink(json());
    EXPECT_EQ(config->getPttContactLink(), link);
    config->setPttContactLink(json::array({"ann"}));
    EXPECT_EQ(config->getPttContactLink(), std::nullopt);
    EXPECT_FALSE(liveConfig().contains("pttContactLink"));
}

TEST_F(TovikConfigKeysAccess, CameraPositionIsLoggedByName) {
    TovikConfig* config = TovikConfig::get();
    kit::log::Capture capture(kit::log::Debug);
    config->setCameraPosition(2);
    EXPECT_EQ(config->cameraPosition(), 2);
    config->setCameraPosition(1);
    EXPECT_EQ(capture.texts(kit::log::Debug),
              (std::vector<std::string>{"[QCG] setCameraPosition: Front", "[QCG] cameraPosition: Front",
                                        "[QCG] setCameraPosition: Back"}));
}

TEST_F(TovikConfigKeysAccess, TrendingChoiceTexts) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->trendingTypeString(), "Filtered");
    config->setTrendingType(1);
    EXPECT_EQ(config->trendingTypeString(), "All");
    config->setTrendingType(2);
    EXPECT_EQ(config->trendingTypeString(), "None");
}

TEST_F(TovikConfigKeysAccess, PttUpOnErrorIsDecidedByTheEnterpriseServerOnly) {
    TovikConfig* config = TovikConfig::get();
    config->setPttUpOnError(false);
    EXPECT_FALSE(liveConfig().contains("pttUpOnError"));
    EXPECT_TRUE(config->pttUpOnError());
    Version::setMesh(true);
    config->setPttUpOnError(false);
    EXPECT_TRUE(config->pttUpOnError());
    config->setServerSettings({{"pttUpOnError", false}});
    kit::log::Capture capture(kit::log::Info);
    EXPECT_FALSE(config->pttUpOnError());
    EXPECT_TRUE(capture.contains("[QC] pttUpOnError No \n{\"pttUpOnError\":false}"));
}

TEST_F(TovikConfigKeysAccess, DatesKeepTheKindTheirKeyStores) {
    TovikConfig* config = TovikConfig::get();
    config->setLastReportDate(1.9);
    config->setLastCrashDate(-2.7);
    config->setLastContactCheck(800000000.5);
    config->setInstallDate(12.25);
    config->setLastServiceAlertCheck(99.5);
    const json live = liveConfig();
    EXPECT_EQ(live["lastReportDate"], 1);
    EXPECT_TRUE(live["lastReportDate"].is_number_integer());
    EXPECT_EQ(live["lastCrashDate"], -2);
    EXPECT_EQ(live["lastContactCheck"], 800000000);
    EXPECT_DOUBLE_EQ(config->getLastReportDate(), 1.0);
    EXPECT_DOUBLE_EQ(config->getLastCrashDate(), -2.0);
    EXPECT_DOUBLE_EQ(config->lastContactCheck(), 800000000.0);
    EXPECT_DOUBLE_EQ(config->getInstallDate(), 12.25);
    EXPECT_DOUBLE_EQ(config->getLastServiceAlertCheck(), 99.5);
}

TEST_F(TovikConfigKeysAccess, WholeSecondDatesOutsideTheStoredRangeAreKeptWithinIt) {
    TovikConfig* config = TovikConfig::get();
    config->setLastCrashDate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(config->getLastCrashDate(), 0);
    config->setLastReportDate(1e300);
    EXPECT_GT(config->getLastReportDate(), 1e18);
    config->setLastContactCheck(-std::numeric_limits<double>::infinity());
    EXPECT_LT(config->lastContactCheck(), -1e18);
}

TEST_F(TovikConfigKeysAccess, DatesAnswerZeroUntilSet) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->getInstallDate(), 0);
    EXPECT_EQ(config->getLastCrashDate(), 0);
    EXPECT_EQ(config->getLastReportDate(), 0);
    EXPECT_EQ(config->lastContactCheck(), 0);
    EXPECT_EQ(config->getLastServiceAlertCheck(), 0);
}

TEST_F(TovikConfigKeysAccess, RecentAlertsAreKeptPerAccount) {
    TovikConfig* config = TovikConfig::get();
    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    EXPECT_EQ(config->getRecentAlertMsgsList(), json::array());
    config->setRecentAlertMsgsList(json::array({"hello"}));
    config->setRecentAlertMsgsList(json{{"not", "a list"}});
    config->setRecentAlertMsgsList(json());
    EXPECT_EQ(config->getRecentAlertMsgsList(), json::array({"hello"}));
    // The key is the MD5 hex of the account's full name.
    EXPECT_EQ(liveConfig()["7e0d7f8a5d96c24ffcc840f31bce72b2.recentalerts"], json::array({"hello"}));

    test::activateStoredAccount(std::make_shared<AccountEntry>("bob", "", false));
    EXPECT_EQ(config->getRecentAlertMsgsList(), json::array());
    config->setRecentAlertMsgsList(json::array({"hi bob"}));
    test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
    EXPECT_EQ(config->getRecentAlertMsgsList(), json::array({"hello"}));
}

TEST_F(TovikConfigKeysAccess, AnotherLocationIsStoredAsSinglePrecisionDegrees) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_EQ(config->otherLocationCoordinates(), kit::LocationCoordinate{});
    config->setUsingOtherLocation(true, {48.137154, 11.576124});
    EXPECT_TRUE(config->usingOtherLocation());
    const kit::LocationCoordinate coordinate = config->otherLocationCoordinates();
    EXPECT_EQ(coordinate.latitude, static_cast<double>(48.137154f));
    EXPECT_EQ(coordinate.longitude, static_cast<double>(11.576124f));
    config->setUsingOtherLocation(false, {1, 2});
    EXPECT_FALSE(config->usingOtherLocation());
    EXPECT_EQ(config->otherLocationCoordinates(), coordinate);
}

TEST_F(TovikConfigKeysAccess, ListPositionsLiveInMemoryAndClearingKeepsTheTab) {
    TovikConfig* config = TovikConfig::get();
    config->setContactTableOffset(10);
    config->setChannelTableOffset(20);
    config->setRecentTableOffset(30);
    config->setRecentsTabSelection(2);
    config->clearTableOffsets();
    EXPECT_EQ(config->getContactTableOffset(), 0);
    EXPECT_EQ(config->getChannelTableOffset(), 0);
    EXPECT_EQ(config->getRecentTableOffset(), 0);
    EXPECT_EQ(config->getRecentsTabSelection(), 2);
    EXPECT_EQ(liveConfig(), json::object());
}

TEST_F(TovikConfigKeysAccess, SmallBookkeepingKeys) {
    TovikConfig* config = TovikConfig::get();
    EXPECT_TRUE(config->activeHistoryEnabled());
    config->setAccessContacts(true);
    EXPECT_EQ(liveConfig()["accessContacts"], true);
    EXPECT_EQ(config->getUserName(), std::nullopt);
    setLive({{"username", "ann"}});
    EXPECT_EQ(config->getUserName(), "ann");
}

}  // namespace
}  // namespace tovik
