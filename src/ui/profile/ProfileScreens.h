#pragma once

#include <memory>
#include <string>

#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class Channel;
class ChannelInvitation;
class ChannelProfileViewController;
class Contact;
class ContactRequestNotificationEvent;
class UserProfileViewController;

class UserProfileViewDelegate {
public:
    virtual ~UserProfileViewDelegate() = default;
    // result 5: the requester was added as a contact.
    virtual void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                           int result, const std::string& data) = 0;
};

class ChannelProfileViewDelegate {
public:
    virtual ~ChannelProfileViewDelegate() = default;
    // result 1: the channel was joined.
    virtual void channelProfileViewController(ChannelProfileViewController& screen, int result) = 0;
};

// Least forms of the profile screens: what they were opened with and for whom.
class ProfileScreen : public kit::ui::ViewController {
public:
    bool showSlideMenuButton = true;
    bool fromTalkScreen = false;
    bool isModal = false;
};

class UserProfileViewController : public ProfileScreen {
public:
    static std::shared_ptr<UserProfileViewController> initWithContactRequest(
        std::shared_ptr<ContactRequestNotificationEvent> request) {
        auto screen = std::make_shared<UserProfileViewController>();
        screen->contactRequest = std::move(request);
        return screen;
    }
    std::shared_ptr<ContactRequestNotificationEvent> contactRequest;
    std::weak_ptr<UserProfileViewDelegate> delegate;
};

class ChannelProfileViewController : public ProfileScreen {
public:
    static std::shared_ptr<ChannelProfileViewController> initWithChannelInvitation(
        std::shared_ptr<ChannelInvitation> invitation, int mode) {
        auto screen = std::make_shared<ChannelProfileViewController>();
        screen->invitation = std::move(invitation);
        screen->mode = mode;
        return screen;
    }
    std::shared_ptr<ChannelInvitation> invitation;
    int mode = 0;
    // The channel the profile shows, once known.
    std::shared_ptr<Channel> aChannel;
    std::weak_ptr<ChannelProfileViewDelegate> delegate;
};

// The profile tab bar's helpers. Least form: takes each tab back to its first screen.
class ProfileTabBarHelper {
public:
    static void popAllViews(kit::ui::TabBarController& tabs) {
        for (const auto& tab : tabs.viewControllers()) {
            if (auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(tab)) {
                stack->popToRootViewControllerAnimated(false);
            }
        }
    }
};

}  // namespace tovik
