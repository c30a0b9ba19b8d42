// The accessor class: its one-time initialization, the device id, the badges, the
// visible screen and the voice intros.
#include "hub/Tovik.h"
#include "support/IncomingChannelInvites.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "foundation/Version.h"
#include "hub/TovikAccessorFixture.h"
#include "hub/VoiceIntroEntry.h"
#include "kit/device/Device.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/runloop/RunLoop.h"
#include "kit/storage/Keychain.h"
#include "kit/ui/IconBadge.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace tovik {
namespace {

using test::kAccount;
using test::kService;
using test::TovikBadges;

std::optional<std::string> storedDid() { return kit::storage::Keychain::standard().item(kService, kAccount); }

TEST(TovikAccessor, ConcurrentFirstCallsMakeOneHub) {
    std::vector<std::thread> threads;
    std::vector<TovikClient*> hubs(4);
    for (size_t i = 0; i < hubs.size(); ++i)
        threads.emplace_back([&hubs, i] { hubs[i] = Tovik::getClient().get(); });
    for (auto& thread : threads) thread.join();
    for (auto* hub : hubs) EXPECT_EQ(hub, Tovik::getClient().get());
}

TEST(TovikAccessor, AStoredDeviceIdStaysWhateverTheVendorIdentifier) {
    kit::storage::Keychain::standard().setItem(kService, kAccount, "stored-id");
    kit::Device::setIdentifierForVendor("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(Tovik::getDID(), "stored-id");
}

TEST(TovikAccessor, TheVendorIdentifierGivesTheDeviceId) {
    Tovik::getClient();
    kit::storage::Keychain::standard().removeItem(kService, kAccount);
    kit::Device::setBundleIdentifier("com.example.app");
    kit::Device::setIdentifierForVendor("11111111-2222-3333-4444-555555555555");
    const std::string expected = StringHelper::md5hex("com.example.app11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(Tovik::getDID(), expected);
    EXPECT_EQ(storedDid(), expected);
    kit::Device::setIdentifierForVendor("99999999-2222-3333-4444-555555555555");
    EXPECT_EQ(Tovik::getDID(), expected);
}

TEST(TovikAccessor, WithoutAVendorIdentifierANewUuidMakesTheIdAndIsStored) {
    Tovik::getClient();
    for (const std::optional<std::string>& vendor :
         {std::optional<std::string>(), std::optional<std::string>("00000000-0000-0000-0000-000000000000"),
          std::optional<std::string>("")}) {
        kit::storage::Keychain::standard().removeItem(kService, kAccount);
        kit::Device::setIdentifierForVendor(vendor);
        const std::string did = Tovik::getDID();
        EXPECT_TRUE(std::regex_match(did, std::regex("[0-9a-f]{32}"))) << did;
        const auto uuid = TovikConfig::get()->getDeviceId();
        ASSERT_TRUE(uuid);
        EXPECT_EQ(did, StringHelper::md5hex(kit::Device::bundleIdentifier() + *uuid));
        EXPECT_EQ(storedDid(), did);
        EXPECT_EQ(Tovik::getDID(), did);
    }
}

TEST(TovikAccessor, ConcurrentFirstDeviceIdsAreOne) {
    Tovik::getClient();
    kit::storage::Keychain::standard().removeItem(kService, kAccount);
    kit::Device::setIdentifierForVendor(std::nullopt);
    std::vector<std::string> ids(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < ids.size(); ++i) threads.emplace_back([&ids, i] { ids[i] = Tovik::getDID(); });
    for (auto& thread : threads) thread.join();
    for (const auto& id : ids) EXPECT_EQ(id, storedDid());
}

TEST(TovikAccessor, UuidsAreCanonical) {
    const std::string uuid = Tovik::getUUID();
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << uuid;
    EXPECT_NE(Tovik::getUUID(), uuid);
}

TEST(TovikAccessor, ScreenNames) {
    struct Case {
        int screen;
        std::string name, visibleName;
    };
    const Case cases[] = {
        {0, "NONE", "NONE"}, {34, "TALK", "TALK"},          {81, "CREATE_ACCOUNT", "CREATE_ACCOUNT"},
        {82, "None", "unknown"}, {-1, "None", "unknown"}, {10, "BLOCKED_USERS", "BLOCKED_USERS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tovik::getVisibleScreenName(c.screen), c.name) << c.screen;
        Tovik::setVisibleScreen(c.screen);
        EXPECT_EQ(Tovik::getVisibleScreen(), c.screen);
        EXPECT_EQ(Tovik::getVisibleScreenName(), c.visibleName) << c.screen;
    }
}

TEST(TovikAccessor, PlayerCountNeverGoesBelowZero) {
    Tovik::avPlayerDeactivate();
    EXPECT_FALSE(Tovik::isAvPlayerActive());
    Tovik::avPlayerActivate();
    Tovik::avPlayerActivate();
    Tovik::avPlayerDeactivate();
    EXPECT_TRUE(Tovik::isAvPlayerActive());
    Tovik::avPlayerDeactivate();
    Tovik::avPlayerDeactivate();
    EXPECT_FALSE(Tovik::isAvPlayerActive());
    Tovik::avPlayerActivate();
    EXPECT_TRUE(Tovik::isAvPlayerActive());
}

TEST(TovikAccessor, VoiceIntrosAreOnePerChannelIgnoringCase) {
    auto news = std::make_shared<VoiceIntroEntry>("News");
    EXPECT_TRUE(Tovik::addVoiceIntroPlayed(news));
    EXPECT_TRUE(Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>("alpha")));
    EXPECT_FALSE(Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>("NEWS")));
    EXPECT_FALSE(Tovik::addVoiceIntroPlayed(nullptr));
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("news"), news);
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("other"), nullptr);

    news->setPlayed(true);
    news->setVoiceMessage(std::vector<uint8_t>{1, 2});
    EXPECT_TRUE(Tovik::getVoiceIntroPlayed("NEWS")->played());
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("NEWS")->voiceMessage(), (std::vector<uint8_t>{1, 2}));

    EXPECT_FALSE(Tovik::removeVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>("other")));
    EXPECT_TRUE(Tovik::removeVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>("nEwS")));
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("news"), nullptr);
    EXPECT_NE(Tovik::getVoiceIntroPlayed("ALPHA"), nullptr);
}

TEST_F(TovikBadges, TheIconBadgeChangesInTheForegroundOnlyWhenForced) {
    kit::ui::IconBadge::setNumber(0);
    Tovik::setAppBadge();
    EXPECT_EQ(kit::ui::IconBadge::number(), 0);
    Tovik::setAppBadge(true);
    EXPECT_EQ(kit::ui::IconBadge::number(), 3 + 2 + 4);

    kit::ui::IconBadge::setNumber(0);
    client->setBackground(true);
    Tovik::setAppBadge();
    EXPECT_EQ(kit::ui::IconBadge::number(), 9);

    client->setBackground(false);
    Tovik::setAppBadgeChannelAndContactRequests();
    EXPECT_EQ(kit::ui::IconBadge::number(), 5);
}

TEST(TovikAccessor, ChannelInvitationsCountOnlyInTheConsumerEdition) {
    test::holdIncomingChannelInvites(3);
    EXPECT_EQ(Tovik::getChannelInviteCount(), 3);
    Version::setMesh(true);
    EXPECT_EQ(Tovik::getChannelInviteCount(), 0);
}

TEST(TovikAccessor, ConnectingAChannelSetsItsFlagOrTheEnterpriseSets) {
    auto contacts = Tovik::getContactList();
    auto channel = Channel::initWithName(std::string("news"));
    contacts->add(channel);
    Tovik::connectDisconnectChannel("news", false);
    EXPECT_FALSE(channel->isEnabled());
    Tovik::connectDisconnectChannel("news", true);
    EXPECT_TRUE(channel->isEnabled());
    Tovik::connectDisconnectChannel("unknown", true);
}

TEST(TovikAccessor, BusyIsClearedOnlyWhenSignedInAndAsked) {
    const auto& client = Tovik::getClient();
    TovikConfig::get()->setClearBusyOnPttPress(true);
    client->setOnlineStatus(2);
    Tovik::clearBusyState();
    EXPECT_EQ(client->getOnlineStatus(), 2) << "signed out";

    client->setSignedIn(true);
    TovikConfig::get()->setClearBusyOnPttPress(false);
    Tovik::clearBusyState();
    EXPECT_EQ(client->getOnlineStatus(), 2);

    TovikConfig::get()->setClearBusyOnPttPress(true);
    Tovik::clearBusyState();
    EXPECT_EQ(client->getOnlineStatus(), 1);
}

TEST(TovikAccessor, TheForegroundTimeIsNowUntilOneIsSaved) {
    EXPECT_GT(Tovik::getForegroundTime(), 0);
    Tovik::saveAppEnteredForeground(1234.5);
    EXPECT_EQ(Tovik::getForegroundTime(), 1234.5);
}

}  // namespace
}  // namespace tovik
