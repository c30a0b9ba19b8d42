#pragma once

#include <memory>
#include <string>

#include "kit/ui/TabBarController.h"

namespace tovik {

class Channel;
class Contact;

// The tab numbers of a contact's tab bar, also kept in Contact::lastActiveTab.
enum ProfileTabIndex {
    ProfileTabChoose = 0,  // the contact's last tab, else profile for the echo user, else history
    ProfileTabProfile = 1,
    ProfileTabUsers = 2,  // channels only
    ProfileTabHistory = 3,
};

// Fills a tab bar with the profile, users and history screens of one user or
// channel, each tab a navigation stack, and unwinds and empties it again. The caller
// creates, holds and pushes the tab bar and becomes every tab screen's delegate.
// Holds no state. Main thread only.
class ProfileTabBarHelper {
public:
    static ProfileTabBarHelper& getInstance();

    // No profile tab in the enterprise edition or for a group conversation; a
    // history tab while history is available.
    void setupUserTabController(kit::ui::TabBarController& tabs, const std::shared_ptr<Contact>& contact,
                                const std::shared_ptr<kit::ui::ViewController>& viewController, bool fromTalkScreen,
                                int tabIndex);
    // Profile (as above), users always, history while available; a lone users tab
    // hides the bar.
    void setupChannelTabController(kit::ui::TabBarController& tabs, const std::shared_ptr<Channel>& channel,
                                   const std::shared_ptr<kit::ui::ViewController>& viewController, bool fromTalkScreen,
                                   bool fromTrendingList, int tabIndex);
    // Every tab back at its root screen, which then shows the contact; what a tab
    // presents stays.
    void updateTabController(kit::ui::TabBarController& tabs, const std::shared_ptr<Contact>& contact);
    // Every tab but the chosen one: its presented screen dismissed, back at its root.
    void popOtherViews(kit::ui::TabBarController& tabs, const std::shared_ptr<kit::ui::ViewController>& chosen);
    void popAllViews(kit::ui::TabBarController& tabs);
    // Every tab unwound and the tab bar left with one empty screen, so that the tab
    // screens are released.
    void clearTabController(kit::ui::TabBarController& tabs);

    static int activeTabFromContact(const std::shared_ptr<Contact>& contact, int currentTab);

private:
    ProfileTabBarHelper() = default;
    static kit::ui::TabBarItem createTabItem(const std::string& titleKey, const std::string& image,
                                             const std::string& selectedImage);
    // The bar's background and selection images by tab count and screen height.
    static void setTabBarImages(kit::ui::TabBarController& tabs, bool threeTabs);
    static void unwind(const std::shared_ptr<kit::ui::ViewController>& tab);
};

}  // namespace tovik
