// The requests the screens and the remote control make of the hub, the events the
// screens then get, and the key-pair self-test.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>

namespace tovik {
namespace {

// Keeps whole events, so that a test can check their class and contents after delivery.
class Events : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.push_back(event); }
    std::vector<std::shared_ptr<const Event>> events;
};

// The hub is the one Tovik hands out, not one made per test. What a test changes on it, such as an
// added channel or the push user name, is not undone here.
class HubVisualRequests : public ::testing::Test {
protected:
    void SetUp() override { hub->addListener(listener); }
    // The events the request sent, once the main loop delivered them.
    std::vector<std::shared_ptr<const Event>> eventsOf(const std::function<void(TovikClient&)>& request) {
        // Cleared first, so that the result holds just the events of this request. They arrive
        // only when the main loop runs, which is why it runs before the list is returned.
        listener->events.clear();
        request(*hub);
        kit::RunLoop::main()->runUntilIdle();
        return listener->events;
    }

    // A reference to the pointer Tovik holds, so the fixture does not own the hub.
    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    std::shared_ptr<Events> listener = std::make_shared<Events>();
};

// Each case expects exactly one event, so a request that sent a second one would fail as well.
TEST_F(HubVisualRequests, EachRequestSendsItsVisualKindWithItsObject) {
    const auto news = Channel::initWithName("news");
    hub->getContactList()->add(news);
    const auto bob = User::initWithName("bob");
    struct Case {
        const char* what;
        std::function<void(TovikClient&)> request;
        int visualType;
        // Whether the event's object is what the request was given.
        std::function<bool(const std::any&)> objectIsRight;
    };
    // For requests that carry nothing, the object must be truly empty; a null pointer stored in it
    // would count as a value.
    const auto none = [](const std::any& object) { return !object.has_value(); };
    const std::vector<Case> cases = {
        {"listed channel", [](TovikClient& h) { h.showChannel("news"); }, VisualEvent::VISUAL_SHOW_CHANNEL,
         [&](const std::any& o) { return std::any_cast<std::shared_ptr<Channel>>(o) == news; }},
        {"unlisted channel", [](TovikClient& h) { h.showChannel("loud"); }, VisualEvent::VISUAL_SHOW_CHANNEL,
         [](const std::any& o) { return std::any_cast<std::shared_ptr<Channel>>(o) == nullptr; }},
        {"user", [&](TovikClient& h) { h.showUser(bob); }, VisualEvent::VISUAL_SHOW_USER,
         [&](const std::any& o) { return std::any_cast<std::shared_ptr<User>>(o) == bob; }},
        {"report", [](TovikClient& h) { h.showReport("r-7"); }, VisualEvent::VISUAL_SHOW_REPORT,
         [](const std::any& o) { return std::any_cast<std::string>(o) == "r-7"; }},
        {"address-book matches", [](TovikClient& h) { h.newAddressBookContacts(3); },
         VisualEvent::VISUAL_ADDRESS_BOOK_MATCHES, [](const std::any& o) { return std::any_cast<int>(o) == 3; }},
        {"profile reminder", [](TovikClient& h) { h.remindToUpdateProfile(); }, VisualEvent::VISUAL_PROFILE_REMINDER,
         none},
        {"next", [](TovikClient& h) { h.remoteControlNext(); }, VisualEvent::VISUAL_NEXT_ITEM, none},
        {"previous", [](TovikClient& h) { h.remoteControlPrevious(); }, VisualEvent::VISUAL_PREVIOUS_ITEM, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sent = eventsOf(c.request);
        ASSERT_EQ(sent.size(), 1u);
        const auto visual = std::dynamic_pointer_cast<const VisualEvent>(sent[0]);
        ASSERT_NE(visual, nullptr);
        EXPECT_EQ(visual->visualType(), c.visualType);
        EXPECT_TRUE(c.objectIsRight(visual->object()));
    }
}

// The four arguments end up in different places: the kind 4 as the event's object, the contact's
// name in stringData(), the text in extraData() and the contact itself in contact().
TEST_F(HubVisualRequests, AContactNotificationCarriesKindNameTextAndContact) {
    const auto bob = User::initWithName("bob");
    const auto sent = eventsOf([&](TovikClient& h) { h.statusBarNotificationEvent(4, bob, "a picture"); });
    ASSERT_EQ(sent.size(), 1u);
    const auto visual = std::dynamic_pointer_cast<const VisualEvent>(sent[0]);
    ASSERT_NE(visual, nullptr);
    EXPECT_EQ(visual->visualType(), VisualEvent::VISUAL_CONTACT_NOTIFICATION);
    EXPECT_EQ(std::any_cast<int>(visual->object()), 4);
    EXPECT_EQ(visual->stringData(), "bob");
    EXPECT_EQ(visual->extraData(), "a picture");
    EXPECT_EQ(visual->contact(), bob);

    // A null contact is allowed. The event is still sent, with an empty name.
    const auto anonymous = eventsOf([](TovikClient& h) { h.statusBarNotificationEvent(1, nullptr, "text"); });
    ASSERT_EQ(anonymous.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<const VisualEvent>(anonymous[0])->stringData(), "");
}

// This request sends a ToastEvent and not a VisualEvent, so a listener that handles visual events
// alone would miss it.
TEST_F(HubVisualRequests, NoPhotoAccessIsThePermissionToast) {
    const auto sent = eventsOf([](TovikClient& h) { h.noPhotoAccess(); });
    ASSERT_EQ(sent.size(), 1u);
    const auto toast = std::dynamic_pointer_cast<const ToastEvent>(sent[0]);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->toastType(), ToastEvent::TT_PHOTOS_PERMISSION);
}

TEST_F(HubVisualRequests, ThePushUserNameIsKept) {
    // Needs a hub that has not been given a name yet. As the hub is shared, a test that sets one
    // earlier in the same process would break this check.
    EXPECT_EQ(hub->pushNotificationUsername(), "");
    hub->setPushNotificationUsername("ann");
    EXPECT_EQ(hub->pushNotificationUsername(), "ann");
}

TEST(HubKeySelfTest, TheHubsOwnPairPasses) {
    // Set before the self-test runs, so that the size is already in force when it needs a key
    // pair. The setting is static and is not put back afterwards.
    Constants::setRsaSize(1024);
    // Must exist before the call, or the line logged by the self-test would not be captured. The
    // test asks for both the result and that line.
    kit::log::Capture capture;
    EXPECT_TRUE(TovikClient::debugShowKeys());
    EXPECT_TRUE(capture.contains("key pair self-test passed"));
}

}  // namespace
}  // namespace tovik
