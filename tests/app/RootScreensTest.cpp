// The side menu's root screens as the shell builds them: the first list screen on
// the container's first appearance, the screens dropped in the background and
// built again on the return, with the talk screen back on top when it showed.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "harness/UiHarness.h"
#include "hub/Recents.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/Window.h"
#include "support/StoredAccount.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsSlideViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

// Drives the application's shared delegate together with a harness that runs the loop and the
// clock. Because that delegate outlives a single test, the tests set the flag, the last screen and
// the contacts they rely on before the container is shown.
class RootScreensTest : public ::testing::Test {
protected:
    // The account comes first, since the recents loaded next are its own. The record of created
    // screens is emptied last, so it starts with what the test itself builds.
    void SetUp() override {
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "pw", "", false));
        // As the sign-in leaves them: the account's recents in memory.
        Recents::loadRecents();
        ScreenCreations::clear();
    }
    // The container made as the launch makes it, shown in the application's window.
    std::shared_ptr<Slydeck> showContainer() {
        // Has to be set before the container appears: without the flag an appearance builds
        // nothing and the placeholder stays, as a test below shows.
        app.setCreatingRoot(true);
        app.removeNavBar();
        app.window()->makeKeyAndVisible();
        ui.pump();
        return app.menuController();
    }
    // Looks the stack up anew at each call. Dropping and rebuilding the screens replaces it, so a
    // stack kept from before the drop is the old one.
    std::shared_ptr<kit::ui::NavigationController> rootStack() const {
        return TovikAppDelegate::sharedInstance().menuController()->rootViewController();
    }
    // The talk screen for bob over the root's list screen, as the list opens it;
    // bob is the hub's active contact when selected.
    std::shared_ptr<TalkViewController> talkToBob(bool selected = true) {
        if (selected) hub->setActiveContact(bob);
        auto talk = TalkViewController::initWithContact(bob);
        // The delegate is the list screen, which is on top only until the push below; set
        // afterwards, the lookup would find the talk screen itself. The cast gives null if the top
        // is not one of the application's own screens.
        talk->setDelegate(std::dynamic_pointer_cast<TovikViewController>(rootStack()->topViewController()));
        rootStack()->pushViewController(talk, false);
        ui.pump();
        return talk;
    }

    test::UiHarness ui;
    TovikAppDelegate& app = TovikAppDelegate::sharedInstance();
    // A reference, bound when the fixture is made and thus before SetUp activates the account. It
    // reads the pointer as it is at the time of use, where a copy would keep the earlier one.
    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    std::shared_ptr<User> bob = User::initWithName(std::string("bob"));
    std::shared_ptr<Channel> news = Channel::initWithName(std::string("news"));
};

// One start situation: the code of the screen shown last, what is listed, and the code of the list
// screen that must be built. The name serves both as test name and as part of the saved picture's
// name.
struct RootCase {
    const char* name;
    int lastActiveScreen;
    bool recents, user, channel;
    int expected;
};

class RootChoiceTest : public RootScreensTest, public ::testing::WithParamInterface<RootCase> {};

// The codes are 13 for the channels, 16 for the contacts and 29 for the recents. If the last
// screen was one of these it is built again, even with nothing in it. Otherwise recents win if
// there are any, then the contacts if a user is listed, then the channels if there is just a
// channel; with nothing listed it is the contacts.
TEST_P(RootChoiceTest, TheFirstAppearanceBuildsThePanelsAndTheChosenListScreen) {
    const auto& c = GetParam();
    // A recents entry is for bob, so he is listed in that case as well, even where the row says no
    // user.
    if (c.user || c.recents) hub->getContactList()->add(bob);
    if (c.channel) hub->getContactList()->add(news);
    if (c.recents) Recents::addEntry(bob, "hello", true, "", "", "", false);
    // Set before the container is shown, because the choice is made during its first appearance.
    app.setLastActiveScreen(c.lastActiveScreen);
    // Taken before the build, to prove afterwards that the left menu was replaced and not just
    // kept.
    const auto placeholderMenu = app.menuController()->leftViewController();

    const auto deck = showContainer();
    const auto stack = rootStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->viewControllers().size(), 1u);
    const auto screen = std::dynamic_pointer_cast<StandInListScreen>(stack->topViewController());
    // The tree of screens is printed when the top is of another class, the placeholder for
    // example.
    ASSERT_NE(screen, nullptr) << ui.tree();
    EXPECT_EQ(screen->screenCode(), c.expected);
    EXPECT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(Tovik::getVisibleScreen(), c.expected);
    EXPECT_NE(deck->leftViewController(), nullptr);
    EXPECT_NE(deck->leftViewController(), placeholderMenu) << "a new left menu";
    EXPECT_NE(std::dynamic_pointer_cast<RecentsSlideViewController>(deck->rightViewController()), nullptr);
    EXPECT_FALSE(deck->leftVisible());
    EXPECT_DOUBLE_EQ(stack->view()->frame().x(), 0);
    ui.saveScreen(std::string("root-") + c.name);

    // The notifications held meanwhile wait until the root has settled.
    EXPECT_TRUE(app.creatingRoot());
    // The flag must still be up 0.01 s before the delay ends and down when it is reached. Until
    // then incoming notifications are held, so an earlier drop would let them act on a root that
    // is still settling.
    ui.advance(Slydeck::kDelayedAlertsSeconds - 0.01);
    EXPECT_TRUE(app.creatingRoot());
    ui.advance(0.01);
    EXPECT_FALSE(app.creatingRoot());
}

INSTANTIATE_TEST_SUITE_P(Roots, RootChoiceTest,
                         ::testing::Values(RootCase{"ChannelsShownLast", 13, true, true, false, 13},
                                           RootCase{"ContactsShownLast", 16, true, false, true, 16},
                                           RootCase{"RecentsShownLast", 29, false, false, false, 29},
                                           RootCase{"OtherScreenWithRecents", 40, true, false, true, 29},
                                           RootCase{"NoRecentsAUserListed", 0, false, true, true, 16},
                                           RootCase{"NoRecentsOnlyAChannel", 0, false, false, true, 13},
                                           RootCase{"TheTalkScreenNothingListed", 34, false, false, false, 16}),
                         [](const auto& info) { return info.param.name; });

// First the container appears without the creating flag: placeholder, left menu and missing right
// panel stay as they were, and no screen is made. Then it is built properly and made to appear
// again, which must not build a second time.
TEST_F(RootScreensTest, NothingIsRebuiltWhileTheRootIsNotBeingCreated) {
    const auto deck = app.menuController();
    const auto placeholder = deck->rootViewController();
    const auto menu = deck->leftViewController();
    app.removeNavBar();
    app.window()->makeKeyAndVisible();
    ui.pump();
    EXPECT_EQ(deck->rootViewController(), placeholder);
    EXPECT_NE(std::dynamic_pointer_cast<EmptyViewController>(placeholder->topViewController()), nullptr);
    EXPECT_EQ(deck->leftViewController(), menu);
    EXPECT_EQ(deck->rightViewController(), nullptr);
    EXPECT_TRUE(ScreenCreations::lines().empty());

    // Built once, the root stays through another appearance after the replay.
    app.addNavBar();
    ui.pump();
    showContainer();
    // Lets the creating flag drop. The next appearance therefore comes with the flag down, which
    // is the state in which the built root has to be left alone.
    ui.advance(Slydeck::kDelayedAlertsSeconds);
    const auto built = deck->rootViewController();
    ASSERT_NE(built, placeholder);
    // Adding and removing the bar again makes the container go and come back; the loop runs in
    // between so that both changes take effect.
    app.addNavBar();
    ui.pump();
    app.removeNavBar();
    ui.pump();
    EXPECT_EQ(deck->rootViewController(), built);
}

// The whole round trip: the contacts list with bob's talk screen on top, the drop, and the return.
// What survives the drop is the code 16, the mark that the talk screen showed, and the hub's
// active contact; the screens themselves are built anew from these.
TEST_F(RootScreensTest, TheTalkScreenOverAListIsDroppedInTheBackgroundAndComesBackOnTop) {
    hub->getContactList()->add(bob);
    app.setLastActiveScreen(16);
    const auto oldDeck = showContainer();
    ui.advance(Slydeck::kDelayedAlertsSeconds);
    talkToBob();
    ASSERT_EQ(Tovik::getVisibleScreen(), ScreenNameTable::kTalkScreen);
    // Held on purpose, so that the old stack can be examined after the container has let go of it.
    const auto oldStack = rootStack();

    // Remembers the list screen's code and the talk screen's mark, and takes the window's root and
    // the container's three controllers away.
    app.unLoadViews();
    EXPECT_TRUE(app.uiUnloadedInBackground());
    EXPECT_EQ(app.lastActiveScreen(), 16);
    EXPECT_TRUE(app.talkScreenVisible());
    EXPECT_EQ(app.window()->rootViewController(), nullptr);
    EXPECT_EQ(oldDeck->leftViewController(), nullptr);
    EXPECT_EQ(oldDeck->rightViewController(), nullptr);
    EXPECT_EQ(oldDeck->getRootController(), nullptr);
    EXPECT_EQ(oldStack->viewControllers().size(), 1u) << "popped to its list screen";

    // From here the record holds the screens made by the return alone, which lets the comparison
    // below be exact.
    ScreenCreations::clear();
    app.reloadViews();
    ui.pump();
    const auto stack = rootStack();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->viewControllers().size(), 2u) << ui.tree();
    const auto list = std::dynamic_pointer_cast<ContactsViewController>(stack->viewControllers().front());
    const auto talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->contact(), bob);
    EXPECT_EQ(Tovik::getVisibleScreen(), ScreenNameTable::kTalkScreen);
    // The mark is used up by the return. If it stayed set, a later rebuild could put a talk screen
    // on top that had not been showing.
    EXPECT_FALSE(app.talkScreenVisible()) << "taken once";
    // The full list in order: the right panel, the list screen, then the talk screen over it. It
    // would also reveal a screen that was built twice.
    EXPECT_EQ(ScreenCreations::lines(),
              (std::vector<std::string>{"RecentsSlideViewController init", "ContactsViewController init",
                                        "TalkViewController initWithContact: bob"}));
    ui.saveScreen("root-talk-screen-restored");

    // Its back button returns to the list screen under it.
    talk->backPressed();
    // Time for the pop to finish before the top of the stack and the registered screen code are
    // read.
    ui.advance(kFastSeconds);
    EXPECT_EQ(stack->topViewController(), list);
    EXPECT_EQ(Tovik::getVisibleScreen(), ContactsViewController::kScreenCode);
}

// The talk screen shows for bob, but he is not the hub's active contact. The check after the drop
// confirms that the mark was set, so the list comes back alone for want of a contact and not
// because the talk screen was overlooked.
TEST_F(RootScreensTest, WithoutAnActiveContactTheListComesBackAlone) {
    hub->getContactList()->add(bob);
    app.setLastActiveScreen(16);
    showContainer();
    ui.advance(Slydeck::kDelayedAlertsSeconds);
    talkToBob(false);
    app.unLoadViews();
    ASSERT_TRUE(app.talkScreenVisible());
    app.reloadViews();
    ui.pump();
    ASSERT_NE(rootStack(), nullptr);
    EXPECT_EQ(rootStack()->viewControllers().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<ContactsViewController>(rootStack()->topViewController()), nullptr);
}

enum class Kind { Recents, Contacts, Channels, Talk, Other, Placeholder };

// Makes a fresh screen for one entry of a table row. "Other" is a plain controller that is neither
// a list nor the talk screen. The placeholder leaves the switch and is made by the last return,
// which also gives the function a result for a value outside the enumeration.
std::shared_ptr<kit::ui::ViewController> screenOf(Kind kind) {
    switch (kind) {
        case Kind::Recents:
            return std::make_shared<RecentsViewController>();
        case Kind::Contacts:
            return std::make_shared<ContactsViewController>();
        case Kind::Channels:
            return std::make_shared<ChannelViewController>();
        case Kind::Talk:
            return std::make_shared<TalkViewController>();
        case Kind::Other:
            return std::make_shared<kit::ui::ViewController>();
        case Kind::Placeholder:
            break;
    }
    return std::make_shared<EmptyViewController>();
}

// Which root stacks the background keeps: only a list screen on top, or the talk
// screen straight over one while it shows, may go.
TEST_F(RootScreensTest, WhichScreensTheBackgroundDrops) {
    const int talkCode = ScreenNameTable::kTalkScreen;
    // The stack is listed from the bottom up, and "visible" is the code registered as showing. A
    // row that is kept expects 0 and false in the last two columns; a row that may go expects the
    // code of its list screen, 13 for the channels even when the talk screen lies on top.
    const struct {
        const char* name;
        std::vector<Kind> stack;
        int visible;
        bool kept;
        int lastActive;
        bool talkVisible;
    } cases[] = {
        {"the recents", {Kind::Recents}, 29, false, 29, false},
        {"the contacts", {Kind::Contacts}, 16, false, 16, false},
        {"the channels", {Kind::Channels}, 13, false, 13, false},
        {"the talk screen over the channels", {Kind::Channels, Kind::Talk}, talkCode, false, 13, true},
        {"the talk screen over the channels, another code registered",
         {Kind::Channels, Kind::Talk},
         40,
         true,
         0,
         false},
        {"the talk screen over another screen", {Kind::Contacts, Kind::Other, Kind::Talk}, talkCode, true, 0, false},
        {"a profile over the contacts", {Kind::Contacts, Kind::Other}, 40, true, 0, false},
        {"the placeholder", {Kind::Placeholder}, 0, true, 0, false},
    };
    const auto deck = app.menuController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<kit::ui::ViewController>> screens;
        for (const Kind kind : c.stack) screens.push_back(screenOf(kind));
        auto stack = SafeNavigationController::initWithRootViewController(screens.front());
        // Puts the whole row in place at once; the stack was first made with the bottom screen
        // alone.
        stack->setViewControllers(screens, false);
        deck->setRootViewController(stack);
        // Registered by hand, which allows a row where the talk screen is on top but 40 is the
        // code showing. That mismatch is enough to keep the stack.
        Tovik::setVisibleScreen(c.visible);
        // This call comes first because it also sets the two values read below. The rows share one
        // delegate: the talk screen over the channels leaves 13 and true, and the next row, which
        // is kept, must find them back at 0 and false.
        EXPECT_EQ(app.otherWindowsVisible(), c.kept);
        EXPECT_EQ(app.lastActiveScreen(), c.lastActive);
        EXPECT_EQ(app.talkScreenVisible(), c.talkVisible);
    }
}

TEST_F(RootScreensTest, AModalScreenOfTheMenuKeepsAListScreenAndForgetsIt) {
    showContainer();
    ui.advance(Slydeck::kDelayedAlertsSeconds);
    // Presented on the container, over a contacts list that could otherwise be dropped. The modal
    // screen makes the answer "keep", and the last screen's code goes back to 0.
    app.menuController()->presentViewController(std::make_shared<kit::ui::ViewController>(), false);
    ui.pump();
    EXPECT_TRUE(app.otherWindowsVisible());
    EXPECT_EQ(app.lastActiveScreen(), 0);
    // Does nothing while the modal screen is up: the window keeps its root and the application is
    // not marked as unloaded.
    app.unLoadViews();
    EXPECT_FALSE(app.uiUnloadedInBackground());
    EXPECT_NE(app.window()->rootViewController(), nullptr);
}

TEST_F(RootScreensTest, TheShellHearsWhetherTheLeftMenuShows) {
    showContainer();
    ui.advance(Slydeck::kDelayedAlertsSeconds);
    const auto deck = app.menuController();
    EXPECT_FALSE(app.isLeftNavigationVisible());
    // The flag is checked directly after this call, with no time run in between.
    deck->showLeftController(false);
    // The menu tells the shell as it appears (signed out, it goes again as the time runs).
    EXPECT_TRUE(app.isLeftNavigationVisible());
    ui.saveScreen("root-left-menu-open");
    ui.advance(Slydeck::kSlideSeconds);
    deck->showRootController(false);
    // The menu has to finish sliding away before the shell is asked again; then it must report the
    // menu as hidden.
    ui.advance(Slydeck::kSlideSeconds);
    EXPECT_FALSE(app.isLeftNavigationVisible());
    deck->showLeftController(false);
    ui.advance(Slydeck::kSlideSeconds);
    // Opened once more above, the menu is now dropped together with the other screens, and the
    // shell must not go on reporting it as visible.
    app.unLoadViews();
    EXPECT_FALSE(app.isLeftNavigationVisible()) << "dropped with the screens";
}

}  // namespace
}  // namespace tovik
