// The channel owner's moderator tools on the test network: a block or mute chosen
// on the talk screen reaches the channel's location with its release time, and the
// location tells the muted listener; a moderator is offered no kick; a text
// alert to all the channel's users reaches it. And the listener's side: the
// channel's word that the listener is muted, pushed or sent by the location on the
// owner's mute, releases the held talk button and marks the channel muted.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NavigationController.h"
#include "ptt/PTTController.h"
#include "support/Eventually.h"
#include "testnet/ChannelLocation.h"
#include "testnet/StatusPushes.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/TalkViewController.h"

#include <mutex>

namespace tovik {
namespace {

// Runs the talk screen signed in on a test network and checks moderation from both ends. The setup
// made here turns the network on while the harness is constructed, so it exists before either
// SetUp signs in. In the first fixture olga, the owner, taps rows in the tools panel and the tests
// read the requests that arrived at the channel's location. In the second, ben holds the talk
// button while a mute notice comes down his pipe. In both, the channel contact holds the public
// half of the key pair that the location or the notice uses. The waits keep the UI running while
// they poll.
test::UiHarness::Setup withNetwork() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

class TalkScreenModerationNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The location must be started before its address is handed out, both through the
        // supernode's answers and in the contact's own address list below.
        location = std::make_shared<testnet::ChannelLocation>("news", keys);
        ASSERT_TRUE(location->start());
        ui.network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("olga", "secret"));
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        // The owner is the name just signed in with. Together with the ownership flag and the
        // moderated option this gives the moderator tools that the end of SetUp insists on.
        news->setOwner("olga");
        news->setIsMine(true);
        news->setChannelOptions(ChannelOptionKurat);
        // Has to come from the same pair that the location was made with.
        news->setPublicKey(keys->getKeyPublic());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(location->location(10)));
        news->setLocations(locations);
        // Amy is made a moderator twice, in the channel's own list and by her role among the
        // online users, so both sources agree when the panel decides about a kick.
        news->addModerator("amy");
        const std::vector<std::shared_ptr<ChannelUser>> online{ChannelUser::initWithName("ben"),
                                                               ChannelUser::initWithName("cal"),
                                                               ChannelUser::initWithName("amy", ChannelRoleModerator)};
        news->setOnlineUserList(&online);
        news->setConnectedListValid(true);
        ASSERT_TRUE(Tovik::getClient()->getContactList()->add(news));
        // Profiles known beforehand: the panel asks for none, and no late answer
        // rebuilds its rows (closing a duration chooser) under the test's taps.
        for (const auto& user : online)
            Tovik::getProfileList()->addProfile(UserProfile::initWithContactName(user->name()), false);
        opener = std::make_shared<ContactsViewController>();
        stack = SafeNavigationController::initWithRootViewController(opener);
        ui.setRootViewController(stack);
        ui.pump();
        opener->talkToContact(news, false);
        ui.advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
        ASSERT_NE(talk, nullptr);
        ASSERT_EQ(talk->toolMenu(), ToolMenuModeratorTools);
    }
    // The location has a thread of its own, so it is stopped while the harness and its network
    // still stand.
    void TearDown() override { location->stop(); }

    // The user spoke last; the owner opens the tools panel by its button and taps
    // the row of the action on the speaker, or opens the row's duration chooser and
    // taps the duration.
    void openTools(const std::string& speaker) {
        news->setLastAuthor(speaker, std::nullopt, std::nullopt, 0, nullptr);
        // The button toggles the panel: a test that opens the tools twice without choosing a row
        // has to tap it once in between to close it.
        ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2")) << ui.tree();
        settle();
        ASSERT_TRUE(talk->layout()->viewModeratorTools->visible());
    }
    void choose(const std::string& speaker, const char* rowKey, const char* durationKey = nullptr) {
        openTools(speaker);
        if (durationKey) {
            // Picks the chooser by the row's key. Whatever is not the mute row counts as a block,
            // so a duration may be given just for these two.
            const bool mute = std::string(rowKey) == "label_mute_last_user";
            ASSERT_TRUE(ui.tap(ui.findByLabel(SystemHelper::localize(mute ? "menu_mute_duration"
                                                                           : "menu_block_duration"))))
                << ui.tree();
            settle();
            ASSERT_TRUE(ui.tap(ui.findByLabel(SystemHelper::localize(durationKey)))) << ui.tree();
        } else {
            // Without a duration the row itself is tapped. Its text holds the speaker's name, so a
            // panel still set to another speaker would not be found.
            ASSERT_TRUE(ui.tap(ui.findByText(SystemHelper::localize(rowKey, "%username%", speaker)))) << ui.tree();
        }
        settle();
        EXPECT_FALSE(talk->layout()->viewModeratorTools->visible()) << "a chosen row closes the panel";
    }
    void settle() {
        // Half a second in five steps, so that what one step sets off can go on in the next.
        for (int step = 0; step < 5; ++step) ui.advance(0.1);
    }
    // The moderation requests the location has had, once there are that many.
    std::vector<nlohmann::json> moderation(size_t count) {
        std::vector<nlohmann::json> found;
        // The result of the wait is not checked here: when time runs out, the shorter list is
        // returned and the caller's check of its size fails.
        test::eventually([&] {
            ui.pump();
            // Each poll reads the location's whole history again. Without the clearing, one
            // request would count as two on the second poll.
            found.clear();
            for (const auto& request : location->requests()) {
                if (request.body && testnet::ChannelLocation::isModerationWord(request.body->value("command", ""))) {
                    found.push_back(*request.body);
                }
            }
            return found.size() >= count;
        });
        return found;
    }

    // Declared first and so destroyed last: the screens and the location held below are released
    // before the harness goes.
    test::UiHarness ui{withNetwork()};
    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
    std::shared_ptr<Channel> news;
    std::shared_ptr<ContactsViewController> opener;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<TalkViewController> talk;
};

TEST_F(TalkScreenModerationNetworkTest, BlocksAndMutesReachTheChannelWithTheirReleaseTime) {
    // A muted speaker is offered the unmute row: each mute has a speaker of its own.
    struct Case {
        const char* command;
        const char* row;
        const char* duration;
        double seconds;
        const char* speaker;
    };
    const Case cases[] = {
        {"channel_block", "label_block_last_user", nullptr, -1, "ben"},
        {"channel_block", "label_block_last_user", "voice_over_duration_1_hour", 3600, "ben"},
        {"channel_mute", "label_mute_last_user", nullptr, -1, "ben"},
        {"channel_mute", "label_mute_last_user", "voice_over_duration_1_hour", 3600, "cal"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.seconds));
        // Taken before the taps. Opening the panel and the chooser settles for half a second each,
        // so the release time is counted from about one second later, within the tolerance of 2
        // below.
        const double chosenAt = kit::Clock::now();
        choose(c.speaker, c.row, c.duration);
        // The location keeps the requests of earlier cases: the third case, i = 2, waits for three
        // and looks at the last. The exact size also rules out a request sent twice.
        const auto sent = moderation(i + 1);
        ASSERT_EQ(sent.size(), i + 1) << "the request reached the channel";
        const auto* body = &sent.back();
        EXPECT_EQ(body->value("command", ""), c.command);
        EXPECT_EQ(body->value("username", ""), c.speaker);
        if (c.seconds == -1) {
            EXPECT_FALSE(body->contains("release")) << "no release time: for ever";
        } else {
            EXPECT_NEAR(body->value("release", 0.0), chosenAt + 3600, 2);
            // The duration is a length in seconds, while the release is a point in time: the
            // moment of the choice plus that length.
            EXPECT_EQ(body->value("duration", 0.0), 3600);
        }
    }
    ui.saveScreen("talk-moderated-channel");
}

TEST_F(TalkScreenModerationNetworkTest, AMuteForAnHourFromThePanelIsToldToTheListener) {
    // Shared with the sink, which the location's thread may call until it stops.
    struct Told {
        std::mutex mutex;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> notices;
    };
    const auto told = std::make_shared<Told>();
    location->tellUsersThrough([told](const std::string& username, std::vector<uint8_t> packet) {
        std::lock_guard lock(told->mutex);
        // The sink runs on another thread than the checks, so the list is touched under the lock
        // on both sides.
        told->notices.push_back({username, std::move(packet)});
        return true;
    });
    choose("ben", "label_mute_last_user", "voice_over_duration_1_hour");
    ASSERT_EQ(moderation(1).size(), 1u);
    std::lock_guard lock(told->mutex);
    ASSERT_EQ(told->notices.size(), 1u);
    EXPECT_EQ(told->notices[0].first, "ben");
    const auto body = testnet::ContactPeer::openBody(told->notices[0].second, nullptr);
    ASSERT_TRUE(body);
    // Compares the whole body, so a missing or an additional field fails as well as a wrong name.
    EXPECT_EQ(nlohmann::json::parse(*body),
              testnet::StatusPushes::blockUpdate({{"muted", "ben"}, {"on_behalf", "olga"}, {"duration", 3600}}))
        << "the notice names the owner who muted";
}

TEST_F(TalkScreenModerationNetworkTest, AModeratorIsOfferedNoKickAndAListenerIs) {
    openTools("amy");
    // The row's text is made with her name, so finding none means that no kick is offered for amy.
    EXPECT_EQ(ui.findByText(SystemHelper::localize("label_bounce_last_user", "%username%", "amy")), nullptr);
    // Closes the panel, because choose opens it again with the same button for the next speaker.
    ASSERT_TRUE(ui.tapIdentifier("label_moderator_tools2"));
    settle();
    choose("ben", "label_bounce_last_user");
    // A single request in the history shows that nothing was sent for amy on the way.
    const auto sent = moderation(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("command", ""), "channel_kick");
    EXPECT_EQ(sent[0].value("username", ""), "ben") << "only the listener was kicked";
}

TEST_F(TalkScreenModerationNetworkTest, AChannelAlertToAllItsUsersReachesTheChannel) {
    ASSERT_FALSE(talk->layout()->buttonAlert->hidden) << "the owner may alert the channel";
    ASSERT_TRUE(ui.tap(talk->layout()->buttonAlert));
    ui.advance(0.5);
    // The composer is presented over the stack in a navigation controller of its own, so it is
    // looked for there and not on top of the stack.
    const auto nav = std::dynamic_pointer_cast<kit::ui::NavigationController>(stack->presentedViewController());
    ASSERT_NE(nav, nullptr);
    const auto composer = std::dynamic_pointer_cast<AlertMessageViewController>(nav->topViewController());
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("ch_alert_recipients")));
    ui.advance(1);
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("ch_alert_recipient_all")));
    ui.advance(1);
    // The tap puts the focus in the text field; the typing goes to whatever has it.
    ASSERT_TRUE(ui.tap(composer->layout().textMessage));
    ASSERT_TRUE(ui.type("meeting at noon"));
    composer->onButtonAlert();
    ui.advance(0.5);
    // Sending closes the composer by itself.
    EXPECT_EQ(stack->presentedViewController(), nullptr);
    std::optional<nlohmann::json> sent;
    EXPECT_TRUE(test::eventually([&] {
        ui.pump();
        for (const auto& request : location->requests()) {
            if (request.body && request.body->value("command", "") == "channel_alert") sent = *request.body;
        }
        return sent.has_value();
    })) << "the alert reached the channel";
    // The wait above merely records a failure and goes on, so this stops the test before an empty
    // value is read.
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("message", ""), "meeting at noon");
    EXPECT_EQ(sent->value("level", 0), AlertMessageViewController::kLevelAll);
}

// ben, signed in on the network, listens on news (olga's moderated channel) on its
// talk screen.
class TalkScreenMutedListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TovikConfig::get()->setTcpOnlyWiFi(false);
        TovikConfig::get()->setTcpOnlyMobile(false);
        ASSERT_TRUE(ui.signIn("ben", "secret"));
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        news->setOwner("olga");
        news->setChannelOptions(ChannelOptionKurat);
        // The channel is moderated, so ben is made trusted. It is then the mute that stops him and
        // not a lack of trust.
        news->addTrusted("ben");
        news->setPublicKey(keys->getKeyPublic());
        ASSERT_TRUE(Tovik::getClient()->getContactList()->add(news));
        opener = std::make_shared<ContactsViewController>();
        stack = SafeNavigationController::initWithRootViewController(opener);
        ui.setRootViewController(stack);
        ui.pump();
        opener->talkToContact(news, false);
        ui.advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
        ASSERT_NE(talk, nullptr);
    }
    bool until(const std::function<bool()>& done) {
        return test::eventually([&] {
            // Moves the UI's time on before each look, so that what has arrived can take effect
            // and be seen by the condition.
            ui.advance(0.05);
            return done();
        });
    }

    test::UiHarness ui{withNetwork()};
    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<Channel> news;
    std::shared_ptr<ContactsViewController> opener;
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<TalkViewController> talk;
};

TEST_F(TalkScreenMutedListenerTest, AMuteForAnHourReleasesTheHeldButtonAndMarksTheChannelMuted) {
    auto& controller = PTTController::instance();
    // The press lasts until the release further down; the mute has to arrive while the button is
    // held.
    ASSERT_TRUE(ui.press(talk->layout()->buttonPressToTalk));
    ASSERT_TRUE(until([&] { return controller.inputPttDown(); })) << "ben talks";
    auto& supernode = ui.network()->supernode();
    // The notice travels down ben's own connection, so that has to stand before anything is sent
    // to it.
    ASSERT_TRUE(until([&] { return supernode.hasPipeOf("ben"); }));
    // The same body that the location sends after the owner's mute in the test above. Here it is
    // pushed directly, with no location involved.
    const auto mute = testnet::StatusPushes::blockUpdate({{"muted", "ben"}, {"on_behalf", "olga"}, {"duration", 3600}});
    ASSERT_TRUE(supernode.sendToPipeOf("ben", testnet::StatusPushes::packet(keys.get(), "news", mute)));
    EXPECT_TRUE(until([&] { return news->amIMuted(); })) << "the channel is marked muted";
    // The finger is still on the button here, so it is the mute that ended both the input and the
    // actual talking.
    EXPECT_TRUE(until([&] { return !controller.inputPttDown() && !controller.actualPttDown(); }))
        << "the held button no longer talks";
    // Let go after the checks. The controller is one instance shared by the tests, so it should
    // not be left with a pressed button.
    ui.release();
    ui.pump();

    talk->cameraPressed();
    ui.advance(kFastSeconds);
    // Stops the test before the missing alert would be dereferenced.
    ASSERT_NE(talk->currentAlertView(), nullptr);
    EXPECT_EQ(talk->currentAlertView()->message, SystemHelper::localize("cant_send_messages_when_muted"));
    ui.saveScreen("talk-muted-listener");
}

// The owner's mute for an hour, as the owner's tools send it, goes to the channel's
// location; the location tells ben through his pipe, in the channel's name.
TEST_F(TalkScreenMutedListenerTest, TheOwnersMuteThroughTheChannelReleasesTheHeldButton) {
    auto& supernode = ui.network()->supernode();
    // Uses the key pair whose public half the contact holds, so that the notices come in the
    // channel's name.
    testnet::ChannelLocation location("news", keys);
    ASSERT_TRUE(location.start());
    // Hands the location's notices to ben's pipe and passes on whether that worked. The supernode
    // belongs to the harness, which outlives this location.
    location.tellUsersThrough([&supernode](const std::string& username, std::vector<uint8_t> packet) {
        return supernode.sendToPipeOf(username, std::move(packet));
    });
    // Olga is a bare peer without a screen; the harness is signed in as ben.
    testnet::ContactPeer owner("olga");
    ASSERT_TRUE(owner.start());
    auto& controller = PTTController::instance();
    ASSERT_TRUE(ui.press(talk->layout()->buttonPressToTalk));
    ASSERT_TRUE(until([&] { return controller.inputPttDown(); })) << "ben talks";
    ASSERT_TRUE(until([&] { return supernode.hasPipeOf("ben"); }));

    // The command carries the same two times that the owner's panel sends: the absolute release
    // and the length of 3600 seconds.
    owner.sendCommand("127.0.0.1", location.port(),
                      {{"command", "channel_mute"},
                       {"username", "ben"},
                       {"release", kit::Clock::now() + 3600},
                       {"duration", 3600}},
                      "cid-mute");
    // Separates the two halves of the way: a failure here means that the request did not arrive,
    // one below that the notice did not reach ben or had no effect.
    ASSERT_TRUE(location.waitForRequests(1));
    EXPECT_TRUE(until([&] { return news->amIMuted(); })) << "the channel is marked muted";
    EXPECT_TRUE(until([&] { return !controller.inputPttDown() && !controller.actualPttDown(); }))
        << "the held button no longer talks";
    // Both peers are stopped only after the held button has been let go and the UI has worked that
    // off.
    ui.release();
    ui.pump();
    owner.stop();
    location.stop();
}

}  // namespace
}  // namespace tovik
