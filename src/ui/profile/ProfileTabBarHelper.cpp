/*
 * Builds and maintains the tab bar that shows a contact's or a channel's profile, users and
 * history screens. The two setup methods first resolve which tab to open, then build a navigation
 * stack for each tab that applies, hand the list to the tab bar controller, choose matching bar
 * images and select the resolved tab. The remaining methods work on a controller that is already
 * filled: they give it another contact, take its stacks back to their roots, or empty it. No state
 * is kept between calls; all of it lives in the controller and screens passed in or created here.
 */
#include "ui/profile/ProfileTabBarHelper.h"

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/Conversation.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {
namespace {

// False also when there is no client yet, so both setup methods then leave out the history tab.
bool historyAvailable() {
    auto client = Tovik::getClient();
    return client && client->isHistoryAvailable();
}

// Conversations get no profile tab, and in mesh mode nobody does. A null contact fails the cast
// and so counts as not being a conversation.
bool hasProfileTab(const std::shared_ptr<Contact>& contact) {
    return !Version::isMesh() && !std::dynamic_pointer_cast<Conversation>(contact);
}

// Null when the tab is not a navigation controller, such as the bare placeholder that
// clearTabController puts in; callers skip those tabs.
std::shared_ptr<kit::ui::NavigationController> tabStack(const std::shared_ptr<kit::ui::ViewController>& tab) {
    return std::dynamic_pointer_cast<kit::ui::NavigationController>(tab);
}

}  // namespace

// Built on the first call and kept until the program ends; every caller shares the one instance.
ProfileTabBarHelper& ProfileTabBarHelper::getInstance() {
    static ProfileTabBarHelper helper;
    return helper;
}

// Only ProfileTabChoose is resolved here; an explicit tab, or any value with a null contact, comes
// back unchanged. The contact's last active tab wins if it has one. Otherwise an echo contact
// opens on its profile and others on history. The result may name a tab that is not going to be
// built, so callers check that it exists before selecting it.
int ProfileTabBarHelper::activeTabFromContact(const std::shared_ptr<Contact>& contact, int currentTab) {
    if (!contact || currentTab != ProfileTabChoose) return currentTab;
    if (contact->lastActiveTab() != ProfileTabChoose) return contact->lastActiveTab();
    return contact->isEcho() ? ProfileTabProfile : ProfileTabHistory;
}

kit::ui::TabBarItem ProfileTabBarHelper::createTabItem(const std::string& titleKey, const std::string& image,
                                                       const std::string& selectedImage) {
    kit::ui::TabBarItem item;
    item.title = SystemHelper::localize(titleKey);
    item.image = ThemeSettings::imageNamed(image);
    item.selectedImage = ThemeSettings::imageNamed(selectedImage);
    return item;
}

// With threeTabs false the two-tab images are used, which also covers a channel with a lone users
// tab. The height must equal 667 exactly to get the "_6" images: at 667 with three tabs the pair
// is tabbar_3_6.png and tab_selected_6.png, at any other height tabbar_3.png and tab_selected.png.
void ProfileTabBarHelper::setTabBarImages(kit::ui::TabBarController& tabs, bool threeTabs) {
    const bool tall = kit::Screen::bounds().height() == 667;
    const char* background = threeTabs ? (tall ? "tabbar_3_6.png" : "tabbar_3.png")
                                       : (tall ? "tabbar_2_6.png" : "tabbar_2.png");
    const char* selection = threeTabs ? (tall ? "tab_selected_6.png" : "tab_selected.png")
                                      : (tall ? "tab_selected_2_6.png" : "tab_selected_2.png");
    tabs.tabBar()->backgroundImage = kit::ui::StretchableImage{ThemeSettings::imageNamed(background), {}};
    tabs.tabBar()->selectionIndicatorImage = kit::ui::StretchableImage{ThemeSettings::imageNamed(selection), {}};
}

// Tabs run profile, then history, each left out when it does not apply. The view controller
// becomes a screen's delegate only if it implements that screen's delegate interface; otherwise
// the cast hands over null.
void ProfileTabBarHelper::setupUserTabController(kit::ui::TabBarController& tabs,
                                                 const std::shared_ptr<Contact>& contact,
                                                 const std::shared_ptr<kit::ui::ViewController>& viewController,
                                                 bool fromTalkScreen, int tabIndex) {
    const int tab = activeTabFromContact(contact, tabIndex);
    std::vector<std::shared_ptr<kit::ui::ViewController>> screens;
    std::shared_ptr<kit::ui::ViewController> profileTab;
    std::shared_ptr<kit::ui::ViewController> historyTab;
    if (hasProfileTab(contact)) {
        auto profile = UserProfileViewController::initWithContact(contact);
        profile->title = SystemHelper::localize("title_profile");
        profile->setDelegate(std::dynamic_pointer_cast<UserProfileViewControllerDelegate>(viewController));
        profile->fromTalkScreen = fromTalkScreen;
        profileTab = SafeNavigationController::initWithRootViewController(profile);
        *profileTab->tabBarItem() = createTabItem("title_profile", "profile_tab_unsel.png", "profile_tab.png");
        screens.push_back(profileTab);
    }
    if (historyAvailable()) {
        auto history = HistoryExViewController::initWithContact(contact);
        history->fromTalkScreen = fromTalkScreen;
        history->setDelegate(std::dynamic_pointer_cast<HistoryViewExDelegate>(viewController));
        history->hideBottomBar = false;
        historyTab = SafeNavigationController::initWithRootViewController(history);
        *historyTab->tabBarItem() = createTabItem("title_history", "history_tab_unsel.png", "history_tab.png");
        screens.push_back(historyTab);
    }
    tabs.setViewControllers(screens);
    setTabBarImages(tabs, false);
    // A resolved tab that was not built selects nothing and leaves the choice to the tab bar
    // controller. For example, ProfileTabHistory without available history matches neither line,
    // and neither does ProfileTabUsers.
    if (tab == ProfileTabProfile && profileTab) tabs.setSelectedViewController(profileTab);
    if (tab == ProfileTabHistory && historyTab) tabs.setSelectedViewController(historyTab);
    // Records the tab that was asked for, not the one it resolved to.
    ScreenCreations::add("ProfileTabBarHelper setupUserTabController " + ScreenCreations::nameOf(contact) + " tab " +
                         std::to_string(tabIndex));
}

// Tabs run profile, users, history. The users tab is built in every case, so there are one to
// three: a conversation with history available gets users and history, and with them the two-tab
// images.
void ProfileTabBarHelper::setupChannelTabController(kit::ui::TabBarController& tabs,
                                                    const std::shared_ptr<Channel>& channel,
                                                    const std::shared_ptr<kit::ui::ViewController>& viewController,
                                                    bool fromTalkScreen, bool fromTrendingList, int tabIndex) {
    const int tab = activeTabFromContact(channel, tabIndex);
    // The controller may still hold another channel's screens; they are unwound and dropped before
    // new ones are built.
    clearTabController(tabs);
    tabs.delegate = std::dynamic_pointer_cast<kit::ui::TabBarControllerDelegate>(viewController);
    std::vector<std::shared_ptr<kit::ui::ViewController>> screens;
    std::shared_ptr<kit::ui::ViewController> profileTab;
    std::shared_ptr<kit::ui::ViewController> historyTab;
    if (hasProfileTab(channel)) {
        auto profile =
            ChannelProfileViewController::initWithChannel(channel, ChannelProfileViewController::kModeListed);
        profile->setDelegate(std::dynamic_pointer_cast<ChannelProfileViewControllerDelegate>(viewController));
        profile->fromTalkScreen = fromTalkScreen;
        profile->fromTrendingList = fromTrendingList;
        auto profileStack = std::make_shared<kit::ui::NavigationController>();
        profileStack->setViewControllers({profile}, false);
        profileTab = profileStack;
        *profileTab->tabBarItem() = createTabItem("title_profile", "profile_tab_unsel.png", "profile_tab.png");
        screens.push_back(profileTab);
    }
    auto users = ChannelUsersViewController::initWithContact(channel);
    users->setDelegate(std::dynamic_pointer_cast<ChannelUsersViewDelegate>(viewController));
    users->fromTalkScreen = fromTalkScreen;
    users->fromTrendingList = fromTrendingList;
    auto usersTab = SafeNavigationController::initWithRootViewController(users);
    *usersTab->tabBarItem() = createTabItem("title_users", "userlist_tab_unsel.png", "userlist_tab.png");
    screens.push_back(usersTab);
    if (historyAvailable()) {
        auto history = HistoryExViewController::initWithContact(channel);
        history->setDelegate(std::dynamic_pointer_cast<HistoryViewExDelegate>(viewController));
        history->fromTalkScreen = fromTalkScreen;
        history->fromTrendingList = fromTrendingList;
        historyTab = SafeNavigationController::initWithRootViewController(history);
        *historyTab->tabBarItem() = createTabItem("title_history", "history_tab_unsel.png", "history_tab.png");
        screens.push_back(historyTab);
    }
    // A lone users tab needs no bar to choose from.
    users->hidesBottomBarWhenPushed = screens.size() == 1;
    // Counted before the list is moved into the controller on the next line, after which its size
    // can't be relied on.
    const bool threeTabs = screens.size() == 3;
    tabs.setViewControllers(std::move(screens));
    setTabBarImages(tabs, threeTabs);
    if (tab == ProfileTabProfile && profileTab) tabs.setSelectedViewController(profileTab);
    // Needs no null check, unlike its neighbours, as the users tab is always there.
    if (tab == ProfileTabUsers) tabs.setSelectedViewController(usersTab);
    if (tab == ProfileTabHistory && historyTab) tabs.setSelectedViewController(historyTab);
    ScreenCreations::add("ProfileTabBarHelper setupChannelTabController " + ScreenCreations::nameOf(channel) + " tab " +
                         std::to_string(tabIndex));
}

// Reuses the existing tabs for another contact instead of rebuilding them. Each stack is first
// popped to its root, so no pushed screen still shows the former contact. The set of tabs and
// their images stay as they were set up.
void ProfileTabBarHelper::updateTabController(kit::ui::TabBarController& tabs,
                                              const std::shared_ptr<Contact>& contact) {
    for (const auto& tab : tabs.viewControllers()) {
        const auto stack = tabStack(tab);
        if (!stack) continue;
        stack->popToRootViewControllerAnimated(false);
        // Taking the front of an empty list would be undefined.
        if (stack->viewControllers().empty()) continue;
        const auto& root = stack->viewControllers().front();
        // The root's type decides how it takes the contact. The profile and users screens want a
        // channel and receive null if the contact is not one; history takes any contact. Roots of
        // other types are left alone.
        if (auto profile = std::dynamic_pointer_cast<ChannelProfileViewController>(root)) {
            profile->setAChannel(std::dynamic_pointer_cast<Channel>(contact));
        } else if (auto users = std::dynamic_pointer_cast<ChannelUsersViewController>(root)) {
            users->setChannel(std::dynamic_pointer_cast<Channel>(contact));
        } else if (auto history = std::dynamic_pointer_cast<HistoryExViewController>(root)) {
            history->setContact(contact);
        }
    }
}

// Anything presented over the stack is dismissed before the pop, and neither step is animated.
void ProfileTabBarHelper::unwind(const std::shared_ptr<kit::ui::ViewController>& tab) {
    const auto stack = tabStack(tab);
    if (!stack) return;
    if (stack->presentedViewController()) stack->dismissViewControllerAnimated(false);
    stack->popToRootViewControllerAnimated(false);
}

// The chosen tab is matched by pointer and keeps its pushed screens; a null or foreign one means
// that every tab is unwound.
void ProfileTabBarHelper::popOtherViews(kit::ui::TabBarController& tabs,
                                        const std::shared_ptr<kit::ui::ViewController>& chosen) {
    for (const auto& tab : tabs.viewControllers())
        if (tab != chosen) unwind(tab);
}

void ProfileTabBarHelper::popAllViews(kit::ui::TabBarController& tabs) {
    for (const auto& tab : tabs.viewControllers()) unwind(tab);
}

// Leaves the controller with one empty screen as its only tab. Each old stack also has its root
// replaced by that same placeholder, so it lets go of its screens even if something else still
// holds the stack.
void ProfileTabBarHelper::clearTabController(kit::ui::TabBarController& tabs) {
    auto placeholder = std::make_shared<EmptyViewController>();
    for (const auto& tab : tabs.viewControllers()) {
        const auto stack = tabStack(tab);
        if (!stack) continue;
        unwind(stack);
        stack->setViewControllers({placeholder}, false);
    }
    // Replaced only after the loop, which walks the controller's current tabs.
    tabs.setViewControllers({placeholder});
}

}  // namespace tovik
