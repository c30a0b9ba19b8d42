// The left menu signed in on the network: its rows and their rebuilds, the badges,
// the row picks and the root screens they install, the touch filter, the status
// choice, the sign-in screen on credential errors and the audio-route notice.
#include <gtest/gtest.h>

#include <thread>

#include "LeftMenuFixture.h"
#include "support/IncomingChannelInvites.h"
#include "config/TovikConfig.h"
#include "contacts/User.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NotificationEvents.h"
#include "kit/audio/AudioSession.h"
#include "kit/clock/Clock.h"
#include "kit/ui/NotificationCenter.h"
#include "ptt/BlueToothLE.h"
#include "signin/AccountManager.h"
#include "ui/account/SignInViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

using kit::audio::AudioSession;

class LeftNavigationMenuTest : public test::LeftMenuFixture {
protected:
    void SetUp() override { start(); }
    // Looks a row up by its type because the positions shift when rows come and go. The index in
    // items() is also the cell's row. Null when the section has no such row.
    std::shared_ptr<NavigationTableViewCell> cellOfType(int section, int rowType) const {
        const auto rows = menu->items(section);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->rowType == rowType) return menu->cachedCell(section, i);
        }
        return nullptr;
    }
    std::shared_ptr<User> bob() const { return hub()->getContactList()->getUser("bob"); }
};

TEST_F(LeftNavigationMenuTest, TheRowsOfEachSectionAndTheFirstRootScreen) {
    EXPECT_EQ(rowTypes(0), (std::vector<int>{LeftRowAudio, LeftRowStatus}));
    EXPECT_TRUE(rowTypes(1).empty()) << "no talk partner yet";
    EXPECT_EQ(rowTypes(2), (std::vector<int>{LeftRowRecents, LeftRowContacts, LeftRowChannels}));
    EXPECT_EQ(rowTypes(3), (std::vector<int>{LeftRowOptions}));
    auto& table = *menu->layout()->leftNavigation;
    EXPECT_EQ(menu->heightForHeaderInSection(table, 1), 0.0) << "the empty section's bar";
    for (int section : {0, 2, 3}) EXPECT_EQ(menu->heightForHeaderInSection(table, section), 2.0) << section;
    EXPECT_EQ(menu->heightForRowAtIndexPath(table, {0, 0}), 88.0);
    EXPECT_EQ(menu->heightForRowAtIndexPath(table, {0, 1}), 44.0);
    // bob is listed and there are no recents: the contacts screen is the first root.
    EXPECT_NE(std::dynamic_pointer_cast<ContactsViewController>(rootTop()), nullptr);

    // Gives the menu a talk partner, which fills section 1. The rebuild is forced because one
    // asked for so soon after the start could be skipped by the throttle.
    AccountManager::setLastContact("bob", 0);
    menu->setTableArray(true);
    ui->pump();
    EXPECT_EQ(rowTypes(1), std::vector<int>{LeftRowCurrent});
    EXPECT_EQ(menu->heightForHeaderInSection(table, 1), 2.0);
    EXPECT_EQ(cellOfType(1, LeftRowCurrent)->labelText->text, bob()->displayName());
}

// A rebuild makes new item objects, so comparing the first item's pointer tells whether one ran.
// With T as the time of the first rebuild: a plain one at T+2 is skipped, a forced one at T+2 runs
// without moving the window, another plain one at T+2 is skipped, and one at T+7 runs.
TEST_F(LeftNavigationMenuTest, AThrottledRebuildRunsOnceInFiveSecondsAndAForcedOneLeavesTheWindow) {
    ui->advance(LeftNavigationViewController::kRebuildIntervalSeconds + 1);
    menu->setTableArray();
    const double window = menu->lastNotificationUpdate();
    EXPECT_DOUBLE_EQ(window, kit::Clock::nowSinceReferenceDate());
    const auto first = menu->items(2).front();

    ui->advance(2);
    menu->setTableArray();
    EXPECT_EQ(menu->items(2).front(), first) << "skipped within the window";
    menu->setTableArray(true);
    const auto forced = menu->items(2).front();
    EXPECT_NE(forced, first) << "a forced rebuild runs";
    EXPECT_DOUBLE_EQ(menu->lastNotificationUpdate(), window) << "and leaves the window where it was";
    menu->setTableArray();
    EXPECT_EQ(menu->items(2).front(), forced);

    ui->advance(LeftNavigationViewController::kRebuildIntervalSeconds);
    menu->setTableArray();
    EXPECT_NE(menu->items(2).front(), forced);
}

// The row needs both a connection and a name equal to "tovik button" without regard to case.
// "TOVIK BUTTON" qualifies, "Tovik Button 2" connects but has more in its name, and "tovik button"
// has the name but never connects.
TEST_F(LeftNavigationMenuTest, TheFindRowOnlyForAConnectedTovikButtonByAnyCase) {
    struct Case {
        const char* name;
        bool connects;
        bool shown;
    } cases[] = {
        {"TOVIK BUTTON", true, true},
        {"Tovik Button 2", true, false},
        {"tovik button", false, false},
    };
    TovikConfig::get()->setBlueToothLe(true);
    hub()->startStopBlueToothLe();
    ASSERT_NE(Tovik::getBlueToothLe(), nullptr);
    int n = 0;
    for (const auto& c : cases) {
        // Each peripheral needs its own identifier: n completes the first group to 11111111,
        // 11111112 and 11111113.
        kit::bluetooth::FakeCentral::PeripheralSpec spec{c.name, "1111111" + std::to_string(++n) +
                                                                     "-2222-3333-4444-555555555555", {}, -60};
        spec.gatt.push_back({"ffe0", {{"ffe1"}}});
        const auto peripheral = central->addPeripheral(spec);
        // Ten failures are held ready, so that a retry does not connect after all.
        if (!c.connects) central->failNextConnect(10);
        Tovik::getBlueToothLe()->connectPeripheral(peripheral);
        // The connection is made on the central's thread: a late one would not count yet.
        if (c.connects) {
            ASSERT_TRUE(waitFor([&] { return BlueToothLE::isPeripheralConnected(peripheral); })) << c.name;
        }
        ui->pump();
        menu->setTableArray(true);
        const auto types = rowTypes(3);
        EXPECT_EQ(std::find(types.begin(), types.end(), LeftRowFindButton) != types.end(), c.shown) << c.name;
        EXPECT_EQ(types.back(), LeftRowOptions) << c.name;
        // Otherwise the connected button would still be there when the next case looks at its
        // rows.
        Tovik::getBlueToothLe()->disconnectActivePeripheral();
        ui->pump();
    }
}

// Counts up to and including 1000 are written out. Above that the count is cut to whole thousands,
// so 1500 / 1000 = 1 gives "1K+". Zero hides the badge.
TEST_F(LeftNavigationMenuTest, BadgesShowTheCountUpToAThousandAndThenWholeThousands) {
    struct Case {
        int64_t count;
        bool shown;
        const char* text;
    } cases[] = {{0, false, ""}, {7, true, "7"}, {1000, true, "1000"}, {1500, true, "1K+"}};
    for (const auto& c : cases) {
        test::holdIncomingChannelInvites(c.count);
        menu->setTableArray(true);
        ui->pump();
        const auto cell = cellOfType(2, LeftRowChannels);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(!cell->labelBadge->hidden, c.shown) << c.count;
        if (c.shown) {
            EXPECT_EQ(cell->labelBadge->text, c.text) << c.count;
        }
    }
}

// At first the menu does not hold the recents screen. The first pick adopts the one at the bottom
// of the stack and merely closes the menu; only the second pick, with that screen held, goes back
// from the talk screen to it.
TEST_F(LeftNavigationMenuTest, RecentsOverATalkScreenKeepsItUntilTheRecentsScreenIsHeld) {
    auto recents = std::make_shared<RecentsViewController>();
    auto stack = SafeNavigationController::initWithRootViewController(recents);
    auto talk = TalkViewController::initWithContact(bob());
    stack->pushViewController(talk, false);
    deck->setRootViewController(stack);
    openMenu();
    ASSERT_EQ(menu->recentsView(), nullptr);

    menu->selectController(LeftRowRecents, 2);
    ui->advance(Slydeck::kSlideSeconds);
    EXPECT_EQ(menu->recentsView(), recents) << "the stack's own screen is held now";
    EXPECT_EQ(rootTop(), talk) << "the talk screen stays";
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_EQ(menu->contactsView(), nullptr) << "only one list screen is held";

    openMenu();
    menu->selectController(LeftRowRecents, 2);
    ui->advance(Slydeck::kSlideSeconds);
    EXPECT_EQ(rootTop(), recents) << "held: back to the recents screen";
    EXPECT_EQ(deck->rootViewController(), stack) << "the same stack";
    EXPECT_FALSE(deck->leftVisible());
}

// The edge lies between 279 and 281 on a 320 wide screen and between 373 and 375 on a 414 wide
// one, which fits the width less 40. The touch at 300 on the wide screen would fail with an edge
// fixed at 280.
TEST_F(LeftNavigationMenuTest, TheTouchFilterDropsOnlyTouchesBeyondTheVisibleMenu) {
    struct Case {
        double width, x;
        bool ignored;
    } cases[] = {{320, 279, false}, {320, 281, true}, {414, 300, false}, {414, 373, false}, {414, 375, true}};
    // The bounds are shared by the whole process, so they are put back at the end. A failed EXPECT
    // does not leave the test, so the end is still reached.
    const auto saved = kit::Screen::bounds();
    kit::ui::Touch touch;
    touch.view = menu->layout()->leftNavigation;
    for (const auto& c : cases) {
        kit::Screen::setBounds({0, 0, c.width, saved.height()});
        touch.location = {c.x, 200};
        // The filter answers false either way, so the recognizer does not get the touch. Its real
        // result is what it leaves in ignoreRowSelect().
        EXPECT_FALSE(menu->shouldReceiveTouch(*menu->layout()->leftNavigation->gestureRecognizers().front(), touch));
        EXPECT_EQ(menu->ignoreRowSelect(), c.ignored) << c.width << " " << c.x;
    }
    kit::Screen::setBounds(saved);
}

TEST_F(LeftNavigationMenuTest, ChoosingOfflineSignsOutAndSolo) {
    AccountManager::setLastContact("bob", 0);
    ASSERT_TRUE(ui->tap(cellOfType(0, LeftRowStatus)));
    ui->advance(0.5);
    auto choice = presented<SelectionViewController>();
    ASSERT_NE(choice, nullptr) << ui->tree();
    EXPECT_EQ(choice->selection, UiStatusAvailable);
    EXPECT_EQ(choice->arraySelections.size(), 4u);
    EXPECT_TRUE(choice->showCancel);
    ui->saveScreen("left-menu-status-choice");

    // Cancelled: nothing changes but the stored account.
    menu->selectionViewController(*choice, SelectionViewDelegate::kCancelled);
    ui->advance(0.5);
    EXPECT_EQ(deck->presentedViewController(), nullptr);
    EXPECT_TRUE(hub()->signedIn());
    EXPECT_EQ(hub()->getOnlineStatus(), 1);

    // Solo is a flag beside the online status: the hub's status stays 1 while the account's
    // soloMode goes up. Choosing offline then sets the stored status to 0 and takes the flag down.
    menu->processStatusSelection(UiStatusSolo);
    EXPECT_EQ(hub()->getOnlineStatus(), 1);
    EXPECT_TRUE(AccountManager::getActiveAccount()->soloMode());
    EXPECT_TRUE(hub()->solo());
    ASSERT_NE(hub()->activeContact(), nullptr);
    EXPECT_EQ(hub()->activeContact()->name(), "bob");

    menu->processStatusSelection(UiStatusOffline);
    EXPECT_TRUE(waitFor([] { return hub()->signedOut(); }));
    EXPECT_EQ(AccountManager::getActiveAccount()->onlineStatus(), 0);
    EXPECT_FALSE(AccountManager::getActiveAccount()->soloMode());
    EXPECT_EQ(autoSignIns, 0);
}

TEST_F(LeftNavigationMenuTest, CredentialErrorsBringUpOneSignInScreen) {
    struct Case {
        int code;
        bool signIn;
    } cases[] = {{1, true}, {2, true}, {42, true}, {38, false}};
    for (const auto& c : cases) {
        // Sent twice because a second error can arrive while the sign-in screen is up. The stack
        // size of 1 below shows that the screen is not pushed again.
        for (int i = 0; i < 2; ++i) menu->onEvent(ErrorEvent::initWithError(c.code));
        ui->advance(0.5);
        const auto screen = presented<SignInViewController>();
        EXPECT_EQ(screen != nullptr, c.signIn) << c.code;
        if (screen) {
            EXPECT_EQ(screen->error()->errorCode(), c.code);
            EXPECT_EQ(screen->account()->username(), "alice");
            auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
            EXPECT_EQ(stack->viewControllers().size(), 1u) << "not stacked twice";
            // Ends the screen through the delegate call, so that the next code starts with nothing
            // presented.
            menu->signInViewController(*screen, true, screen->account());
            ui->advance(0.5);
        }
        EXPECT_EQ(deck->presentedViewController(), nullptr) << c.code;
    }
}

TEST_F(LeftNavigationMenuTest, WithoutStoredAccountsTheWelcomeScreenShows) {
    for (const auto& account : AccountManager::getAccountList()) AccountManager::removeAccount(account);
    EXPECT_TRUE(menu->setDefaultView(false));
    EXPECT_EQ(app().window()->rootViewController(), app().navController());
}

TEST_F(LeftNavigationMenuTest, ARouteNoticeFromAnotherThreadReloadsTheMenuOnTheMainThread) {
    AudioSession::shared().setRoute({{}, {{kit::audio::port::kLineOut, "Dock"}}});
    menu->reloadData();
    ui->pump();
    const auto audio = cellOfType(0, LeftRowAudio);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->labelText->text, "Dock");
    // A notice is dropped while this is true, as the next test shows.
    ASSERT_FALSE(menu->viewInAppear());
    AudioSession::shared().setRoute({{}, {{kit::audio::port::kHeadphones, "Headphones"}}});
    std::thread poster([] {
        kit::ui::NotificationCenter::defaultCenter().post(LeftNavigationViewController::kAudioRouteChanged);
    });
    // Once the thread is joined the post has been made for certain, so the unchanged label shows
    // that the work was left for the main thread and is not merely late.
    poster.join();
    EXPECT_EQ(audio->labelText->text, "Dock") << "not on the poster's thread";
    ui->pump();
    EXPECT_EQ(audio->labelText->text, "Headphones");
    // The observer lives with the open menu: one while it shows, none after it closes.
    EXPECT_EQ(menu->audioObserverCount(), 1);
    closeMenu();
    EXPECT_EQ(menu->audioObserverCount(), 0);
}

// viewInAppear() is already true after loading, before the menu is ever shown, and a notice in
// that time does nothing: the label keeps "Dock" although the route has changed.
TEST_F(LeftNavigationMenuTest, ARouteNoticeBeforeTheFirstAppearanceEndsIsDropped) {
    AudioSession::shared().setRoute({{}, {{kit::audio::port::kLineOut, "Dock"}}});
    // Loaded, its cells filled, not yet shown: the appearance will reload it.
    auto fresh = std::make_shared<LeftNavigationViewController>();
    fresh->view();
    // The cells are filled after a delay, and without them there would be no audio label to
    // compare.
    ui->advance(LeftNavigationViewController::kLoadCellsDelaySeconds);
    ASSERT_TRUE(fresh->viewInAppear());
    const auto audio = fresh->cachedCell(0, 0);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->labelText->text, "Dock");
    AudioSession::shared().setRoute({{}, {{kit::audio::port::kHeadphones, "Headphones"}}});
    // What its observer runs once the appearance has begun.
    fresh->onAudioRouteChanged();
    ui->pump();
    EXPECT_EQ(audio->labelText->text, "Dock");
}

TEST_F(LeftNavigationMenuTest, TheMenuSignedInWithBadgesAndSignedOut) {
    // The audio session is shared, so the route is set here and not taken over from another test.
    AudioSession::shared().setRoute({{}, {{kit::audio::port::kBuiltInSpeaker, "Speaker"}}});
    test::holdIncomingChannelInvites(3);
    hub()->saveNotification(ContactRequestNotificationEvent::initWithName("dave", kit::Clock::now()));
    menu->setTableArray(true);
    ui->pump();
    EXPECT_EQ(cellOfType(0, LeftRowAudio)->labelText->text, "Speaker");
    EXPECT_EQ(cellOfType(0, LeftRowStatus)->labelRight->text, SystemHelper::localize("status_available"));
    EXPECT_EQ(menu->layout()->labelUser->text, "alice");
    ui->saveScreen("left-menu-signed-in");

    ASSERT_TRUE(signOutAndWait());
    openMenu();
    EXPECT_EQ(cellOfType(0, LeftRowStatus)->labelRight->text, SystemHelper::localize("status_offline"));
    EXPECT_TRUE(menu->layout()->spinnerSigninSignout->hidden);
    ui->saveScreen("left-menu-signed-out");
}

class WideLeftNavigationMenuTest : public test::LeftMenuFixture {
protected:
    void SetUp() override { start({414, 736}); }
};

TEST_F(WideLeftNavigationMenuTest, ATapOnTheRightOfARowStillSelectsIt) {
    const auto rows = menu->items(2);
    ASSERT_EQ(rows.at(2)->rowType, LeftRowChannels);
    const auto centre = rowCentre(2, 2);
    // x = 300 is beyond the 280 at which the menu ends on a 320 wide screen and within the 374 of
    // this one. The row's centre gives only the height.
    ui->tapAt({300, centre.y});
    EXPECT_FALSE(menu->ignoreRowSelect());
    EXPECT_TRUE(waitFor([this] {
        return std::dynamic_pointer_cast<ChannelViewController>(rootTop()) != nullptr && !deck->leftVisible();
    })) << ui->tree();
}

}  // namespace
}  // namespace tovik
