#pragma once

#include <memory>

#include "kit/ui/TabBarController.h"

namespace tovik {

class Channel;
class Contact;

// Fills and clears the tab bar screens of a user's or a channel's profile. Stands
// in for the full helper: a user's tab bar gets its profile tab, a channel's its
// profile, users and history tabs, each in its own navigation stack; the clearing
// works on whatever tabs there are. Main thread only.
class ProfileTabBarHelper {
public:
    static ProfileTabBarHelper& getInstance();

    // Each tab's presented screen dismissed, each tab popped to its first screen.
    void popAllViews(kit::ui::TabBarController& tabs);
    // The same for every tab but the chosen one.
    void popOtherViews(kit::ui::TabBarController& tabs, const std::shared_ptr<kit::ui::ViewController>& chosen);
    // Tab: 1 profile, 2 users, 3 history, 0 the contact's last one.
    void setupChannelTabController(kit::ui::TabBarController& tabs, const std::shared_ptr<Channel>& channel,
                                   const std::shared_ptr<kit::ui::ViewController>& viewController, bool fromTalkScreen,
                                   bool fromTrendingList, int tabIndex);
    void setupUserTabController(kit::ui::TabBarController& tabs, const std::shared_ptr<Contact>& contact,
                                const std::shared_ptr<kit::ui::ViewController>& viewController, bool fromTalkScreen,
                                int tabIndex);

private:
    ProfileTabBarHelper() = default;
    static void clearTab(const std::shared_ptr<kit::ui::ViewController>& tab);
};

}  // namespace tovik
