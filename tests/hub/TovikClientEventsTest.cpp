#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/events/SessionEvents.h"
#include "kit/crash/CrashReporter.h"
#include "kit/runloop/RunLoop.h"
#include "media/GeoLocationUpdateListener.h"
#include "media/LocationHelper.h"
#include "media/Pixstash.h"

namespace tovik {
namespace {

using kit::crash::CrashReporter;
using Usage = CrashReporter::UsageEvent;

class Recording : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { types.push_back(event->type()); }
    std::vector<int> types;
};

class TovikClientEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Version::setMesh(true);
        enableGeoTracking(true);
        client->setSignedIn(true);  // tracking starts only online
    }
    static void enableGeoTracking(bool enabled) {
        TovikConfig::get()->setServerSettings({{"geotracking", enabled}, {"geotrackingReportInterval", 30}});
    }
    const std::shared_ptr<TovikClient>& client = Tovik::getClient();
    const GeoLocationUpdateListener& geo = *client->getGeoLocationUpdateListener();
};

TEST_F(TovikClientEventsTest, HubReactsOnTheSendersThreadBeforeAnyListener) {
    auto listener = std::make_shared<Recording>();
    client->addListener(listener);
    client->addListener(listener);
    EXPECT_TRUE(client->hasListener(listener));
    client->sendEvent(SignInCompletedEvent::initWithReconnecting(false));
    EXPECT_TRUE(geo.isTracking());  // already, within the send
    EXPECT_TRUE(listener->types.empty());
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->types, std::vector<int>{EVENT_SIGN_IN_COMPLETED});

    client->removeListener(listener);
    EXPECT_FALSE(client->hasListener(listener));
    client->sendEvent(nullptr);
    client->sendEvent(Event::initWithType(EVENT_KICKED));
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(listener->types, std::vector<int>{EVENT_SIGN_IN_COMPLETED});
    EXPECT_FALSE(geo.isTracking());
}

// Each step's event, then the geo-tracking state it leaves.
TEST_F(TovikClientEventsTest, GeoTrackingFollowsTheSession) {
    struct Step {
        const char* what;
        std::shared_ptr<const Event> event;
        bool tracking;
        bool suspended;
    } steps[] = {
        {"signed in", SignInCompletedEvent::initWithReconnecting(false), true, false},
        {"soft sign-out", SignOutCompletedEvent::initWithSoft(true, true), true, true},
        {"settings", Event::initWithType(EVENT_SAVE_SETTINGS), true, false},
        {"hard sign-out", SignOutCompletedEvent::initWithSoft(false, false), false, false},
        {"soft sign-out while off", SignOutCompletedEvent::initWithSoft(true, false), false, false},
        {"signed in again", SignInCompletedEvent::initWithReconnecting(true), true, false},
        {"plain sign-out event", Event::initWithType(EVENT_SIGN_OUT_COMPLETED), false, false},
        {"settings", Event::initWithType(EVENT_SAVE_SETTINGS), true, false},
        {"kicked", Event::initWithType(EVENT_KICKED), false, false},
        {"settings", Event::initWithType(EVENT_SAVE_SETTINGS), true, false},
        {"no reaction", Event::initWithType(EVENT_CONTACT_ADDED), true, false},
    };
    for (const auto& step : steps) {
        client->processEvent(*step.event);
        EXPECT_EQ(geo.isTracking(), step.tracking) << step.what;
        EXPECT_EQ(geo.isSuspended(), step.suspended) << step.what;
    }
    EXPECT_EQ(LocationHelper::get()->reportInterval(), 30);

    enableGeoTracking(false);  // the settings now switch it off
    client->processEvent(*Event::initWithType(EVENT_SAVE_SETTINGS));
    EXPECT_FALSE(geo.isTracking());
    client->processEvent(*SignInCompletedEvent::initWithReconnecting(false));
    EXPECT_FALSE(geo.isTracking());
}

TEST_F(TovikClientEventsTest, LoginsAndSignUpsAreUsageEvents) {
    for (int type : {EVENT_SIGN_IN_FAILED, EVENT_SIGN_IN_COMPLETED, EVENT_ACCOUNT_CREATED, EVENT_SIGN_OUT_COMPLETED,
                     EVENT_ERROR})
        client->sendEvent(Event::initWithType(type));
    EXPECT_EQ(CrashReporter::usageEvents(), (std::vector<Usage>{
                                                {Usage::Kind::Login, "Tovik", false, {}},
                                                {Usage::Kind::Login, "Tovik", true, {}},
                                                {Usage::Kind::SignUp, "Tovik", true, {}},
                                            }));
}

TEST_F(TovikClientEventsTest, ProfileListUpdateRenewsPicturesOfTheUsersConversations) {
    Version::setMesh(false);
    auto conversation = Conversation::initWithId("c##1", "", Conversation::Names{"ann", "bob"}, 2, "ann", 5);
    conversation->generateConversationImage(nlohmann::json::array({"ann", "bob"}));
    conversation->setStatus(ContactStatusOnline);
    client->getContactList()->addConversation(conversation, 1);
    auto pictureMade = [] { return Pixstash::sharedImageCache()->imageFromKey(std::string("c##1")) != nullptr; };

    using Profiles = std::vector<std::shared_ptr<Profile>>;
    struct Case {
        const char* what;
        std::any payload;
        bool renewed;
    } cases[] = {
        {"no payload", std::any(), false},
        {"not an array", std::string("ann"), false},
        {"a channel's profile", Profiles{ChannelProfile::initWithContactName("ann")}, false},
        {"another user", Profiles{UserProfile::initWithContactName("cy")}, false},
        {"a member", Profiles{nullptr, UserProfile::initWithContactName("ANN")}, true},
    };
    for (const auto& c : cases) {
        Pixstash::sharedImageCache()->removeImageForKey(std::string("c##1"));
        client->processEvent(*Event::initWithType(EVENT_PROFILELIST_UPATED, c.payload));
        EXPECT_EQ(pictureMade(), c.renewed) << c.what;
    }
}

TEST_F(TovikClientEventsTest, LastErrorEventStartsAsNoError) {
    ASSERT_NE(client->lastErrorEvent(), nullptr);
    EXPECT_EQ(client->lastErrorEvent()->type(), EVENT_ERROR);
    EXPECT_EQ(client->lastErrorCode(), CLIENT_ERROR_NONE);
    client->updateLastError(CLIENT_ERROR_NO_INTERNET);
    EXPECT_EQ(client->lastErrorCode(), CLIENT_ERROR_NO_INTERNET);
    client->setLastErrorEvent(nullptr);
    EXPECT_EQ(client->lastErrorCode(), CLIENT_ERROR_NONE);
}

}  // namespace
}  // namespace tovik
