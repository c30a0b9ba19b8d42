#include "ui/profile/ProfileTabBarHelper.h"

#include "contacts/Channel.h"
#include "config/ThemeSettings.h"
#include "contacts/Contact.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NavigationController.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/ScreenCreations.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

ProfileTabBarHelper& ProfileTabBarHelper::getInstance() {
    static ProfileTabBarHelper helper;
    return helper;
}

void ProfileTabBarHelper::clearTab(const std::shared_ptr<kit::ui::ViewController>& tab) {
    if (tab->presentedViewController()) tab->dismissViewControllerAnimated(false);
    if (const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab))
        stack->popToRootViewControllerAnimated(false);
}

void ProfileTabBarHelper::popAllViews(kit::ui::TabBarController& tabs) {
    for (const auto& tab : tabs.viewControllers()) clearTab(tab);
}

void ProfileTabBarHelper::popOtherViews(kit::ui::TabBarController& tabs,
                                        const std::shared_ptr<kit::ui::ViewController>& chosen) {
    for (const auto& tab : tabs.viewControllers())
        if (tab != chosen) clearTab(tab);
}

void ProfileTabBarHelper::setupChannelTabController(kit::ui::TabBarController& tabs,
                                                    const std::shared_ptr<Channel>& channel,
                                                    const std::shared_ptr<kit::ui::ViewController>& viewController,
                                                    bool fromTalkScreen, bool fromTrendingList, int tabIndex) {
    auto profile = std::make_shared<ChannelProfileViewController>();
    profile->setAChannel(channel);
    auto users = ChannelUsersViewController::initWithContact(channel);
    users->setDelegate(std::dynamic_pointer_cast<ChannelUsersViewDelegate>(viewController));
    users->fromTalkScreen = fromTalkScreen;
    users->fromTrendingList = fromTrendingList;
    auto usersTab = SafeNavigationController::initWithRootViewController(users);
    usersTab->tabBarItem()->title = SystemHelper::localize("title_users");
    usersTab->tabBarItem()->image = ThemeSettings::imageNamed("userlist_tab_unsel.png");
    usersTab->tabBarItem()->selectedImage = ThemeSettings::imageNamed("userlist_tab.png");
    auto history = HistoryExViewController::initWithContact(channel);
    history->setDelegate(std::dynamic_pointer_cast<HistoryViewExDelegate>(viewController));
    history->fromTalkScreen = fromTalkScreen;
    history->fromTrendingList = fromTrendingList;
    auto historyTab = SafeNavigationController::initWithRootViewController(history);
    historyTab->tabBarItem()->title = SystemHelper::localize("title_history");
    historyTab->tabBarItem()->image = ThemeSettings::imageNamed("history_tab_unsel.png");
    historyTab->tabBarItem()->selectedImage = ThemeSettings::imageNamed("history_tab.png");
    auto profileTab = SafeNavigationController::initWithRootViewController(profile);
    profileTab->tabBarItem()->title = SystemHelper::localize("title_profile");
    tabs.setViewControllers({profileTab, usersTab, historyTab});
    const int tab = tabIndex == 0 && channel ? channel->lastActiveTab() : tabIndex;
    tabs.setSelectedIndex(tab == 2 ? 1 : tab == 3 ? 2 : 0);
    ScreenCreations::add("ProfileTabBarHelper setupChannelTabController " + ScreenCreations::nameOf(channel) + " tab " +
                         std::to_string(tabIndex));
}

void ProfileTabBarHelper::setupUserTabController(kit::ui::TabBarController& tabs,
                                                 const std::shared_ptr<Contact>& contact,
                                                 const std::shared_ptr<kit::ui::ViewController>&, bool, int tabIndex) {
    tabs.setViewControllers(
        {SafeNavigationController::initWithRootViewController(UserProfileViewController::initWithContact(contact))});
    ScreenCreations::add("ProfileTabBarHelper setupUserTabController " + ScreenCreations::nameOf(contact) + " tab " +
                         std::to_string(tabIndex));
}

}  // namespace tovik
