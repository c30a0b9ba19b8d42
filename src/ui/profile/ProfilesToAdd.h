#pragma once

#include <memory>
#include <string>

#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

// The profiles a user's or channel's name opens from a search or a scanned code, to
// add it: the listed contact's own profile, else one that offers to add it; its
// profile data is asked for as it opens. Both come without the side-menu button and
// answer the delegate, which pushes them.

// Titled "menu_add_contact"; back answers the delegate too.
std::shared_ptr<UserProfileViewController> userProfileToAdd(
    const std::string& name, const std::shared_ptr<UserProfileViewControllerDelegate>& delegate);
// Mode listed or add, titled "add_channel"; its talk action comes back to the delegate
// instead of opening a talk screen itself.
std::shared_ptr<ChannelProfileViewController> channelProfileToAdd(
    const std::string& name, const std::shared_ptr<ChannelProfileViewControllerDelegate>& delegate);

}  // namespace tovik
