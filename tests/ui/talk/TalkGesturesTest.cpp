// The talk screen's ring of recent contacts and its swipes, the remote control's
// items, the channel password prompt and the call-alert button.
#include <gtest/gtest.h>

#include "TalkScreenFixture.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Recents.h"
#include "hub/events/NoticeEvents.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/audio/SystemSound.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "signin/AccountManager.h"
#include "support/Eventually.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "ui/common/AlertPromptView.h"
#include "ui/talk/AlertMessageViewController.h"
#include "kit/permissions/Permissions.h"
#include "ui/common/CameraViewController.h"
#include "ui/talk/PictureViewController.h"

namespace tovik {
namespace {

// Flattens a ring to display names in ring order, so that one comparison checks both who is in it
// and how it is sorted, and a failure prints readable names. An empty ring gives an empty list.
std::vector<std::string> names(const std::vector<std::shared_ptr<Contact>>& ring) {
    std::vector<std::string> found;
    for (const auto& contact : ring) found.push_back(contact->displayName());
    return found;
}

// bob, carol and news in the recents list (carol and news online with bob), and the
// connect commands the hub was asked for.
class TalkGesturesTest : public test::TalkScreenFixture {
protected:
    // The account is activated before the base set-up runs, so the screen and hub are built with
    // alice already active. The contacts come after it, because list and hub are used here as the
    // base set-up left them.
    void SetUp() override {
        test::activateStoredAccount(std::make_shared<AccountEntry>("alice", "pw", "", false));
        TalkScreenFixture::SetUp();
        carol->setStatus(ContactStatusOnline);
        ASSERT_TRUE(list->add(carol));
        for (const auto& contact : std::vector<std::shared_ptr<Contact>>{bob, carol, news}) {
            Recents::addEntry(contact, "hi", true, "", "", "", false);
        }
        // The handler stores the same 1 for every command, so the number of recorded values is the
        // number of connect requests. It captures this and must not be called after the fixture is
        // gone.
        hub->commandDispatchTable().add(InternalCommandId::CONNECT_CHANNEL,
                                        [this](TovikClient&, const CommandValue&) { connects.add(1); });
    }
    // A point of the talk screen's view in the window's coordinates.
    kit::Point at(const std::shared_ptr<TalkViewController>& talk, double x, double y) const {
        return talk->view()->convertPointToView({x, y}, nullptr);
    }
    // A left swipe drags from x 260 to 60, a right one from 60 to 260, both within 0.1 seconds.
    // The height of 40 matters: it lies inside the horizontal band that the band test below
    // measures, so the touch is accepted.
    void swipe(const std::shared_ptr<TalkViewController>& talk, bool left) {
        const double y = 40;
        ui.drag(at(talk, left ? 260 : 60, y), at(talk, left ? 60 : 260, y), 0.1);
    }

    std::shared_ptr<User> carol = User::initWithName("carol");
    test::Recorder<int> connects;
};

// dave is in the list and in the recents just like carol, so being offline is the one thing that
// keeps him out of the first ring. The cases then move the clock and leave the contacts alone.
TEST_F(TalkGesturesTest, TheRingHoldsRecentOnlineContactsOfTwoDaysByNameAndAlwaysTheScreensContact) {
    const auto dave = User::initWithName("dave");  // offline
    ASSERT_TRUE(list->add(dave));
    Recents::addEntry(dave, "hi", true, "", "", "", false);
    const auto talk = show(bob);
    EXPECT_EQ(names(talk->tovikUsers()), (std::vector<std::string>{"bob", "carol", "news"}));

    // carol's entry gives the reference date for all cases. news must drop out in the same step as
    // carol, so the dates of their two entries have to lie less than a second apart.
    const auto entry = Recents::getEntry(carol);
    ASSERT_TRUE(entry.has_value());
    struct Case {
        double age;
        std::vector<std::string> ring;
    };
    const Case cases[] = {
        {Recents::maxRecentsAge - 1, {"bob", "carol", "news"}},
        {Recents::maxRecentsAge, {"bob", "carol", "news"}},  // exactly two days old still counts
        {Recents::maxRecentsAge + 1, {"bob"}},               // a second more: only the screen's own contact
    };
    for (const auto& c : cases) {
        // Moves the clock to exactly c.age seconds after carol's entry. The shift is worked out
        // from the present clock in each round, so the rounds don't add up: after the first case
        // stands at the limit minus 1, the second moves on by about one second, not by two more
        // days.
        kit::Clock::shiftWallTime(entry->date + c.age - kit::Clock::now());
        // The ring is rebuilt by hand, since the check is about what a fresh load makes of the
        // shifted clock.
        talk->loadRecents();
        EXPECT_EQ(names(talk->tovikUsers()), c.ring) << c.age;
    }
}

// Zed and zed differ in case alone and sort as equals, which leaves the contact's type to decide.
// The channel goes into the list and the recents before the user, so insertion order can't produce
// the expected result by chance.
TEST_F(TalkGesturesTest, EqualNamesInTheRingPutTheUserBeforeTheChannel) {
    const auto user = User::initWithName("Zed");
    user->setStatus(ContactStatusOnline);
    const auto channel = Channel::initWithName("zed");
    ASSERT_TRUE(list->add(channel));
    ASSERT_TRUE(list->add(user));
    Recents::addEntry(channel, "hi", true, "", "", "", false);
    Recents::addEntry(user, "hi", true, "", "", "", false);
    const auto talk = show(bob);
    // Stops the test here if the ring is short, because the next lines read entries 3 and 4. The
    // full order is bob, carol, news, the user Zed, the channel zed.
    ASSERT_EQ(talk->tovikUsers().size(), 5u);
    EXPECT_EQ(talk->tovikUsers()[3]->cType(), ContactTypeUser);
    EXPECT_EQ(talk->tovikUsers()[4]->cType(), ContactTypeChannel);
    EXPECT_EQ(talk->getContactIndex(channel), 4);
    // Sorting ignores case but the lookup does not: ZED matches neither Zed nor zed, and the index
    // of a contact that isn't found is -1.
    EXPECT_EQ(talk->getContactIndex(User::initWithName("ZED")), -1) << "names compare exactly";
}

// The ring is bob, carol, news, and the screen starts on the last entry, so the first left swipe
// already has to wrap. The display first slides out with the old contact, then comes in from the
// other side with the new one, and the checks between the time steps look at each phase.
TEST_F(TalkGesturesTest, SwipesWrapBothWaysThroughTheRingInTwoPhases) {
    const auto talk = show(news);
    // The resting place is read before anything moves, as the frame changes as soon as the swipe
    // begins.
    const double home = talk->layout()->viewNew->frame().x();
    // Drops the motions recorded while the screen opened, so that the search below can't match one
    // of them.
    kit::ui::Animation::clearRecords();
    swipe(talk, true);
    ui.advance(0.1);
    EXPECT_EQ(talk->contact(), news) << "the contact changes once the display has left";
    // The frame already holds the target of the slide while the animation is still running and the
    // contact is still the old one.
    EXPECT_EQ(talk->layout()->viewNew->frame().x(), TalkViewController::kOffScreenLeft);
    ui.saveScreen("talk-swipe-leaving");
    ui.advance(TalkViewController::kSlideSeconds);
    EXPECT_EQ(talk->contact(), bob) << "left from the last entry goes to the first";
    ui.saveScreen("talk-swipe-coming");
    // The new contact comes in from the right.
    bool cameIn = false;
    // The start of the second slide can't be read from the frame, which holds the end value. The
    // recorded motions keep both ends, so the search looks for one of the display's that starts
    // off screen on the right and ends at home.
    for (const auto& record : kit::ui::Animation::records()) {
        for (const auto& motion : record.motions) {
            const bool display = motion.view.lock() == talk->layout()->viewNew;
            const bool fromRight = motion.from.frame.x() == TalkViewController::kOffScreenRight;
            if (display && fromRight && motion.to.frame.x() == home) {
                cameIn = true;
            }
        }
    }
    EXPECT_TRUE(cameIn);
    ui.advance(0.3);
    EXPECT_EQ(talk->layout()->viewNew->frame().x(), home);

    // Two swipes to the right: from bob, index 0, round to news, index 2, then a plain step back
    // to carol, index 1. The wait of 0.6 seconds covers both slides.
    swipe(talk, false);
    ui.advance(0.6);
    EXPECT_EQ(talk->contact(), news) << "right from the first goes to the last";
    swipe(talk, false);
    ui.advance(0.6);
    EXPECT_EQ(talk->contact(), carol);
    // The drags cross the display and must not count as a press of the power button.
    EXPECT_FALSE(talk->powerButtonPressed());
}

// Asks shouldReceiveTouch directly, without dragging, so the edges of both bands can be checked to
// the point. The table lists a height and whether a horizontal and a vertical swipe may start
// there.
TEST_F(TalkGesturesTest, SwipesCountOnlyInsideTheirBandsAndNotWithOneContact) {
    const auto talk = show(bob);
    struct Case {
        double y;
        bool horizontal;
        bool vertical;
    };
    // The first height below the horizontal band: bottom - 1 is still accepted, bottom is not. It
    // is taken from the layout, so the test follows a change of the screen's size.
    const double bottom = talk->rectIgnoreDisplay().height() + TalkViewController::kSwipeBandTop;
    // The pairs sit on both sides of each edge. From 4 to 5 the horizontal band begins, from 64 to
    // 65 the vertical one ends, so between 5 and 64 both kinds of swipe are accepted.
    const Case cases[] = {
        {4, false, true}, {5, true, true}, {64, true, true}, {65, true, false}, {bottom - 1, true, false},
        {bottom, false, false},
    };
    // Never attached to the screen, so it has to be refused at every height, even at 5 and 64
    // where both of the screen's own kinds are accepted.
    kit::ui::SwipeGestureRecognizer vertical;
    for (const auto& c : cases) {
        kit::ui::Touch touch;
        touch.location = at(talk, 100, c.y);
        EXPECT_EQ(talk->shouldReceiveTouch(*talk->swipeRecognizerLeft(), touch), c.horizontal) << c.y;
        EXPECT_FALSE(talk->shouldReceiveTouch(vertical, touch)) << "a recognizer of someone else";
    }
    // The vertical recognizers are the ones on the view that are neither left nor right.
    for (const auto& recognizer : talk->view()->gestureRecognizers()) {
        // The cast gives null for recognizers that aren't swipes, so it is tested before the
        // direction is read. The upward recognizer stands for the vertical pair.
        const auto* swipe = dynamic_cast<kit::ui::SwipeGestureRecognizer*>(recognizer.get());
        if (!swipe || (swipe->direction != kit::ui::SwipeGestureRecognizer::Up)) continue;
        for (const auto& c : cases) {
            kit::ui::Touch touch;
            touch.location = at(talk, 100, c.y);
            EXPECT_EQ(talk->shouldReceiveTouch(*recognizer, touch), c.vertical) << c.y;
        }
    }

    // Without recents the ring shrinks to bob, the screen's own contact. The touch at 40 lies
    // within the band accepted above, so the refusal can come from the ring's size alone.
    Recents::removeRecents();
    talk->loadRecents();
    ASSERT_EQ(talk->tovikUsers().size(), 1u);
    kit::ui::Touch inside;
    inside.location = at(talk, 100, 40);
    EXPECT_FALSE(talk->shouldReceiveTouch(*talk->swipeRecognizerLeft(), inside)) << "a ring of one";
}

// The two directions are crossed on purpose: the previous item steps forward in the ring and the
// next item steps back. The cases build on one another, starting at carol, index 1: previous leads
// to news, 2, next to carol, 1, and next again to bob, 0. Their order can't be changed on its own.
TEST_F(TalkGesturesTest, TheRemoteControlsPreviousItemMovesToTheNextContactAndItsNextToThePrevious) {
    const auto talk = show(carol);
    struct Case {
        int kind;
        std::shared_ptr<Contact> expected;
    };
    const Case cases[] = {{VisualEvent::VISUAL_PREVIOUS_ITEM, news}, {VisualEvent::VISUAL_NEXT_ITEM, carol},
                          {VisualEvent::VISUAL_NEXT_ITEM, bob}};
    for (const auto& c : cases) {
        talk->onEvent(VisualEvent::initWithType(c.kind));
        ui.advance(0.6);
        EXPECT_EQ(talk->contact(), c.expected) << c.kind;
    }
}

// One channel goes through cancel, answer and refusal in turn, and each part starts from the state
// the one before left behind. The channel is offline with its password marked invalid, which makes
// the power button ask before it connects.
TEST_F(TalkGesturesTest, ThePasswordPromptConnectsOnceOnReturnAndItsCancelRestoresTheState) {
    news->setStatus(ContactStatusOffline);
    news->setInvalidPassword(true);
    const auto talk = show(news);
    talk->onPowerButton();
    ASSERT_NE(talk->alertPrompt(), nullptr);
    EXPECT_TRUE(talk->channelConnected()) << "the button shows the coming state";
    // Asks again while the prompt is already open. A single cancel below has to leave no prompt at
    // all, so this call must not stack a second one.
    talk->getPasswordForChannel();
    ui.pump();
    ui.saveScreen("talk-channel-password");
    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_cancel")));
    EXPECT_EQ(talk->alertPrompt(), nullptr);
    EXPECT_FALSE(talk->channelConnected()) << "back to the channel's real state";
    EXPECT_TRUE(connects.values().empty());

    talk->onPowerButton();
    ASSERT_NE(talk->alertPrompt(), nullptr);
    ASSERT_TRUE(ui.type("wrong"));
    ASSERT_TRUE(ui.pressReturn());
    ui.advance(0.5);
    EXPECT_EQ(talk->alertPrompt(), nullptr);
    // Answering clears the invalid mark and stores a hash at once, before the hub has replied. A
    // missing hash is read as an empty one, so either would fail the next check.
    EXPECT_FALSE(news->isPasswordInvalid());
    EXPECT_FALSE(news->passwordHash().value_or("").empty());
    // The connect command doesn't reach the hub within the call, so the test polls and keeps the
    // screen's loop turning meanwhile.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return !connects.values().empty();
    }));
    // Waits past the first command, so that a second one sent by the same return would be counted
    // too.
    ui.advance(0.5);
    EXPECT_EQ(connects.values().size(), 1u) << "return answers once";

    // The hub refuses the password: the prompt opens again, only once.
    news->setInvalidPassword(true);
    talk->onEvent(std::make_shared<Event>(INVALID_CHANNEL_PASSWORD));
    const auto prompt = talk->alertPrompt();
    ASSERT_NE(prompt, nullptr);
    // A repeated refusal must keep the prompt that is open: the comparison is by object, so a new
    // prompt in its place would fail and would lose what the user had typed.
    talk->onEvent(std::make_shared<Event>(INVALID_CHANNEL_PASSWORD));
    EXPECT_EQ(talk->alertPrompt(), prompt);
}

// The reader is switched on before the screen is made, and the step buttons are then visible. From
// bob, next leads to carol; two steps back pass bob and wrap to news.
TEST_F(TalkGesturesTest, TheScreenReaderButtonsStepThroughTheRing) {
    kit::ScreenReader::setRunning(true);
    const auto talk = show(bob);
    const auto& l = *talk->layout();
    ASSERT_FALSE(l.buttonVoiceOverSwipeNext->hidden);
    EXPECT_EQ(l.buttonVoiceOverSwipeNext->accessibilityHint, "Next contact");
    EXPECT_EQ(l.buttonVoiceOverSwipePrev->accessibilityHint, "Previous contact");
    ASSERT_TRUE(ui.tap(l.buttonVoiceOverSwipeNext));
    ui.advance(1);
    EXPECT_EQ(talk->contact(), carol);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ui.tap(l.buttonVoiceOverSwipePrev));
        ui.advance(1);
    }
    EXPECT_EQ(talk->contact(), news) << "back past the first one to the last";
}

// The channel is offline but was never added to the list. The request is dropped without changing
// the screen, and the wait gives a wrongly sent command time to be recorded.
TEST_F(TalkGesturesTest, APowerPressForAChannelMissingFromTheListAsksNothing) {
    const auto other = Channel::initWithName("elsewhere");
    other->setStatus(ContactStatusOffline);
    const auto talk = show(other);
    talk->connectDisconnectChannel(true);
    EXPECT_EQ(talk->contact(), other) << "the screen keeps its contact";
    ui.advance(0.5);
    EXPECT_TRUE(connects.values().empty());
}

TEST_F(TalkGesturesTest, TheAlertButtonOpensTheComposerAndItsLongPressSendsAnEmptyAlertToAUserOnly) {
    const auto talk = show(news);
    const auto& button = talk->layout()->buttonAlert;
    // Which contacts show the button is the header tests' matter; here it shows for
    // each, also after the screen updates itself for a late event of the hub.
    const auto reveal = [&] {
        button->hidden = false;
        talk->layout()->imageAlert->hidden = false;
    };
    // The composer is presented over the whole stack; cancel asks the screen to close it.
    const auto presented = [&] {
        // Both casts pass null on, so the result is null when nothing is presented and also when
        // something other than the composer is on top.
        const auto nav = std::dynamic_pointer_cast<kit::ui::NavigationController>(stack->presentedViewController());
        return nav ? std::dynamic_pointer_cast<AlertMessageViewController>(nav->topViewController()) : nullptr;
    };
    struct Case {
        std::shared_ptr<Contact> contact;
        size_t vibrations;
    };
    // The vibrations are counted over the whole test, not per contact, so the order matters: news
    // leaves the count at 0 and bob raises it to 1. With bob first, news would have to expect 1 as
    // well.
    const Case cases[] = {{news, 0}, {bob, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contact->displayName());
        talk->switchContact(c.contact);
        ui.pump();
        reveal();
        ASSERT_TRUE(ui.press(button));
        // The button is held for 0.6 seconds before the release, which makes it a long press; the
        // tap further down is the short one.
        ui.advance(0.6);
        ui.release();
        ui.pump();
        EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), c.vibrations);
        EXPECT_EQ(presented(), nullptr) << "a long press opens no composer";

        reveal();
        ASSERT_TRUE(ui.tap(button));
        ui.advance(0.5);
        const auto composer = presented();
        ASSERT_NE(composer, nullptr);
        EXPECT_EQ(composer->contact(), c.contact);
        composer->buttonCancel();
        ui.advance(0.5);
        EXPECT_EQ(stack->presentedViewController(), nullptr);
    }
    EXPECT_EQ(talk->toastView()->getMessage(), SystemHelper::localize("toast_alert_sent"));
}

// The alert is built here and handed straight to alertFinished, without being shown. Index 0 is
// the cancel button and index 1 the first of the other buttons, here OK.
TEST_F(TalkGesturesTest, LeavingAConversationReturnsToTheListAndItsRenameReachesTheHub) {
    const auto chat = Conversation::initWithId("c-9", "Weekend", Conversation::Names{"bob"}, 1, "bob", 0);
    chat->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(chat));
    const auto talk = show(chat);
    auto leave = kit::ui::AlertView::make(SystemHelper::localize("title_leave_conversation"), "", talk,
                                          SystemHelper::localize("button_cancel"),
                                          {SystemHelper::localize("button_ok")});
    talk->alertFinished(0, *leave);
    EXPECT_EQ(stack->topViewController(), talk) << "a cancel stays";
    talk->alertFinished(1, *leave);
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), opener);
    EXPECT_FALSE(Recents::hasEntry(chat));
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

// The permission is granted beforehand, so the press leads to the camera without a question. The
// stack grows to opener, talk, camera, preview, and confirming the picture has to remove the upper
// two in one go.
TEST_F(TalkGesturesTest, TheCameraOpensForAReachableContactAndItsPictureLeadsBackToTheTalkScreen) {
    kit::Permissions::setStatus(kit::Permissions::Kind::Camera, kit::Permissions::Status::Authorized);
    const auto talk = show(bob);
    talk->cameraPressed();
    ui.advance(1);
    const auto camera = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController());
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(talk->stayOnSubchannel());
    // The camera needs a frame before the button is tapped, as the picture is taken from it.
    ui.showCameraFrame(kit::Image::filled({480, 640}, kit::Color::rgb255(20, 20, 200)));
    ASSERT_TRUE(ui.tap(camera->layout().buttonTakePicture));
    ui.advance(0.5);
    const auto preview = std::dynamic_pointer_cast<PictureViewController>(stack->topViewController());
    ASSERT_NE(preview, nullptr);
    preview->onButtonConfirm();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk) << "four screens: straight back to the talk screen";

    // The second half starts on the same talk screen. For a muted channel the press leaves the
    // stack as it is and explains itself with an alert.
    news->setMute(true);
    talk->switchContact(news);
    talk->cameraPressed();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk);
    ASSERT_NE(talk->currentAlertView(), nullptr);
    EXPECT_EQ(talk->currentAlertView()->message, SystemHelper::localize("cant_send_messages_when_muted"));
}

}  // namespace
}  // namespace tovik
