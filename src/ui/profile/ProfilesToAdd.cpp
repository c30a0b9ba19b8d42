/*
 * Builds a configured but not yet pushed profile screen for a name, for a user or for a channel.
 * Both functions first ask the client for the name's profile data, then look the name up in the
 * contact list and choose between the listed entry and a fresh one made from the bare name. The
 * caller gets the screen with its delegate, flags and title set.
 */
#include "ui/profile/ProfilesToAdd.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {

std::shared_ptr<UserProfileViewController> userProfileToAdd(
    const std::string& name, const std::shared_ptr<UserProfileViewControllerDelegate>& delegate) {
    Tovik::getClient()->getUserProfileMetaData(name);
    const auto list = Tovik::getContactList();
    // A missing contact list counts like an unlisted name: the screen then offers to add a User
    // made on the spot.
    const auto listed = list ? list->getUser(name) : nullptr;
    auto profile = listed ? UserProfileViewController::initWithContact(listed)
                          : UserProfileViewController::initWithAddContact(User::initWithName(name));
    profile->setDelegate(delegate);
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    profile->backToDelegate = true;
    profile->title = SystemHelper::localize("menu_add_contact");
    return profile;
}

std::shared_ptr<ChannelProfileViewController> channelProfileToAdd(
    const std::string& name, const std::shared_ptr<ChannelProfileViewControllerDelegate>& delegate) {
    Tovik::getClient()->getChannelProfileMetaData(name);
    const auto list = Tovik::getContactList();
    const auto listed = list ? list->getChannel(name) : nullptr;
    auto profile =
        listed ? ChannelProfileViewController::initWithChannel(listed, ChannelProfileViewController::kModeListed)
               : ChannelProfileViewController::initWithChannel(Channel::initWithName(name),
                                                               ChannelProfileViewController::kModeAdd);
    profile->setDelegate(delegate);
    profile->fromTalkScreen = true;
    profile->slideMenuButtonHidden = true;
    profile->title = SystemHelper::localize("add_channel");
    return profile;
}

}  // namespace tovik
