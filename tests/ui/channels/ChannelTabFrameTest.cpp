/*
 * Checks what surrounds the channel list: the right button, the add button, the status banner and
 * the tab's reactions to events. Most tests force a state on the client with setters and then call
 * the screen's update method or send an event, since the reaction to that call is what they
 * examine. Banner slides and screen transitions run on the harness clock and finish only as the
 * test advances it. State forced on the client or the configuration is put back at the end of a
 * test.
 */
#include "ui/channels/ChannelTabFixture.h"

#include "hub/events/ErrorEvent.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "ui/common/StatusHeaderView.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {
namespace {

// The channels tab's banner, right button and event reactions.
class ChannelTabFrame : public ChannelListFixture {
protected:
    void send(std::shared_ptr<const Event> event) {
        Tovik::getClient()->sendEvent(std::move(event));
        ui.pump();
    }
    // Gives an empty string when the bar has no right button, so a title check fails cleanly
    // instead of reading through null.
    std::string rightTitle() {
        const auto item = screen->navigationItem()->rightBarButtonItem();
        return item ? item->title : std::string();
    }
};

TEST_F(ChannelTabFrame, TheRightButtonFollowsTheSignInState) {
    struct Case {
        const char* what;
        bool signingIn;
        int lastError;
        const char* title;
    };
    // The last error outranks the sign-in progress: a kick offers signing in and the other errors
    // offer a retry, even while signing in. Only without an error does signing in offer to cancel.
    const Case cases[] = {
        {"no error", false, CLIENT_ERROR_NONE, "login_sign_in"},
        {"kicked", false, CLIENT_ERROR_KICKED, "login_sign_in"},
        {"bad password", false, CLIENT_ERROR_INVALID_PASSWORD, "button_retry"},
        {"cannot connect", false, CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE, "button_retry"},
        {"signing in", true, CLIENT_ERROR_NONE, "button_cancel"},
        {"signing in after a kick", true, CLIENT_ERROR_KICKED, "login_sign_in"},
        {"signing in after an error", true, CLIENT_ERROR_BANNED, "button_retry"},
    };
    signIn();
    show();
    const auto& hub = Tovik::getClient();
    EXPECT_EQ(rightTitle(), text("button_edit"));
    EXPECT_FALSE(screen->buttonFindCreate()->hidden);
    hub->setSignedIn(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hub->setSigningIn(c.signingIn);
        // A case without an error passes null, which also clears the error left by the case before
        // it.
        hub->setLastErrorEvent(c.lastError == CLIENT_ERROR_NONE ? nullptr : ErrorEvent::initWithError(c.lastError));
        screen->setNavigationButtons();
        EXPECT_EQ(rightTitle(), text(c.title));
        EXPECT_TRUE(screen->buttonFindCreate()->hidden);
    }
    // Progress and error are cleared before signing in again, so the configuration alone decides
    // the checks that follow.
    hub->setSigningIn(false);
    hub->setLastErrorEvent(nullptr);
    hub->setSignedIn(true);
    // With adding and deleting turned off, even a signed-in user gets neither the edit nor the add
    // button.
    TovikConfig::get()->setAllowAddDeleteChannels(false);
    screen->setNavigationButtons();
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(screen->buttonFindCreate()->hidden);
    // The configuration object is shared, so the setting is put back.
    TovikConfig::get()->setAllowAddDeleteChannels(true);
}

TEST_F(ChannelTabFrame, TwoStatusChangesSlideOneAfterTheOther) {
    signIn();
    show();
    const auto& hub = Tovik::getClient();
    auto& banner = *screen->statusHeader();
    EXPECT_TRUE(banner.hidden);
    hub->setSignedIn(false);
    screen->showStatusHeader();
    EXPECT_FALSE(banner.hidden);
    EXPECT_TRUE(screen->statusHeaderBusy());
    hub->setSignedIn(true);
    // Asked for while the banner is still sliding in, so this change has to wait its turn.
    screen->showStatusHeader();
    // The slide out waits for the slide in.
    ui.advance(0.2);
    EXPECT_FALSE(banner.hidden);
    EXPECT_EQ(banner.frame().y(), 0);
    // The slide in ran to its end although the user is signed in again: the banner sits at 0 and
    // the table starts below it.
    EXPECT_EQ(screen->myTableView()->frame().y(), StatusHeaderSlide::kHeight);
    // Counts from the 0.2 seconds already spent and gives up at about 2, so a banner that never
    // leaves fails the next check and does not hang the test.
    for (double waited = 0.2; waited < 2.0 && !banner.hidden; waited += 0.1) ui.advance(0.1);
    EXPECT_TRUE(banner.hidden);
    EXPECT_FALSE(screen->statusHeaderBusy());
    EXPECT_EQ(screen->myTableView()->frame().y(), 0);
}

TEST_F(ChannelTabFrame, TheBannerShowsWhileCountingDown) {
    signIn();
    show();
    Tovik::getClient()->setSignedIn(false);
    Tovik::getClient()->setLastErrorEvent(ErrorEvent::initWithError(CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE));
    screen->showStatusHeader();
    screen->setNavigationButtons();
    // The banner is given exactly its slide-in time, so it is in place when the countdown starts.
    ui.advance(StatusHeaderSlide::kInSeconds);
    screen->statusHeader()->reconnectCountdown(12);
    ui.pump();
    ui.saveScreen("channels_tab_countdown");
    EXPECT_FALSE(screen->statusHeader()->hidden);
    EXPECT_EQ(rightTitle(), text("button_retry"));
    EXPECT_TRUE(screen->buttonFindCreate()->hidden);
    Tovik::getClient()->setLastErrorEvent(nullptr);
    Tovik::getClient()->setSignedIn(true);
}

TEST_F(ChannelTabFrame, AnotherAccountSigningInScrollsToTheTop) {
    signIn();
    // Twenty rows, channel10 to channel29, give the table enough height to be scrolled by 200.
    for (int i = 0; i < 20; ++i) addChannel("channel" + std::to_string(10 + i));
    show();
    screen->myTableView()->setContentOffset({0, 200});
    send(Event::initWithType(EVENT_SIGN_IN_COMPLETED));
    EXPECT_EQ(screen->myTableView()->contentOffset().y, 200) << "the same account";
    EXPECT_EQ(screen->currentUser(), "ann");
    // Only the name changes on the client, without a second sign-in. The tab notices when the next
    // event makes it compare with the user it remembers.
    Tovik::getClient()->setUsername("bob");
    send(Event::initWithType(EVENT_SIGN_IN_COMPLETED));
    EXPECT_EQ(screen->myTableView()->contentOffset().y, 0);
    EXPECT_EQ(screen->currentUser(), "bob");
    Tovik::getClient()->setUsername("ann");
}

TEST_F(ChannelTabFrame, CannotConnectWithAProfilePushedReturnsToTheRoot) {
    signIn();
    auto channel = addChannel("news");
    show();
    // Pushed without animation, so the profile is on top before the error arrives.
    navigation->pushViewController(ChannelProfileViewController::initWithChannel(channel, 1), false);
    ui.pump();
    // Out of view the tab hears no events: the reaction is driven directly.
    screen->onEvent(ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_LOGIN_SERVER_UNREACHABLE, "gone"));
    // Leaves time for the transition back to the root.
    ui.advance(0.5);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(ChannelTabFrame, OnlyEventsAboutThePendingChannelEndItsAction) {
    struct Case {
        const char* what;
        std::shared_ptr<const Event> event;
        bool ends;
    };
    signIn();
    auto channel = addChannel("news");
    show();
    // A toast must both name the pending channel and be of a kind that ends the attempt: "full"
    // for another channel does not count, nor does "busy" for this one. The password error carries
    // no channel name and still ends the action.
    const Case cases[] = {
        {"full, another channel", ToastEvent::initWithType(ToastEvent::TT_CHANNEL_FULL, "other", ""), false},
        {"busy, this channel", ToastEvent::initWithType(ToastEvent::TT_CHANNEL_BUSY, "news", ""), false},
        {"blocked", ToastEvent::initWithType(ToastEvent::TT_BLOCKED_IN_CHANNEL, "news", ""), true},
        {"full", ToastEvent::initWithType(ToastEvent::TT_CHANNEL_FULL, "news", ""), true},
        {"own text", ToastEvent::initWithType(ToastEvent::TT_TEXT_16, "news", "no"), true},
        {"bad password", ErrorEvent::initWithErrorAndErrorMessage(CLIENT_ERROR_INVALID_PASSWORD, ""), true},
        {"phone", ObjectEvent::initWithType(EVENT_VERIFIED_PHONE_REQUIRED, std::any(std::string("news"))), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for each case, since the one before may have ended it.
        screen->setChannelAction(ChannelItem::initWithChannel(channel, true));
        send(c.event);
        EXPECT_EQ(screen->channelAction() == nullptr, c.ends);
    }
}

TEST_F(ChannelTabFrame, AProfileUpdateRebuildsOnlyForChannelProfiles) {
    signIn();
    addChannel("alpha");
    show();
    // Added behind the tab's back: no event follows, so beta stays off the screen until something
    // causes a rebuild.
    addChannel("beta");
    // Same name as the new channel but a user's profile, so only the kind of profile can make the
    // difference.
    const std::vector<std::shared_ptr<Profile>> users{std::make_shared<Profile>("beta", ContactTypeUser)};
    send(Event::initWithType(EVENT_PROFILELIST_UPATED, users));
    // Settling first gives any rebuild the time to finish, so an unchanged list really means that
    // none took beta in.
    settle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"alpha"}));
    const std::vector<std::shared_ptr<Profile>> channels{std::make_shared<ChannelProfile>("beta")};
    send(Event::initWithType(EVENT_PROFILELIST_UPATED, channels));
    settle();
    EXPECT_EQ(titles(), (std::vector<std::string>{"alpha", "beta"}));
}

}  // namespace
}  // namespace tovik
