// The hub as construction leaves it, its player/recorder thread and the
// contact-signer lookup it installs.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "wire/ContactSignerLookup.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "history/VoteList.h"
#include "hub/Tovik.h"
#include "kit/ThreadName.h"
#include "foundation/TimeHelper.h"
#include "kit/clock/Clock.h"
#include "kit/crash/CrashReporter.h"
#include "kit/log/Log.h"
#include "kit/net/Reachability.h"
#include "kit/runloop/RunLoop.h"
#include "media/CallAlertFilter.h"
#include "hub/NotificationsManager.h"
#include "requests/CachedCommandList.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "ptt/BlueToothLE.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"
#include "signin/LoginServerConnector.h"
#include "voice/MessageManager.h"
#include "voice/UnFinishedMessageList.h"

#include "wire/FixedKeyPair.h"
#include "wire/PacketStreams.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tovik {
namespace {

using kit::net::Reachability;

TEST(HubConstruction, Defaults) {
    auto account = std::make_shared<AccountEntry>("ann", "corp", false);
    test::activateStoredAccount(account);
    kit::log::Capture capture;
    const auto hub = std::make_shared<TovikClient>("device-7");

    EXPECT_EQ(hub->getDeviceId(), "device-7");
    EXPECT_TRUE(capture.contains("[QC] did: device-7"));
    EXPECT_TRUE(capture.contains("[QC] setBackground old:No new:No"));
    EXPECT_TRUE(hub->signedOut());
    EXPECT_FALSE(hub->working());
    EXPECT_FALSE(hub->background());
    EXPECT_EQ(hub->getFeatureFlags(), 223);
    EXPECT_TRUE(std::regex_match(hub->connectionCookie(), std::regex("0|[1-9][0-9]{0,3}"))) << hub->connectionCookie();
    EXPECT_EQ(hub->getClientThread(), nullptr);
    EXPECT_EQ(hub->getClientQueue(), nullptr);
    EXPECT_EQ(hub->getLoginServerConnector(), nullptr);
    EXPECT_FALSE(hub->running());
    EXPECT_TRUE(hub->autoReconnect());
    EXPECT_EQ(hub->reconnectIntervals(), (std::vector<int>{5, 10, 20, 30, 30, 60, 60, 300}));
    EXPECT_EQ(hub->reportChannelType(),
              (std::vector<std::string>{"hate", "sex_userpic", "spam", "sex", "violence", "child_abuse"}));
    EXPECT_EQ(hub->reportUserType(),
              (std::vector<std::string>{"hate", "sex_userpic", "spam", "sex_audio_message", "violence"}));
    EXPECT_EQ(hub->recentCallAlertFilter()->timeout(), 5);
    EXPECT_EQ(hub->pushedCallAlertFilter()->timeout(), 86400);
    EXPECT_EQ(&hub->getMessageManager()->client(), hub.get());
    EXPECT_EQ(hub->getOnlineStatus(), 1);
    EXPECT_EQ(hub->fastReconnectStartTime(), 0);
    const double now = kit::Clock::nowSinceReferenceDate();
    for (double time : {hub->lastContactNotificationUpdateTime(), hub->lastStatusUpdateTime()}) {
        EXPECT_NEAR(time, now, 5);
    }
    // The contact notices go by the server-corrected clock.
    EXPECT_NEAR(hub->lastContactChangedTime(), TimeHelper::getServerSystemTime(), 5);
    const auto values = kit::crash::CrashReporter::customValues();
    EXPECT_EQ(values.at("QDID"), "device-7");
    EXPECT_EQ(values.at("Language"), hub->language());
    EXPECT_FALSE(values.at("Config").empty());
    EXPECT_EQ(kit::crash::CrashReporter::userIdentifier(), "ann@corp");
}

TEST(HubConstruction, TheHeldCommandsTheRetriesTheVotesAndTheNotificationsStartEmpty) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    ASSERT_NE(hub->getVoteList(), nullptr);
    EXPECT_EQ(hub->getVoteList()->get("v1"), nullptr);
    ASSERT_NE(hub->cachedCommandList(), nullptr);
    EXPECT_EQ(hub->cachedCommandList()->size(), 0u);
    ASSERT_NE(hub->unFinishedMessageList(), nullptr);
    ASSERT_NE(hub->notificationsManager(), nullptr);
    EXPECT_EQ(hub->getContactRequestNotificationCount(), 0);
    EXPECT_EQ(hub->signInTime(), 0);
    EXPECT_EQ(hub->getBlueToothLe(), nullptr);
    EXPECT_TRUE(hub->blueToothLeSupported()) << "without a manager";
}

TEST(HubConstruction, TheButtonManagerIsMadeOnceWhenTheSettingIsOn) {
    TovikConfig::get()->setBlueToothLe(false);
    const auto hub = std::make_shared<TovikClient>("device-1");
    // The list download itself is not this case's concern.
    hub->commandDispatchTable().add(InternalCommandId::GET_BLUETOOTHLE_PERIPHERAL_LIST,
                                    [](TovikClient&, const CommandValue&) {});
    kit::log::Capture capture;
    hub->startStopBlueToothLe();
    EXPECT_EQ(hub->getBlueToothLe(), nullptr) << "setting off";

    TovikConfig::get()->setBlueToothLe(true);
    hub->startStopBlueToothLe();
    const auto manager = hub->getBlueToothLe();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(capture.contains("GET_BLUETOOTHLE_PERIPHERAL_LIST 89"));
    hub->startStopBlueToothLe();
    EXPECT_EQ(hub->getBlueToothLe(), manager);

    EXPECT_TRUE(hub->blueToothLeSupported());
    manager->centralDidUpdateState(kit::bluetooth::CentralStatePoweredOn);
    EXPECT_TRUE(hub->blueToothLeSupported());
    manager->centralDidUpdateState(kit::bluetooth::CentralStateUnsupported);
    EXPECT_FALSE(hub->blueToothLeSupported());
}

TEST(HubConstruction, ConnectionCookiesAreOneToFourDigits) {
    for (int i = 0; i < 20; ++i) {
        const auto cookie = TovikClient("device-1").connectionCookie();
        EXPECT_TRUE(std::regex_match(cookie, std::regex("0|[1-9][0-9]{0,3}"))) << cookie;
    }
}

TEST(HubConstruction, ConnectionRankIs80OnWiFiElseTheRadiosRank) {
    struct Case {
        Reachability::Status status;
        std::optional<std::string> radio;
        int rank;
        int radioRank;
        bool connected;
    };
    for (const auto& c : {Case{Reachability::Status::WiFi, "CTRadioAccessTechnologyLTE", 80, 40, true},
                          Case{Reachability::Status::Cellular, "CTRadioAccessTechnologyLTE", 40, 40, true},
                          Case{Reachability::Status::Cellular, "CTRadioAccessTechnologyEdge", 0, 0, true},
                          Case{Reachability::Status::NotReachable, std::nullopt, 20, 20, false}}) {
        Reachability::setStatusForTesting(c.status);
        Reachability::setRadioAccessTechnologyForTesting(c.radio);
        const auto hub = std::make_shared<TovikClient>("device-1");
        EXPECT_EQ(hub->connectionRank(), c.rank) << c.radio.value_or("none");
        EXPECT_EQ(hub->radioConnectionRank(), c.radioRank) << c.radio.value_or("none");
        EXPECT_EQ(hub->networkConnectionPresent(), c.connected) << c.radio.value_or("none");
    }
    Reachability::setStatusForTesting(std::nullopt);
    Reachability::setRadioAccessTechnologyForTesting(std::nullopt);
}

TEST(HubConstruction, RadioTechnologyRanks) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"CTRadioAccessTechnologyGPRS", 0}, {"CTRadioAccessTechnologyEdge", 0}, {"CTRadioAccessTechnologyCDMA1x", 0},
        {"CTRadioAccessTechnologyLTE", 40}, {"CTRadioAccessTechnologyWCDMA", 20}, {"LTE", 40}, {"", 20},
        // In any case.
        {"CTRadioAccessTechnologyEDGE", 0}, {"ctradioaccesstechnologygprs", 0}, {"CTRadioAccessTechnologyCDMA1X", 0},
        {"CTRadioAccessTechnologyLte", 40},
    };
    for (const auto& [name, rank] : cases) EXPECT_EQ(ApplicationShell::rankFromRadioTechnology(name), rank) << name;
}

TEST(HubConstruction, AutoselectInTheBackgroundUnlessConfiguredOffAndTheSupernodeListApiAboveVersion1) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    struct Case {
        bool background, disabled, autoselect;
    };
    for (const auto& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false},
                          Case{false, true, false}}) {
        hub->setBackground(c.background);
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cSdisableActiveContactAutoselect()] = c.disabled;
        EXPECT_EQ(hub->shouldAutoselectContact(), c.autoselect) << c.background << c.disabled;
    }
    for (const auto& [version, supported] : std::vector<std::pair<int64_t, bool>>{{1, false}, {2, true}, {0, false}}) {
        LoginServerConnector::setServerProtocolVersion(version);
        EXPECT_EQ(hub->ssApiSupported(), supported) << version;
    }
    LoginServerConnector::setServerProtocolVersion(1);
}

TEST(HubConstruction, ThePlayerRecorderThreadRunsFromConstruction) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    const auto loop = hub->getPlayerRecorderRunloop();
    ASSERT_NE(loop, nullptr);
    std::string name;
    EXPECT_TRUE(loop->performAndWait([&] { name = kit::currentThreadName(); }));
    EXPECT_EQ(name, "Tovik_Player_Recorder");
    EXPECT_NE(loop, kit::RunLoop::main());
}

TEST(HubSignerLookup, APacketSignedByAContactOfTheHubsListVerifies) {
    const auto alice = std::make_shared<RsaKeyPairImpl>(1024);
    const auto stranger = std::make_shared<RsaKeyPairImpl>(1024);
    // The packet is built the way alice's client builds it: signed with her pair.
    ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(alice));
    const auto packet = TovikProtocol::getEncryptedPacket(0, testing::bytes("{}"), "alice", "c1", "r1", true,
                                                          std::nullopt, "", -1, "", "", "", nullptr, nullptr, false);
    ClientKeyPairSource::install(nullptr);
    ASSERT_TRUE(packet);
    auto verifies = [&] {
        ProtocolParser parser;
        parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
        return parser.isContactSignatureValid(false);
    };

    auto hub = std::make_shared<TovikClient>("device-1");
    ASSERT_NE(ContactSignerLookup::installed(), nullptr);
    EXPECT_FALSE(verifies()) << "no contact list yet";
    const auto user = User::initWithName("alice");
    hub->getContactList()->add(user);
    EXPECT_FALSE(verifies()) << "no key yet";
    user->setPublicKey(alice->getKeyPublic());
    EXPECT_TRUE(verifies());
    user->setPublicKey(stranger->getKeyPublic());
    EXPECT_FALSE(verifies());

    // A hub that goes removes its lookup, but not one installed after it.
    auto other = std::make_shared<TovikClient>("device-2");
    const auto othersLookup = ContactSignerLookup::installed();
    hub.reset();
    EXPECT_EQ(ContactSignerLookup::installed(), othersLookup);
    other.reset();
    EXPECT_EQ(ContactSignerLookup::installed(), nullptr);
}

}  // namespace
}  // namespace tovik
