// The talk screen's contact display and its opening and closing from a list screen.
#include <gtest/gtest.h>

#include "TalkScreenFixture.h"
#include "app/AnalyticsSink.h"
#include "app/AnalyticsTrackerImpl.h"
#include "config/Customization.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/ScreenNameTable.h"
#include "hub/events/NoticeEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationItem.h"
#include "ui/common/AlertPromptView.h"
#include "ui/history/LocationViewController.h"

namespace tovik {
namespace {

using test::TalkScreenFixture;

// Opens the talk screen for users, channels, groups and conversations and checks what it shows and
// when its talk button is enabled, then how it opens from a list screen and goes back. The fixture
// supplies the hub, the contact list, the navigation stack and an opener screen below the talk
// screen; show() brings up a screen for a contact and top() gives the talk screen on top.
// Selections go through the hub or as events straight to a screen, and ui.advance() moves the
// clock on so that pushes and pops can end. Settings that bear on the button are made before the
// contact is shown or switched to, since that is when they are read.
class TalkViewControllerTest : public TalkScreenFixture {};

TEST_F(TalkViewControllerTest, AContactOutsideTheListShowsAsAStrangerWithoutTalking) {
    // Never added to the list. The online status rules out the other reason for a disabled button,
    // so being a stranger is what decides.
    const auto carol = User::initWithName("carol");
    carol->setStatus(ContactStatusOnline);
    const auto talk = show(carol);
    ASSERT_NE(talk, nullptr);
    const auto& l = *talk->layout();
    EXPECT_EQ(l.labelTitle->text, "carol");
    EXPECT_EQ(l.labelUserDetails->text, SystemHelper::localize("user_not_in_contacts_list"));
    EXPECT_EQ(l.imageState->image, ThemeSettings::imageNamed("ts_unknown.png"));
    EXPECT_FALSE(l.buttonPressToTalk->enabled);
    EXPECT_EQ(l.imageVolume->image, ThemeSettings::imageNamed("volume_ring_disconnected.png"));
    EXPECT_EQ(ui.visibleScreen(), ScreenNameTable::kTalkScreen);
}

TEST_F(TalkViewControllerTest, AListedContactShowsItsNameStatusAndTalkButton) {
    const auto talk = show(bob);
    const auto& l = *talk->layout();
    EXPECT_EQ(l.labelTitle->text, bob->displayName());
    EXPECT_EQ(l.labelUserDetails->text, SystemHelper::statusTextForContact(*bob));
    EXPECT_EQ(l.imageState->image, ThemeSettings::imageNamed(SystemHelper::iconForContact(bob.get())));
    EXPECT_TRUE(l.buttonPressToTalk->enabled);
    EXPECT_EQ(ui.findByIdentifier(TalkViewController::kTalkButtonIdentifier), l.buttonPressToTalk);
    // The first appearance is over, which is what makes later calls to switchContact() count.
    EXPECT_FALSE(talk->firstTime());
    ui.saveScreen("talk-user");
}

TEST_F(TalkViewControllerTest, SignedOutOnlyAUserWithOfflineMessagesMayBeTalkedTo) {
    // Signed out before the screen opens, so its first display is already the signed-out one, with
    // the application's name in the details line.
    hub->setSignedIn(false);
    const auto talk = show(news);
    EXPECT_FALSE(talk->layout()->buttonPressToTalk->enabled);
    EXPECT_NE(talk->layout()->labelUserDetails->text.find(TovikClient::getCustomization()->appName()),
              std::string::npos);
    // The setting alone does not touch the button. The switch to bob makes the screen work it out
    // again, now for a user who can get the message later.
    TovikConfig::get()->setAsynchronousMode(true);
    talk->switchContact(bob);
    EXPECT_TRUE(talk->layout()->buttonPressToTalk->enabled);
}

TEST_F(TalkViewControllerTest, SwitchingBeforeTheFirstAppearanceDoesNothing) {
    const auto talk = TalkViewController::initWithContact(bob);
    // Loads the view without putting the screen on the stack, so the first appearance is still to
    // come and the switch has to be ignored.
    talk->view();
    ASSERT_TRUE(talk->firstTime());
    talk->switchContact(news);
    EXPECT_EQ(talk->contact(), bob);
}

TEST_F(TalkViewControllerTest, TheListsOwnObjectForTheSameContactReplacesItQuietly) {
    const auto talk = show(bob);
    // The name differs in case and the object is not in the list. The pointer check below shows
    // that the screen looks the contact up and keeps the list's own object.
    const auto copy = User::initWithName("BOB");
    talk->switchContact(copy);
    EXPECT_EQ(talk->contact(), bob) << "the listed object, not the copy";
    talk->switchContact(news);
    EXPECT_EQ(talk->contact(), news);
    EXPECT_EQ(talk->layout()->labelTitle->text, news->displayName());
}

TEST_F(TalkViewControllerTest, TheTalkButtonFollowsTheContactsAvailability) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Contact>()> contact;
        bool asynchronous;
        bool available;
        // The default lets the cases outside the enterprise edition leave this value out.
        bool enterprise = false;
    };
    // Both helpers return the base pointer, so that user and channel cases fit the same function
    // type. Status and authorization are set before the contact enters the list.
    auto user = [this](const char* name, int status, bool authorized) {
        auto contact = User::initWithName(name);
        contact->setStatus(status);
        contact->setAuthorized(authorized);
        list->add(contact);
        return std::shared_ptr<Contact>(contact);
    };
    auto channel = [this](const char* name, int status, bool listenOnly = false) {
        auto contact = Channel::initWithName(name);
        contact->setStatus(status);
        contact->setOptionListenOnly(listenOnly);
        // Its details and users are known: nothing is asked of the service.
        contact->setOwner("olga");
        contact->setConnectedListValid(true);
        list->add(contact);
        return std::shared_ptr<Contact>(contact);
    };
    // The contacts are made by functions so that each is created only when its case runs, after
    // that case's settings are in force. The names differ, so no case meets the contact of
    // another. Offline messages open the button for an authorized offline user only, not for an
    // offline channel, and the listen-only option counts in the enterprise edition alone.
    const Case cases[] = {
        {"online user", [&] { return user("u1", ContactStatusOnline, true); }, false, true},
        {"online user awaiting authorization", [&] { return user("u2", ContactStatusOnline, false); }, false, false},
        {"offline user", [&] { return user("u3", ContactStatusOffline, true); }, false, false},
        {"offline user, offline messages on", [&] { return user("u4", ContactStatusOffline, true); }, true, true},
        {"offline user awaiting authorization, offline messages on",
         [&] { return user("u5", ContactStatusOffline, false); }, true, false},
        {"online channel", [&] { return channel("c1", ContactStatusOnline); }, false, true},
        {"offline channel", [&] { return channel("c2", ContactStatusOffline); }, true, false},
        {"enterprise channel", [&] { return channel("c3", ContactStatusOnline); }, false, true, true},
        {"enterprise listen-only channel", [&] { return channel("c4", ContactStatusOnline, true); }, false, false,
         true},
        {"listen-only option outside the enterprise edition", [&] { return channel("c5", ContactStatusOnline, true); },
         false, true},
    };
    for (const Case& c : cases) {
        // Both settings hold for the whole process, so every case sets both and takes nothing over
        // from the one before.
        TovikConfig::get()->setAsynchronousMode(c.asynchronous);
        Version::setMesh(c.enterprise);
        const auto talk = show(c.contact());
        EXPECT_EQ(talk->layout()->buttonPressToTalk->enabled, c.available)
            << c.what << ": " << talk->layout()->labelUserDetails->text;
        // The screen has to be gone before the next case, because no second talk screen opens over
        // one that is on top.
        talk->onBackPressed();
        ui.advance(kFastSeconds);
    }
    // Put back for the tests that follow in the same process.
    Version::setMesh(false);
}

TEST_F(TalkViewControllerTest, AGroupKeepsTheTalkButtonAsItWas) {
    const auto talk = show(bob);
    auto group = Contact::initWithName("team", ContactTypeGroup);
    ASSERT_TRUE(list->add(group));
    // Tried with both values, since a group that always enabled or always disabled the button
    // would pass one of the two rounds.
    for (bool before : {true, false}) {
        talk->enableTalkButton(before);
        talk->switchContact(group);
        // A refresh must leave the button alone as well, not only the switch.
        talk->updateContact();
        EXPECT_EQ(talk->layout()->buttonPressToTalk->enabled, before);
        // Leaves the group, so that the next round switches to it again rather than staying on the
        // same contact.
        talk->switchContact(bob);
    }
}

TEST_F(TalkViewControllerTest, TheChannelAndConversationScreens) {
    show(news);
    EXPECT_EQ(top()->layout()->labelTitle->text, news->displayName());
    ui.saveScreen("talk-channel");
    top()->onBackPressed();
    ui.advance(kFastSeconds);
    auto chat = Conversation::initWithId("c-17", "Weekend", Conversation::Names{"bob", "carol"}, 2, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(chat));
    show(chat);
    EXPECT_EQ(top()->layout()->labelTitle->text, chat->displayName());
    ui.saveScreen("talk-conversation");
}

TEST_F(TalkViewControllerTest, TheBusyBannerShowsWhileTheUserIsBusy) {
    // Set before the screen opens, so the banner has to be right from the first display, without a
    // status event.
    hub->setOnlineStatus(ContactStatusBusy);
    const auto talk = show(bob);
    EXPECT_FALSE(talk->layout()->labelOnlineStatus->hidden);
    EXPECT_EQ(talk->layout()->labelOnlineStatus->text, SystemHelper::localize("status_busy"));
}

TEST_F(TalkViewControllerTest, ThePageViewNamesChannelsButNeverUsers) {
    auto analytics = std::make_shared<RecordingAnalyticsSink>();
    AnalyticsTrackerImpl::get().setSink(analytics);
    // The sink is in place before the tracker starts, so no page view can be missed.
    AnalyticsTrackerImpl::get().start("2026-12-01");
    show(bob);
    top()->onBackPressed();
    ui.advance(kFastSeconds);
    show(news);
    std::vector<std::string> pages;
    for (const auto& hit : analytics->hits()) {
        // Searching backwards from position 0 can match only at the start, so this keeps the
        // screen names that begin with "/Talk/" and drops those of the opener.
        if (hit.kind == AnalyticsHit::Kind::PageView && hit.screenName.rfind("/Talk/", 0) == 0) {
            pages.push_back(hit.screenName);
        }
    }
    // A user's page is the fixed word "User", so bob's name never gets into the statistics, while
    // a channel is named. The order shows one page view for each opening.
    EXPECT_EQ(pages, (std::vector<std::string>{"/Talk/User", "/Talk/" + news->displayName()}));
}

TEST_F(TalkViewControllerTest, TheSideMenuIgnoresPansOverTheHeaderWhileTheScreenShows) {
    const auto talk = show(bob);
    const kit::Rect screen = kit::Screen::bounds();
    // The band runs across the full width from y 65 to 150.
    EXPECT_EQ(talk->rectIgnoreDisplay(), (kit::Rect{0, 65, screen.width(), 85}));
    // Leaves 30 points free at each side and 20 at the bottom: on a screen of 320 by 568 the area
    // is 260 wide and 548 high.
    EXPECT_EQ(talk->rectAllowedSlideTouches(), (kit::Rect{30, 0, screen.width() - 60, screen.height() - 20}));
}

TEST_F(TalkViewControllerTest, TheConnectingRingSpinsOnce) {
    const auto talk = show(bob);
    auto& ring = *talk->layout()->imageConnecting;
    talk->showConnectingView();
    ASSERT_FALSE(ring.hidden);
    ASSERT_EQ(ring.animations().count("transform.rotation.z"), 1u);
    EXPECT_EQ(ring.animations().at("transform.rotation.z").duration, 7.0);
    // Takes the animation away while the ring is still shown. If the second call started the spin
    // again it would reappear here, so an empty list proves that the call did nothing.
    ring.removeAllAnimations();
    talk->showConnectingView();
    EXPECT_TRUE(ring.animations().empty()) << "already spinning: not started again";
    talk->hideConnectingView();
    EXPECT_TRUE(ring.hidden);
}

// ---- Opening and closing ----------------------------------------------------------------------

TEST_F(TalkViewControllerTest, ASelectedContactOpensATalkScreenOverTheList) {
    // No screen is touched directly: the opener has to react to the hub's selection and push the
    // talk screen by itself.
    hub->selectContact(bob);
    ui.advance(kFastSeconds);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->contact(), bob);
    // The cast only brings the opener to the type of the delegate, so that the two pointers can be
    // compared.
    EXPECT_EQ(top()->delegate(), std::static_pointer_cast<TalkViewDelegate>(opener));
    EXPECT_EQ(opener->title, "") << "so that the back button carries no text";
}

TEST_F(TalkViewControllerTest, ASelectedContactWhileATalkScreenIsOnTopChangesNothing) {
    const auto talk = show(bob);
    hub->selectContact(news);
    ui.advance(kFastSeconds);
    // Asks the opener directly as well, so both ways of opening are shown to push no second
    // screen.
    opener->openTalkScreen(news);
    ui.advance(kFastSeconds);
    // The opener and the one talk screen.
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(top(), talk);
}

TEST_F(TalkViewControllerTest, AContactSelectedWhileTheTalkScreenShowsBecomesItsContact) {
    const auto talk = show(bob);
    hub->selectContact(news);
    ui.advance(kFastSeconds);
    EXPECT_EQ(top(), talk);
    EXPECT_EQ(talk->contact(), news);
    EXPECT_EQ(talk->layout()->labelTitle->text, news->displayName());
    // The selection reaches the hub's active contact too, so screen and hub agree on whom the user
    // talks to.
    EXPECT_EQ(hub->activeContact(), news);
    // The same contact again (another object of that name) changes nothing.
    const std::shared_ptr<Contact> again = Channel::initWithName("news");
    talk->onEvent(ObjectEvent::initWithType(EVENT_SELECT_CONTACT, again));
    EXPECT_EQ(talk->contact(), news);
}

TEST_F(TalkViewControllerTest, AnotherKindOfScreenOnTopGoesFirstWithoutAnimation) {
    stack->pushViewController(LocationViewController::initWithContact(bob, std::nullopt, nullptr), false);
    ui.advance(kFastSeconds);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    // Goes straight to the opener and no time is advanced afterwards, so the stack must be right
    // as soon as the call returns.
    opener->onEvent(ObjectEvent::initWithType(EVENT_SELECT_CONTACT, std::shared_ptr<Contact>(bob)));
    // No clock moved: neither the pop nor the push animated.
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    // There are two screens before and after, so the size alone proves little. The opener below
    // and a talk screen on top show that the location screen was replaced.
    EXPECT_EQ(stack->viewControllers().front(), opener);
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->contact(), bob);
}

TEST_F(TalkViewControllerTest, TheBackButtonReturnsToTheOpener) {
    const auto talk = show(bob);
    ASSERT_TRUE(ui.tapIdentifier("button_back")) << ui.tree();
    // A second back while the first one's animation still runs. It must not upset the close that
    // is under way.
    talk->onBackPressed();
    ui.advance(kFastSeconds);
    EXPECT_EQ(stack->topViewController(), opener);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(ui.visibleScreen(), ContactsViewController::kScreenCode);
}

TEST_F(TalkViewControllerTest, AnOpenPasswordPromptClosesWithTheScreenWithoutAnAnswer) {
    // Records the two callbacks apart: a click is the user's answer, while a dismissal is reported
    // however the alert goes away.
    struct Answers : kit::ui::AlertViewDelegate {
        std::vector<int> clicked;
        std::vector<int> dismissed;
        void clickedButtonAtIndex(kit::ui::AlertView&, int index) override { clicked.push_back(index); }
        void didDismissWithButtonIndex(kit::ui::AlertView&, int index) override { dismissed.push_back(index); }
    };
    const auto answers = std::make_shared<Answers>();
    const auto talk = show(news);
    const auto prompt = AlertPromptView::initWithPrompt("news", answers, "Cancel", "OK", "password", true);
    prompt->show();
    // The screen only closes a prompt it has been told about, so this link has to be made before
    // going back.
    talk->setAlertPrompt(prompt);
    ASSERT_TRUE(prompt->isVisible());

    talk->onBackPressed();
    // The prompt has a closing motion of its own, so its time is added to that of the screen.
    ui.advance(kFastSeconds + kit::ui::ButtonAlert::kDismissSeconds);
    ASSERT_EQ(stack->topViewController(), opener);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(answers->clicked.empty()) << "closing by code is no answer";
    // The dismissal is still reported, once and with index 1, although no button was clicked. A
    // delegate that took this callback for an answer would act on a password nobody confirmed.
    EXPECT_EQ(answers->dismissed, std::vector<int>{1});
    EXPECT_FALSE(prompt->dismissed) << "so the screen would not take it as the return key's answer";
    EXPECT_EQ(talk->alertPrompt(), nullptr) << "a later prompt may open";
}

// ---- The level meter by screen width ----------------------------------------------------------

class TalkScreenWidthTest : public TalkScreenFixture, public ::testing::WithParamInterface<double> {
protected:
    // The screen size must be known when the base builds its harness, so the parameter is used in
    // the constructor. GoogleTest sets it before it creates the fixture.
    TalkScreenWidthTest() : TalkScreenFixture(setupFor(GetParam())) {}
    // Static because it runs before the base is constructed, when there is no object to work on
    // yet.
    static test::UiHarness::Setup setupFor(double width) {
        test::UiHarness::Setup setup;
        // The comparison is strict: 320 gives the small screen of 320 by 568, and 375 gives 375 by
        // 667.
        setup.screen = width > 320 ? kit::Size{375, 667} : kit::Size{320, 568};
        return setup;
    }
};

TEST_P(TalkScreenWidthTest, TheMeterFitsTheScreen) {
    const auto talk = show(bob);
    const auto& meter = *talk->layout()->levelMeterWide;
    // The number of bands and the gap are the same on both screens. Only the bar width, the
    // evenness and the leading offset depend on the width.
    EXPECT_EQ(meter.bands, 10);
    if (GetParam() > 320) {
        EXPECT_EQ(meter.width, 16);
        EXPECT_TRUE(meter.barsEven);
        EXPECT_EQ(talk->layout()->lcLevelMeterLeading->constant(), 0);
    } else {
        // 12.3 has no exact binary form, so it is compared as a double with a small tolerance,
        // unlike the whole numbers around it.
        EXPECT_DOUBLE_EQ(meter.width, 12.3);
        EXPECT_FALSE(meter.barsEven);
        EXPECT_EQ(talk->layout()->lcLevelMeterLeading->constant(), -8);
    }
    EXPECT_EQ(meter.gap, 4);
}

// The narrow value lies right on the limit, so a change from "greater" to "greater or equal" in
// the layout would show up here.
INSTANTIATE_TEST_SUITE_P(Widths, TalkScreenWidthTest, ::testing::Values(320.0, 375.0));

}  // namespace
}  // namespace tovik
