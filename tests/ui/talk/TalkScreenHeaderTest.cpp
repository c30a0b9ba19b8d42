// The talk screen's header: the connection-quality toast, the camera's checks, the
// navigation items by contact and edition, the vote balances and the undelivered
// count.
#include <gtest/gtest.h>

#include <algorithm>

#include "TalkScreenFixture.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "kit/log/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "transport/QualityOfService.h"
#include "support/Recorder.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/contacts/QuickDialViewController.h"
#include "ui/talk/TalkViewDelegate.h"

namespace tovik {
namespace {

// Opens talk screens for prepared contacts and checks their bar items, buttons, labels, toasts and
// alerts, partly by calling the screen's handlers and partly by tapping. The user is alice while
// the channel belongs to olga, so it counts as another's until a test marks it as its own. The
// tests that run through a table of contacts open a screen for each case and go back before the
// next. The contacts are shared between those cases, and the lambdas that prepare them run inside
// the loop, after any reset there.
class TalkScreenHeaderTest : public test::TalkScreenFixture {
protected:
    void SetUp() override {
        TalkScreenFixture::SetUp();
        hub->setUsername("alice");
        qos = std::make_shared<QualityOfService>();
        hub->setQualityOfService(qos);
    }
    std::string alertText() const {
        // An empty result stands both for no alert and for one that is not an AlertView, which
        // lets a case expect "nothing" as an empty text.
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : "";
    }
    // The items of a bar side but its spacer.
    static std::vector<std::shared_ptr<kit::ui::BarButtonItem>> buttons(
        const std::vector<std::shared_ptr<kit::ui::BarButtonItem>>& items) {
        std::vector<std::shared_ptr<kit::ui::BarButtonItem>> found;
        // With the spacers gone, sizes and indexes count real buttons: on a channel's right side,
        // index 1 is the power item.
        for (const auto& item : items)
            if (!item->isFixedSpace()) found.push_back(item);
        return found;
    }
    // The hub holds the same object. A test that makes a new one must hand it to the hub again, or
    // its measurements go to an object the screen does not read.
    std::shared_ptr<QualityOfService> qos;
};

// ---- Connection quality ------------------------------------------------------------------------

TEST_F(TalkScreenHeaderTest, TheQualityToastNamesTheLevelAndTheDelayOfMeasuredStatesOnly) {
    struct Case {
        const char* what;
        int delayMs;  // 0: nothing measured
        bool reconnecting;
        std::string toast;
    };
    // Builds the two-line toast: the level's text, a line break, then the speed text with %time%
    // replaced. For "140" the replacement is 140, a space and the localized word for milliseconds.
    const auto withDelay = [](const char* key, const char* ms) {
        return SystemHelper::localize(key) + "\n" +
               SystemHelper::localize("conn_speed", "%time%",
                                      std::string(ms) + " " + SystemHelper::localize("milliseconds"));
    };
    // The reconnecting case has the same 800 ms measured as the medium one, yet expects no delay
    // line: the state outranks the measurement.
    const Case cases[] = {
        {"excellent", 140, false, withDelay("conn_excellent", "140")},
        {"medium", 800, false, withDelay("conn_medium", "800")},
        {"reconnecting", 800, true, SystemHelper::localize("conn_reconnecting")},
        {"nothing measured", 0, false, ""},
    };
    const auto talk = show(bob);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case keeps the earlier response times out of this one's level.
        qos = std::make_shared<QualityOfService>();
        hub->setQualityOfService(qos);
        qos->onSignedIn();
        // Zero adds no measurement at all, which is different from measuring a delay of zero.
        if (c.delayMs) qos->addResponseTime(c.delayMs);
        if (c.reconnecting) qos->onReconnect();
        // The quality button toggles: with a toast still up, the tap would hide it. The message is
        // cleared too, as the last case expects an empty one and would otherwise read the text
        // left by the case before.
        talk->toastView()->hideToastMessage();
        talk->toastView()->clearMessage();
        talk->onButtonQos();
        EXPECT_EQ(talk->toastView()->getMessage(), c.toast);
    }
}

TEST_F(TalkScreenHeaderTest, ASecondQualityTapHidesTheToastAndAsksNoKeepAlive) {
    qos->onSignedIn();
    qos->addResponseTime(140);
    const auto talk = show(bob);
    // Capturing starts after the screen is open, so what the opening logs cannot satisfy the check
    // for the keep-alive.
    kit::log::Capture capture;
    talk->onButtonQos();
    ASSERT_TRUE(talk->toastView()->isToasting());
    EXPECT_TRUE(capture.contains("[SVR] backgroundKeepAlive start"));
    // Emptied between the taps: the line logged by the first tap would otherwise make the check
    // after the second one fail.
    capture.clear();
    talk->onButtonQos();
    EXPECT_FALSE(talk->toastView()->isToasting());
    EXPECT_FALSE(capture.contains("[SVR] backgroundKeepAlive start"));
}

// ---- Alert button ----------------------------------------------------------------------------------

TEST_F(TalkScreenHeaderTest, TheAlertButtonShowsForReachableUsersAndForChannelsThatTakeAlerts) {
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Contact>()> make;
        bool signedIn;
        bool shown;
    };
    // Echo is online just as bob is, so the status cannot be what hides the button for it.
    const auto echo = User::initWithName("echo");
    echo->setStatus(ContactStatusOnline);
    const auto away = User::initWithName("dora");
    away->setStatus(ContactStatusOffline);
    // The lambdas change the shared channel when they are called, not when the table is built.
    // Setting the same values here directly would mix the cases, since they all use one channel
    // object.
    const Case cases[] = {
        {"an online user", [&] { return bob; }, true, true},
        {"the echo user", [&] { return echo; }, true, false},
        {"an offline user", [&] { return away; }, true, false},
        {"an offline user while signed out with history", [&] { return away; }, false, true},
        {"another's channel", [&] { return news; }, true, false},
        {"an own channel",
         [&] {
             news->setIsMine(true);
             return news;
         },
         true, true},
        {"an own channel that is turned off",
         [&] {
             news->setIsMine(true);
             news->setIsEnabled(false);
             return news;
         },
         true, false},
        {"a channel that takes alerts",
         [&] {
             news->setMeshRoles(ChannelMeshAllowAlerts);
             return news;
         },
         true, true},
        {"an own channel while signed out", [&] {
             news->setIsMine(true);
             return news;
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what earlier cases did to the channel. If it stayed an own channel, "a channel
        // that takes alerts" would show the button for the wrong reason and no longer test the
        // mesh role.
        news->setIsMine(false);
        news->setIsEnabled(true);
        news->setMeshRoles(0);
        hub->setSignedIn(true);
        const auto talk = show(c.make());
        // The screen is opened while signed in and the sign-in state changes afterwards, so the
        // buttons have to be recomputed by the call that follows.
        hub->setSignedIn(c.signedIn);
        talk->setActiveScreenButtons();
        EXPECT_EQ(!talk->layout()->buttonAlert->hidden, c.shown);
        // The icon is a view of its own beside the button and must be hidden or shown along with
        // it.
        EXPECT_EQ(talk->layout()->buttonAlert->hidden, talk->layout()->imageAlert->hidden);
        // Returns to the list screen, from which the next case opens its own talk screen.
        talk->onBackPressed();
        ui.advance(kFastSeconds);
    }
}

// ---- Camera --------------------------------------------------------------------------------------

TEST_F(TalkScreenHeaderTest, TheCameraChecksEndInTheCameraAnAlertOrNothing) {
    // Marks the cases that must reach the camera. It shares the field with the alert texts, so it
    // must not equal one of them.
    constexpr const char* kCamera = "camera";
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Contact>()> make;
        std::string expected;  // the alert's text, kCamera, or "" for nothing
    };
    // The expected texts are put together here, before the loop runs, and so use the name the
    // channel has at this point.
    const std::string name = news->displayName();
    const Case cases[] = {
        {"a user who takes pictures",
         [&] {
             bob->setImageSupport(2);
             return bob;
         },
         kCamera},
        {"a user who refuses them",
         [&] {
             bob->setImageSupport(1);
             return bob;
         },
         SystemHelper::localize("image_sharing_disabled", "%name%", bob->displayName())},
        {"a user whose client cannot take them",
         [&] {
             bob->setImageSupport(0);
             return bob;
         },
         SystemHelper::localize("image_sharing_not_supported", "%name%", bob->displayName())},
        {"an offline channel while signed in",
         [&] {
             // Expects neither camera nor alert: the check ends silently when the channel is
             // offline although the user is signed in.
             news->setStatus(ContactStatusOffline);
             return news;
         },
         ""},
        {"a channel without pictures",
         [&] {
             news->setImageMessageType("none");
             return news;
         },
         SystemHelper::localize("channel_image_sharing_not_supported", "%name%", name)},
        {"an untrusted listener of a moderated channel",
         [&] {
             news->setChannelOptions(ChannelOptionKurat);
             return news;
         },
         SystemHelper::localize("kuratmode_image_untrusted")},
        {"a listener of a broadcast channel",
         [&] {
             news->setChannelOptions(ChannelOptionBroadcast);
             return news;
         },
         SystemHelper::localize("image_warn_broadcast")},
        {"a listener where only admins send pictures",
         [&] {
             // Written with a capital here and in small letters in the next case. The capital must
             // still lead to the alert about admins.
             news->setImageMessageType("Admin");
             return news;
         },
         SystemHelper::localize("image_sharing_admin_only", "%channelname%", name)},
        {"the owner where only admins send pictures",
         [&] {
             news->setImageMessageType("admin");
             // Being the owner is what differs from the case above: the same restriction then lets
             // the camera open.
             news->setIsMine(true);
             return news;
         },
         kCamera},
        {"a channel that allows pictures", [&] { return news; }, kCamera},
        {"a channel with pictures turned off",
         [&] {
             news->setAllowImages(false);
             return news;
         },
         SystemHelper::localize("channel_image_sharing_disabled", "%channelname%", name)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back each channel property that a case may have changed. Bob needs no reset,
        // because each case that uses him sets his image support itself.
        news->setStatus(ContactStatusOnline);
        news->setImageMessageType("open");
        news->setChannelOptions(0);
        news->setIsMine(false);
        news->setAllowImages(true);
        const auto talk = show(c.make());
        talk->onButtonCamera();
        // Gives the pushed camera or the alert time to appear before the top of the stack is read.
        ui.advance(kFastSeconds);
        const auto camera = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController());
        if (c.expected == kCamera) {
            EXPECT_NE(camera, nullptr);
            EXPECT_EQ(ui.visibleAlert(), nullptr);
        } else {
            EXPECT_EQ(camera, nullptr);
            // Also covers the case that expects nothing: without an alert the text is empty, which
            // equals the expected "".
            EXPECT_EQ(alertText(), c.expected);
        }
        // Clears the alert before leaving, or the next case could read this one's text.
        if (const auto alert = ui.visibleAlert()) alert->dismissWithClickedButtonIndex(0, false);
        if (camera) {
            // The camera lies above the talk screen, so it has to go first for the back press to
            // act on the screen on top.
            stack->popViewControllerAnimated(false);
            ui.advance(kFastSeconds);
        }
        talk->onBackPressed();
        // Waits for the dismissed alert to finish as well as for the way back, so both are gone
        // when the next case starts.
        ui.advance(kFastSeconds + kit::ui::ButtonAlert::kDismissSeconds);
    }
}

TEST_F(TalkScreenHeaderTest, TheCameraButtonOpensTheCameraOnlyAfterItsChecks) {
    // The same value as that of the refusing user in the table above.
    bob->setImageSupport(1);
    const auto talk = show(bob);
    const auto& l = *talk->layout();
    // The tap needs a visible button, so the test shows it whatever the screen decided for this
    // user. That way the check behind the button is tested and not just its hiding.
    l.buttonCamera->hidden = false;
    l.imageCamera->hidden = false;
    ASSERT_TRUE(ui.tap(l.buttonCamera));
    ui.advance(kFastSeconds);
    EXPECT_EQ(alertText(), SystemHelper::localize("image_sharing_disabled", "%name%", bob->displayName()));
    EXPECT_EQ(stack->topViewController(), talk) << "a refusing user gets no camera";
}

TEST_F(TalkScreenHeaderTest, TheImageSharingQuestionsYesAllowsPicturesAndOpensTheCamera) {
    news->setImageMessageType("open");
    news->setAllowImages(false);
    const auto talk = show(news);
    // The order matters: "no" must leave pictures off, so the second round has to meet the same
    // question again before "yes" allows them. Were "no" to allow them, the alert expected in the
    // second round would be missing.
    for (const char* answer : {"button_no", "button_yes"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(ui.tap(talk->layout()->buttonCamera));
        ui.advance(kFastSeconds);
        ASSERT_EQ(alertText(), SystemHelper::localize("channel_image_sharing_disabled", "%channelname%",
                                                      news->displayName()));
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize(answer)));
        ui.advance(kFastSeconds);
    }
    EXPECT_TRUE(news->allowImages());
    EXPECT_NE(std::dynamic_pointer_cast<CameraViewController>(stack->topViewController()), nullptr);
}

// ---- Navigation items ------------------------------------------------------------------------------

TEST_F(TalkScreenHeaderTest, TheNavigationItemsFollowTheContactAndTheEdition) {
    struct Case {
        const char* what;
        bool enterprise;
        std::function<std::shared_ptr<Contact>()> make;
        size_t right;
        size_t left;
    };
    const auto group = Contact::initWithName("team", ContactTypeGroup);
    // The sizes leave out spacers. The channel goes from two right items to one in its enterprise
    // case, and the user from one to none, while the left side gains an item in that edition.
    const Case cases[] = {
        {"a user", false, [&] { return bob; }, 1, 1},
        {"a channel with its power switch", false, [&] { return news; }, 2, 1},
        {"a group", false, [&] { return group; }, 0, 1},
        {"an enterprise user without history", true, [&] { return bob; }, 0, 2},
        {"an enterprise channel that never disconnects", true,
         [&] {
             // Nothing in the loop takes this role back, so a case added after this one would find
             // it still set on the channel.
             news->setMeshRoles(ChannelMeshNoDisconnect);
             return news;
         },
         1, 2},
    };
    // The setting is on for the whole table, so the second left item depends on the edition alone.
    TovikConfig::get()->setServerSettings({{"quickDial", true}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The edition has to be set before the screen opens, as the items are counted without
        // asking for a recompute.
        Version::setMesh(c.enterprise);
        const auto talk = show(c.make());
        EXPECT_EQ(buttons(talk->navigationItem()->rightBarButtonItems()).size(), c.right);
        EXPECT_EQ(buttons(talk->navigationItem()->leftBarButtonItems()).size(), c.left)
            << "quick dial in the enterprise edition";
        talk->onBackPressed();
        ui.advance(kFastSeconds);
    }
}

TEST_F(TalkScreenHeaderTest, ThePowerItemSpinsWhileASwitchIsPendingAndThenRecomputesTheTools) {
    const auto talk = show(news);
    ui.saveScreen("talk-channel-power");
    // Reads the items afresh at each call, because setRightNavButton may have replaced them. Fewer
    // or more than two items count as not spinning, so index 1 is valid where it is used.
    auto spins = [&] {
        const auto items = buttons(talk->navigationItem()->rightBarButtonItems());
        if (items.size() != 2) return false;
        const auto spinner = std::dynamic_pointer_cast<kit::ui::ActivityIndicatorView>(items[1]->customView);
        return spinner && spinner->isAnimating() && spinner->frame() == kit::Rect{0, 0, 40, 25};
    };
    EXPECT_FALSE(spins());
    // Makes a pending switch by hand: the button was pressed and "disconnected" asked for, while
    // the channel's status is still online. The item spins for as long as the two disagree.
    talk->setPowerButtonPressed(true);
    talk->setChannelConnected(false);
    talk->setRightNavButton();
    EXPECT_TRUE(spins()) << "the switch is pending";
    ui.saveScreen("talk-channel-power-pending");
    // The channel becomes an own one while the screen is open. The moderator tools can then appear
    // only through a recompute, which the end of the switch has to bring about. Setting the
    // connected flag back to true makes it agree with the online status and ends the switch.
    news->setIsMine(true);
    talk->setChannelConnected(true);
    talk->setRightNavButton();
    EXPECT_FALSE(spins());
    EXPECT_FALSE(talk->powerButtonPressed());
    EXPECT_EQ(talk->toolMenu(), ToolMenuModeratorTools) << "the tools were recomputed";

    // The connecting status spins the item by itself, with no press waiting.
    news->setStatus(ContactStatusConnecting);
    talk->setRightNavButton();
    EXPECT_TRUE(spins()) << "the channel connects";
}

TEST_F(TalkScreenHeaderTest, ThePowerItemDisconnectsAnOnlineChannelAndConnectsItAgain) {
    test::Recorder<int> asked;
    for (const int id : {InternalCommandId::CONNECT_CHANNEL, InternalCommandId::DISCONNECT_CHANNEL}) {
        // The handler outlives the loop, so it copies the id and refers to the recorder, which
        // lives until the end of the test.
        hub->commandDispatchTable().add(id, [&asked, id](TovikClient&, const CommandValue&) { asked.add(id); });
    }
    const auto talk = show(news);
    // Looks the view up for each tap, since the item may have been rebuilt in between; at() fails
    // clearly when it is missing.
    auto power = [&] { return buttons(talk->navigationItem()->rightBarButtonItems()).at(1)->customView; };
    ASSERT_TRUE(ui.tap(power()));
    EXPECT_TRUE(talk->powerButtonPressed());
    EXPECT_FALSE(talk->channelConnected()) << "the item shows the state asked for at once";
    EXPECT_FALSE(news->isEnabled());
    // The screen's state is checked right after the tap, but the command is waited for, since it
    // need not have been dispatched by then.
    ASSERT_TRUE(test::eventually([&] { return asked.values().size() == 1; }));
    EXPECT_EQ(asked.values().back(), static_cast<int>(InternalCommandId::DISCONNECT_CHANNEL));

    // The recording handlers change no status, so the test plays the result of the disconnect
    // itself. The item is then rebuilt for an offline channel, and the next tap asks to connect.
    news->setStatus(ContactStatusOffline);
    talk->setRightNavButton();
    ui.pump();
    ASSERT_TRUE(ui.tap(power()));
    EXPECT_TRUE(talk->channelConnected());
    EXPECT_TRUE(news->isEnabled());
    ASSERT_TRUE(test::eventually([&] { return asked.values().size() == 2; }));
    EXPECT_EQ(asked.values().back(), static_cast<int>(InternalCommandId::CONNECT_CHANNEL));
}

TEST_F(TalkScreenHeaderTest, QuickDialIsPushedAndItsChoiceBecomesTheContact) {
    registerCommonNibs();
    // With the server setting on, it is the enterprise edition that adds the second left item, so
    // both are set before the screen opens.
    Version::setMesh(true);
    TovikConfig::get()->setServerSettings({{"quickDial", true}});
    const auto talk = show(bob);
    // Gives null when the item is missing, the tap fails or another screen is on top, so the
    // callers assert on the result before they use it.
    const auto dial = [&]() -> std::shared_ptr<QuickDialViewController> {
        const auto left = buttons(talk->navigationItem()->leftBarButtonItems());
        if (left.size() != 2 || !ui.tap(left[1]->customView)) return nullptr;
        ui.advance(1);
        return std::dynamic_pointer_cast<QuickDialViewController>(stack->topViewController());
    };
    auto screen = dial();
    ASSERT_NE(screen, nullptr);
    const auto shown = screen->arrayContacts();
    const auto row = std::find(shown.begin(), shown.end(), news);
    ASSERT_NE(row, shown.end());
    // The contact's place in the array is its row in section 0: were the channel the second entry,
    // the path would be {0, 1}.
    ASSERT_TRUE(ui.tap(screen->tableContacts()->cellForRowAtIndexPath({0, row - shown.begin()})));
    ui.advance(1);
    // The screen that opened quick dial is kept and takes the new contact; no second talk screen
    // is pushed.
    EXPECT_EQ(stack->topViewController(), talk);
    EXPECT_EQ(talk->contact(), news);

    // Opened again from the screen that now shows the channel, so closing without a choice must
    // leave the channel and not fall back to bob.
    screen = dial();
    ASSERT_NE(screen, nullptr);
    screen->closeWindow(nullptr);
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), talk) << "no choice only closes it";
    EXPECT_EQ(talk->contact(), news);
}

TEST_F(TalkScreenHeaderTest, TwoBackPressesGoBackOnce) {
    struct Opener : TalkViewDelegate {
        int asked = 0;
        void talkViewController(TalkViewController&) override { ++asked; }
    };
    // Hides the fixture's member of the same name; show still goes through the list screen held
    // there.
    const auto opener = std::make_shared<Opener>();
    const auto talk = show(bob);
    talk->setDelegate(opener);
    // This delegate merely counts and does not remove the screen, so the second press reaches the
    // same screen, which has to ignore it.
    talk->onBackPressed();
    talk->onBackPressed();
    EXPECT_EQ(opener->asked, 1);
}

// ---- Details ------------------------------------------------------------------------------------------

TEST_F(TalkScreenHeaderTest, VoteBalancesShowTheirSizeInTheirColourOrHide) {
    const auto talk = show(news);
    const auto& l = *talk->layout();
    // 3 against 5 is a balance of -2: the label gives the size, 2, and the minus shows as red with
    // the down arrow.
    talk->setReceivingVoteCount(3, 5);
    EXPECT_FALSE(l.labelReceivingVotes->hidden);
    EXPECT_EQ(l.labelReceivingVotes->text, "2");
    EXPECT_EQ(l.labelReceivingVotes->textColor, talk->colorVoteTextRed());
    EXPECT_EQ(l.imageReceivingVotes->image, ThemeSettings::imageNamed("down_arrow.png"));
    EXPECT_EQ(l.lcUsernameTrailingVoteImage->priority(), 999);
    // 4 against 4 leaves no balance. The label is hidden and emptied, and the name's constraint to
    // the end takes over the high priority from the one to the vote image.
    talk->setReceivingVoteCount(4, 4);
    EXPECT_TRUE(l.labelReceivingVotes->hidden);
    EXPECT_TRUE(l.labelReceivingVotes->text.empty());
    EXPECT_EQ(l.lcUsernameTrailingEnd->priority(), 999);

    // The sending balance, 6 - 1 = 5, goes to the extra details label, which also shows the
    // undelivered count in the next test.
    talk->setSendingVoteCount(6, 1);
    EXPECT_FALSE(l.labelExtraDetailsViewDefault->hidden);
    EXPECT_EQ(l.labelExtraDetailsViewDefault->text, "5");
    EXPECT_EQ(l.labelExtraDetailsViewDefault->textColor, talk->colorVoteTextGreen());
    EXPECT_EQ(l.imageExtraDetailsViewDefault->image, ThemeSettings::imageNamed("up_arrow.png"));
}

TEST_F(TalkScreenHeaderTest, NoUndeliveredMessageHidesTheDetailAndFreesTheTitle) {
    const auto talk = show(bob);
    const auto& l = *talk->layout();
    talk->setOfflineMessagesCount(3);
    EXPECT_EQ(l.labelExtraDetailsViewDefault->text, "3");
    EXPECT_FALSE(l.imageExtraDetailsViewDefault->hidden);
    EXPECT_EQ(l.lcTitleTrailingVoteImage->priority(), 999);
    // The two trailing constraints of the title trade places: the one to the image falls from 999
    // to 500 and the one to the end rises to 999, so the title may use the freed width.
    talk->setOfflineMessagesCount(0);
    EXPECT_TRUE(l.labelExtraDetailsViewDefault->hidden);
    EXPECT_TRUE(l.labelExtraDetailsViewDefault->text.empty());
    EXPECT_EQ(l.lcTitleTrailingEnd->priority(), 999);
    EXPECT_EQ(l.lcTitleTrailingVoteImage->priority(), 500);
}

TEST_F(TalkScreenHeaderTest, AnEnterpriseJobTitleMakesRoomBesideTheTitle) {
    Version::setMesh(true);
    // The title and the edition are in place before the screen opens.
    bob->setJobTitle("Driver");
    const auto talk = show(bob);
    const auto& l = *talk->layout();
    talk->hideExtraDetails(true);
    EXPECT_FALSE(l.labelJobTitle->hidden);
    EXPECT_EQ(l.labelJobTitle->text, "Driver");
    // 999 beats 750, so the title stops at the job label and does not run on to the end. Without
    // extra details, as in the test above, the end constraint has 999 itself.
    EXPECT_EQ(l.lcTitleTrailingJob->priority(), 999);
    EXPECT_EQ(l.lcTitleTrailingEnd->priority(), 750);
    EXPECT_TRUE(l.imageProfile->hidden) << "no picture in the enterprise edition";
    EXPECT_EQ(l.lcViewContainerLeadingEdge->priority(), 999);
}

}  // namespace
}  // namespace tovik
