// The screens the channel profile opens for staff: the staff lists and the blocked
// and muted lists from its staff buttons, and the owner's web path editor. When a
// staff list reports back the profile pops it and reads the admin details again,
// since the list may have changed them. Main thread.
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

namespace {

template <class Screen, class Delegate>
void pushList(ChannelProfileViewController& profile, const std::shared_ptr<Channel>& channel,
              const std::shared_ptr<Delegate>& opener) {
    if (!Tovik::getClient()->signedIn() || !channel) return;
    auto list = Screen::initWithChannel(channel);
    list->delegate = opener;
    if (const auto navigation = profile.navigationController()) navigation->pushViewController(list, true);
}

void popAndRefresh(ChannelProfileViewController& profile) {
    if (const auto navigation = profile.navigationController()) navigation->popViewControllerAnimated(true);
    if (const auto& channel = profile.aChannel())
        Tovik::getClient()->getChannelAdminDetails(channel->name().value_or(""));
}

}  // namespace

void ChannelProfileViewController::onButtonAdmins() {
    pushList<AdminsViewController>(*this, aChannel(), std::static_pointer_cast<AdminsViewDelegate>(self()));
}

void ChannelProfileViewController::onButtonModerators() {
    pushList<ModeratorsViewController>(*this, aChannel(), std::static_pointer_cast<ModeratorsViewDelegate>(self()));
}

void ChannelProfileViewController::onButtonTrustedUsers() {
    pushList<TrustedUsersViewController>(*this, aChannel(),
                                         std::static_pointer_cast<TrustedUsersViewDelegate>(self()));
}

void ChannelProfileViewController::onButtonBlockedUsers() {
    pushList<BlockedUsersViewController>(*this, aChannel(), std::static_pointer_cast<BlockedUsersViewDelegate>(self()));
}

void ChannelProfileViewController::onButtonMutedUsers() {
    pushList<MutedChannelUsersViewController>(*this, aChannel(),
                                              std::static_pointer_cast<MutedUsersViewDelegate>(self()));
}

void ChannelProfileViewController::adminsViewController(AdminsViewController&) { popAndRefresh(*this); }
void ChannelProfileViewController::moderatorsViewController(ModeratorsViewController&) { popAndRefresh(*this); }
void ChannelProfileViewController::trustedUsersViewController(TrustedUsersViewController&) { popAndRefresh(*this); }

// The blocked and muted lists release without waiting: the profile only pops them.
void ChannelProfileViewController::blockedUsersViewController(BlockedUsersViewController&) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChannelProfileViewController::mutedChannelUsersViewController(MutedChannelUsersViewController&) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ChannelProfileViewController::editPath() {
    auto editor = ChannelProfileEditPathViewController::initWithPath(eProfile ? eProfile->path() : "");
    editor->delegate = std::static_pointer_cast<ChannelProfileEditPathViewDelegate>(self());
    if (const auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void ChannelProfileViewController::channelProfileEditPathViewController(ChannelProfileEditPathViewController& screen) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    if (!screen.isValid() || !eProfile) return;
    eProfile->setPath(screen.currentPath());
    setRightButton();
    reloadData();
}

}  // namespace tovik
