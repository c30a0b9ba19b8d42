/*
 * Covers the sending side of profiles: the JSON keys a user or channel profile is turned into, the
 * events that end an update, a deletion or a path check, and the rule for voice messages while
 * offline. Most tests call the hub, wait in eventTypes(n) until n events have come in all, and
 * then read the last event or the request the server received. The enterprise setting is shared by
 * the whole process, so a test that turns it on turns it off again.
 */
#include "config/TovikConfig.h"
#include "contacts/ChannelProfile.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "hub/events/ErrorEvent.h"
#include "signin/VoiceAvailability.h"

#include "ProfileHubFixture.h"

#include <algorithm>

namespace tovik {
namespace {

using Keys = std::vector<std::string>;

// Comparing the full sorted key list makes an unexpected extra key fail as well as a missing one.
Keys keysOf(const nlohmann::json& object) {
    Keys keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(ProfileMetadata, EachKindSendsItsOwnKeysAndTheCommonOnes) {
    const Keys common = {"about", "hide_picture", "location", "website"};
    auto user = UserProfile::initWithContactName("ann");
    Keys userKeys = common;
    userKeys.insert(userKeys.end(), {"name", "user"});
    // keysOf() returns sorted keys, so the expected list must be sorted again after the insertion.
    std::sort(userKeys.begin(), userKeys.end());
    EXPECT_EQ(keysOf(TovikClient::profileMetadata(*user)), userKeys);
    EXPECT_EQ(TovikClient::profileMetadata(*user)["name"], "") << "no full name is sent empty";

    auto channel = ChannelProfile::initWithContactName("news");
    Keys channelKeys = common;
    channelKeys.insert(channelKeys.end(), {"admin_interrupt_time", "channel", "explicit", "has_password", "img", "no_rep",
                                           "promote", "require_verified_email", "require_verified_phone", "type",
                                           "user_interrupt_time"});
    std::sort(channelKeys.begin(), channelKeys.end());
    const auto metadata = TovikClient::profileMetadata(*channel);
    EXPECT_EQ(keysOf(metadata), channelKeys) << "no categories, path or languages when there are none";
    EXPECT_EQ(metadata["channel"], "news");
    // A requirement that was not set is still sent, as an empty text.
    EXPECT_EQ(metadata["require_verified_phone"], "");
}

class HubProfileUpdate : public test::ProfileHubFixture {
protected:
    // Needs at least one recorded event, because back() on an empty list is undefined. Tests
    // therefore wait with eventTypes() first.
    int lastError() { return recorder->events.values().back()->errorCode(); }
};

TEST_F(HubProfileUpdate, AnUpdateStoresTheAnswerAndSendsTheStatusAgainFromTheCommandThread) {
    auto profile = UserProfile::initWithContactName("ann");
    profile->setAbout("hello");
    hub->setSignedIn(true);
    hub->updateProfile(profile, std::nullopt, std::nullopt, std::vector<uint8_t>{1, 2, 3}, false, false);
    EXPECT_EQ(eventTypes(1), std::vector<int>{EVENT_PROFILE_UPDATED});
    const auto sent = requests(1)[0];
    EXPECT_EQ(sent.body["profile"]["user"], "ann");
    EXPECT_EQ(sent.body["profile"]["about"], "hello");
    EXPECT_TRUE(sent.signatureValid);
    const auto stored = Tovik::getProfileList()->getUserProfile("ann");
    ASSERT_NE(stored, nullptr);
    // The local profile was given no voice URL, so one here shows that the server's answer was
    // stored.
    EXPECT_FALSE(stored->voiceUrl().empty());
}

TEST_F(HubProfileUpdate, UpdatesThatCannotBeMadeSayWhy) {
    hub->updateProfile(nullptr, std::nullopt, std::nullopt, std::nullopt, false, false);
    ASSERT_EQ(eventTypes(1), std::vector<int>{EVENT_ERROR});
    EXPECT_EQ(lastError(), CLIENT_ERROR_PROFILE_UPDATE_NOT_POSSIBLE);
    // Another user's profile is refused by the server.
    hub->updateProfile(UserProfile::initWithContactName("bob"), std::nullopt, std::nullopt, std::nullopt, false, false);
    // The total includes the error of the null profile above, hence 2.
    ASSERT_EQ(eventTypes(2).size(), 2u);
    EXPECT_EQ(lastError(), CLIENT_ERROR_PROFILE_UPDATE_FAILED);
    // Only the fixed part of the message is compared; what follows the bracket is left open.
    EXPECT_NE(std::dynamic_pointer_cast<const ErrorEvent>(recorder->events.values().back())->errorMessage().find(
                  "Update profile failed ["),
              std::string::npos);
}

TEST_F(HubProfileUpdate, DeletingTheOwnPictureGoesOutAsAUserItem) {
    // With false as second argument the name is not used: the item belongs to the signed-in user
    // and no "ch" header goes out. With true the name becomes that header, as for "news" below.
    hub->deleteProfilePicture("ignored", false);
    EXPECT_EQ(eventTypes(1), std::vector<int>{EVENT_ERROR}) << "the server holds no picture yet";
    EXPECT_EQ(lastError(), CLIENT_ERROR_PROFILE_UPDATE_FAILED);
    const auto sent = requests(1)[0];
    EXPECT_EQ(sent.body["command"], "delete_picture");
    EXPECT_EQ(sent.headers.count("ch"), 0u) << "not a channel item";

    // The server refuses to delete what it does not hold, so the channel is given a voice first.
    server.setProfile({{"channel", "news"}, {"voice", "http://x/v.spx"}});
    hub->deleteProfileVoice("news", true);
    EXPECT_EQ(eventTypes(2).back(), EVENT_PROFILEITEM_REMOVED);
    EXPECT_EQ(requests(2)[1].headers.at("ch"), "news");

    hub->deleteProfilePicture("", true);
    hub->deleteProfileVoice("", true);
    const auto types = eventTypes(4);
    // One refusal, one removal and the two errors for empty names make 4. The size is asserted
    // before the last two events are read by position, picture first and voice second.
    ASSERT_EQ(types.size(), 4u);
    const auto events = recorder->events.values();
    EXPECT_EQ(events[events.size() - 2]->errorCode(), CLIENT_ERROR_PROFILE_PICTURE_DELETE_WITHOUT_NAME);
    EXPECT_EQ(events.back()->errorCode(), CLIENT_ERROR_PROFILE_VOICE_DELETE_WITHOUT_NAME);
}

TEST_F(HubProfileUpdate, APathCheckTellsFreeInvalidOrTaken) {
    server.setProfile({{"channel", "taken"}, {"path", "taken"}});
    struct Case {
        const char* path;
        int event;
    };
    const Case cases[] = {
        {"fresh", EVENT_CHANNEL_PROFILE_SUCCESS},
        {"taken", EVENT_CHANNEL_PROFILE_UNAVAILABLE},
        {"bad path!", EVENT_CHANNEL_PROFILE_INVALID},
    };
    // eventTypes() counts from the start of the test, so the awaited total rises by one with each
    // path.
    size_t count = 0;
    for (const auto& c : cases) {
        hub->checkChannelProfilePath(c.path);
        EXPECT_EQ(eventTypes(++count).back(), c.event) << c.path;
    }
    Version::setMesh(true);
    hub->checkChannelProfilePath("fresh");
    Version::setMesh(false);
    // In the enterprise edition the check leaves no command in the queue.
    EXPECT_EQ(hub->waitingCommandsCount(), 0);
}

// The decision table of offline voice messages.
TEST_F(HubProfileUpdate, VoiceMessagesGoWhileOnlineOrWithinTheOfflineLimit) {
    const auto user = User::initWithName("bob");
    struct Case {
        const char* what;
        bool online;
        bool force;
        int limit;
        bool contact;
        bool history;
        // The first value is true where the message is refused.
        VoiceAvailability expected;
    };
    // A hub that is online and not forced needs nothing else. Otherwise a limit above 0 and a
    // contact are needed, and a history too if the hub itself is offline. Each refused row lacks
    // just one of these: the second has limit 0, the fourth no contact, the fifth no history. The
    // third passes without a history because its hub is online.
    const std::vector<Case> cases = {
        {"online", true, false, 0, false, false, {false, 0}},
        {"forced offline, no limit", true, true, 0, true, true, {true, 0}},
        {"forced offline, online hub", true, true, 3, true, false, {false, 0}},
        {"offline without contact", false, false, 3, false, true, {true, 0}},
        {"offline without history", false, false, 3, true, false, {true, 0}},
        {"offline, room left", false, false, 3, true, true, {false, 0}},
    };
    for (const auto& c : cases) {
        hub->setSignedIn(c.online);
        // The enterprise server's setting is the limit the test can set.
        Version::setMesh(true);
        TovikConfig::get()->setServerSettings({{"offlineUserVoices", c.limit}});
        hub->setHistory(c.history ? std::make_shared<History>() : nullptr);
        EXPECT_EQ(VoiceAvailability::check(*hub, c.contact ? user : nullptr, c.force), c.expected) << c.what;
        Version::setMesh(false);
    }
}

}  // namespace
}  // namespace tovik
