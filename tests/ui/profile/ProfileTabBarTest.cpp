/*
 * Checks how ProfileTabBarHelper fills, updates, prunes and clears a tab bar for users, channels
 * and group conversations. The fixture signs ann in on the test network; a test then sets the
 * edition flag, the history setting or the screen height where it matters, calls the helper on the
 * shared tab bar and reads back titles, selection, images and root screens. Those inputs live
 * outside the fixture, so they are set before the set-up call that depends on them. Tabs are
 * navigation stacks, so checks on a tab's screen go through the root of its stack.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

std::string text(const std::string& key) { return SystemHelper::localize(key); }

test::UiHarness::Setup onTestnet() {
    test::UiHarness::Setup setup;
    setup.network = true;
    return setup;
}

// The screen that opens the tab bars; it hears every tab screen's answer.
class Opener : public kit::ui::ViewController, public kit::ui::TabBarControllerDelegate {};

// ann signed in on the test network, with a tab bar to fill.
class ProfileTabBar : public testing::Test {
protected:
    ProfileTabBar() : ui(onTestnet()) {}
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
    // signed-in user; TearDown still runs.
    void SetUp() override { ASSERT_TRUE(ui.signIn("ann", "pw")); }
    // The mesh flag and the screen bounds are static and outlive the fixture; left as a test set
    // them, they would change the tabs and images the next test gets.
    void TearDown() override {
        Version::setMesh(false);
        kit::Screen::setBounds(savedBounds);
    }
    // Writes into the live configuration map, adding the key if it is absent. Call it before the
    // set-up whose tabs it should affect.
    static void enableHistory(bool on) { (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = on; }
    // Gives an empty title when nothing is selected, so a bar without tabs can be compared in the
    // same table as the others.
    std::string selectedTitle() const {
        const auto selected = tabs->selectedViewController();
        return selected ? selected->tabBarItem()->title : "";
    }
    // A missing image gives an empty name, so the comparison with a file name fails with a
    // readable message instead of dereferencing null.
    static std::string imageName(const std::optional<kit::ui::StretchableImage>& image) {
        return image && image->image ? image->image->name() : "";
    }
    // Unwraps a tab to the first screen of its navigation stack. The result is null if the tab is
    // no navigation controller, if its stack is empty or if the root is not a T, so checking it
    // for null also checks the screen's type.
    template <typename T>
    static std::shared_ptr<T> rootOf(const std::shared_ptr<kit::ui::ViewController>& tab) {
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
        return stack && !stack->viewControllers().empty()
                   ? std::dynamic_pointer_cast<T>(stack->viewControllers().front())
                   : nullptr;
    }

    test::UiHarness ui;
    // Initialised after ui, because members follow declaration order, and before a test body can
    // change the bounds; TearDown relies on that.
    const kit::Rect savedBounds = kit::Screen::bounds();
    // The tab bar gives its delegate back through lock(), so it does not own it; the fixture has
    // to keep the opener alive.
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<kit::ui::TabBarController> tabs = std::make_shared<kit::ui::TabBarController>();
};

// A group conversation goes through either set-up.
enum class Kind { User, Echo, Channel, Conversation, ConversationAsChannel };

// Each row sets all the inputs, runs one set-up on a new tab bar and compares what the bar shows.
// The two set-ups differ in the tabs they can offer: users appears only through the channel one,
// so the same conversation yields history alone through one and users with history through the
// other.
TEST_F(ProfileTabBar, TheSetUpsChooseTheirTabsByEditionHistoryKindAndIndex) {
    const std::string P = text("title_profile"), U = text("title_users"), H = text("title_history");
    struct Case {
        const char* name;
        Kind kind;
        bool enterprise;
        bool history;
        // Names a tab by a fixed number, not by its place in the bar: 1 profile, 2 users, 3
        // history. With 3 a conversation showing only users and history selects history, the
        // second of two. With 0 the contact's last active tab decides.
        int tabIndex;
        // Uses the same numbers as tabIndex, with 0 for unknown. An unknown last tab opens history
        // for bob but profile for echo.
        int lastActiveTab;
        // At 667 the image names end in "_6"; at 568 they have no such ending.
        double height;
        std::vector<std::string> titles;
        std::string selected;
        // Without the ".png" that the comparison adds. The number in the name follows the tab
        // count, but bars with one tab or none also use the images for two.
        std::string background;
        std::string indicator;
    };
    // To trace one row: "channel, history off" asks for tab 3, which is not there, so profile is
    // selected; its two tabs at height 568 take tabbar_2 and tab_selected_2.
    const std::vector<Case> cases = {
        {"user, last tab unknown: history", Kind::User, false, true, 0, 0, 568, {P, H}, H, "tabbar_2", "tab_selected_2"},
        {"user, last tab profile", Kind::User, false, true, 0, 1, 568, {P, H}, P, "tabbar_2", "tab_selected_2"},
        {"user, index 2 selects nothing", Kind::User, false, true, 2, 1, 568, {P, H}, P, "tabbar_2", "tab_selected_2"},
        {"user, history off falls back", Kind::User, false, false, 0, 0, 667, {P}, P, "tabbar_2_6",
         "tab_selected_2_6"},
        {"echo's first visit: profile", Kind::Echo, false, true, 0, 0, 568, {P, H}, P, "tabbar_2", "tab_selected_2"},
        {"user, enterprise", Kind::User, true, true, 1, 0, 568, {H}, H, "tabbar_2", "tab_selected_2"},
        {"user set-up of a conversation", Kind::Conversation, false, true, 1, 0, 568, {H}, H, "tabbar_2",
         "tab_selected_2"},
        {"user set-up, nothing to show", Kind::Conversation, false, false, 0, 0, 568, {}, "", "tabbar_2",
         "tab_selected_2"},
        {"channel, three tabs, 667", Kind::Channel, false, true, 2, 0, 667, {P, U, H}, U, "tabbar_3_6",
         "tab_selected_6"},
        {"channel, last tab history", Kind::Channel, false, true, 0, 3, 568, {P, U, H}, H, "tabbar_3",
         "tab_selected"},
        {"channel, history off", Kind::Channel, false, false, 3, 0, 568, {P, U}, P, "tabbar_2", "tab_selected_2"},
        {"channel, enterprise", Kind::Channel, true, true, 1, 0, 568, {U, H}, U, "tabbar_2", "tab_selected_2"},
        {"conversation: users and history", Kind::ConversationAsChannel, false, true, 3, 0, 568, {U, H}, H, "tabbar_2",
         "tab_selected_2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Version::setMesh(c.enterprise);
        enableHistory(c.history);
        kit::Screen::setBounds({0, 0, 320, c.height});
        // A new bar for each case keeps the tabs, selection and images of the case before from
        // passing for this one's.
        tabs = std::make_shared<kit::ui::TabBarController>();
        std::shared_ptr<Contact> contact;
        if (c.kind == Kind::User) contact = User::initWithName("bob");
        if (c.kind == Kind::Echo) contact = User::initWithName("echo");
        if (c.kind == Kind::Channel) contact = Channel::initWithName("news");
        if (c.kind == Kind::Conversation || c.kind == Kind::ConversationAsChannel)
            contact = Conversation::initWithId("c1", "Friends", std::nullopt, 3, "bob", 0);
        // Set before the set-up, which turns to it in the rows where tabIndex is 0.
        contact->setLastActiveTab(c.lastActiveTab);
        auto& helper = ProfileTabBarHelper::getInstance();
        if (c.kind == Kind::Channel || c.kind == Kind::ConversationAsChannel)
            helper.setupChannelTabController(*tabs, std::dynamic_pointer_cast<Channel>(contact), opener, false, true,
                                             c.tabIndex);
        else
            helper.setupUserTabController(*tabs, contact, opener, true, c.tabIndex);
        EXPECT_EQ(ui.tabTitles(*tabs), c.titles);
        EXPECT_EQ(selectedTitle(), c.selected);
        EXPECT_EQ(imageName(tabs->tabBar()->backgroundImage), c.background + ".png");
        EXPECT_EQ(imageName(tabs->tabBar()->selectionIndicatorImage), c.indicator + ".png");
    }
}

TEST_F(ProfileTabBar, EveryTabScreenShowsTheContactWithTheCallerAsDelegate) {
    enableHistory(true);
    auto news = Channel::initWithName("news");
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabs, news, opener, true, true, 1);
    // Fatal, because the lines below index the tabs: profile at 0, users at 1, history at 2.
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    EXPECT_EQ(tabs->delegate.lock(), opener);
    auto profile = rootOf<ChannelProfileViewController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->aChannel(), news);
    // Both flags are passed as true in the set-up call above; the history screen is checked for
    // the second one further down.
    EXPECT_TRUE(profile->fromTalkScreen && profile->fromTrendingList);
    auto users = rootOf<ChannelUsersViewController>(tabs->viewControllers()[1]);
    ASSERT_TRUE(users);
    EXPECT_FALSE(users->hidesBottomBarWhenPushed);
    auto history = rootOf<HistoryExViewController>(tabs->viewControllers()[2]);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->contact(), news);
    EXPECT_TRUE(history->fromTrendingList);
    ui.setRootViewController(tabs);
    ui.pump();
    ui.saveScreen("profile_tabs_channel");
    // The flag is read after view() for both history screens. For the one built by hand,
    // hideBottomBar is set before that call, and that alone makes its result differ.
    history->view();
    EXPECT_FALSE(history->hidesBottomBarWhenPushed) << "one tab of three keeps the bar";
    auto pushedAlone = HistoryExViewController::initWithContact(news);
    pushedAlone->hideBottomBar = true;
    pushedAlone->view();
    EXPECT_TRUE(pushedAlone->hidesBottomBarWhenPushed) << "the opener asked for no bar";

    // A lone users tab hides the bar.
    Version::setMesh(true);
    // The mesh edition takes the profile tab away and this setting the history tab, which leaves
    // one of the three.
    enableHistory(false);
    // Fills the same bar again: a size of 1 afterwards shows that a set-up replaces the earlier
    // three tabs and does not add to them.
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabs, news, opener, false, false, 0);
    ASSERT_EQ(tabs->viewControllers().size(), 1u);
    users = rootOf<ChannelUsersViewController>(tabs->viewControllers()[0]);
    ASSERT_TRUE(users);
    EXPECT_TRUE(users->hidesBottomBarWhenPushed);
    ui.pump();
    EXPECT_TRUE(tabs->tabBar()->hidden);
}

TEST_F(ProfileTabBar, TheSwapHandsTheContactToEachRootAndClearingReleasesTheTabScreens) {
    enableHistory(true);
    auto news = Channel::initWithName("news");
    auto& helper = ProfileTabBarHelper::getInstance();
    helper.setupChannelTabController(*tabs, news, opener, false, false, 2);
    ui.setRootViewController(tabs);
    ui.pump();
    // The test holds on to these two stacks across the swap, so the checks below show that the
    // helper works on the existing stacks.
    const auto usersTab = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->viewControllers()[1]);
    const auto historyTab = std::dynamic_pointer_cast<kit::ui::NavigationController>(tabs->viewControllers()[2]);
    ASSERT_TRUE(usersTab && historyTab);
    // An extra screen on each stack makes the later popping visible: a depth of 2 has to fall back
    // to 1.
    usersTab->pushViewController(std::make_shared<EmptyViewController>(), false);
    historyTab->pushViewController(std::make_shared<EmptyViewController>(), false);
    ui.pump();

    auto sports = Channel::initWithName("sports");
    helper.updateTabController(*tabs, sports);
    ui.pump();
    EXPECT_EQ(usersTab->viewControllers().size(), 1u);
    EXPECT_EQ(historyTab->viewControllers().size(), 1u);
    EXPECT_EQ(rootOf<ChannelProfileViewController>(tabs->viewControllers()[0])->aChannel(), sports);
    EXPECT_EQ(rootOf<ChannelUsersViewController>(usersTab)->channel(), sports);
    EXPECT_EQ(rootOf<HistoryExViewController>(historyTab)->contact(), sports);

    usersTab->pushViewController(std::make_shared<EmptyViewController>(), false);
    historyTab->pushViewController(std::make_shared<EmptyViewController>(), false);
    ui.pump();
    // Spares the stack it is given: users keeps its two screens while history drops to its root.
    helper.popOtherViews(*tabs, usersTab);
    ui.pump();
    EXPECT_EQ(usersTab->viewControllers().size(), 2u);
    EXPECT_EQ(historyTab->viewControllers().size(), 1u);

    // Held weakly so that this pointer does not itself keep the screen alive.
    std::weak_ptr<kit::ui::ViewController> users = usersTab->viewControllers().front();
    helper.clearTabController(*tabs);
    ui.pump();
    // Clearing leaves one empty screen as the only tab, not a bar without tabs.
    ASSERT_EQ(tabs->viewControllers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<EmptyViewController>(tabs->viewControllers().front()));
    // Either outcome counts as released. The test still owns usersTab, which may keep its root
    // alive, so a screen that survives must at least have no parent.
    EXPECT_TRUE(users.expired() || users.lock()->parentViewController() == nullptr);
}

}  // namespace
}  // namespace tovik
