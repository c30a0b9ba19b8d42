#include "ui/profile/UserProfileViewController.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithContact(
    const std::shared_ptr<Contact>& user) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->contact_ = user;
    ScreenCreations::add("UserProfileViewController initWithContact: " + ScreenCreations::nameOf(user));
    return screen;
}

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithChannelUser(
    const std::shared_ptr<ChannelUser>& user, const std::shared_ptr<Channel>& channel) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->channelUser_ = user;
    screen->contact_ = channel;
    ScreenCreations::add("UserProfileViewController initWithChannelUser:withChannel: " +
                         ScreenCreations::nameOf(channel));
    return screen;
}

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithContactRequest(
    const std::shared_ptr<ContactRequestNotificationEvent>& request) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->contactRequest_ = request;
    ScreenCreations::add("UserProfileViewController initWithContactRequest:");
    return screen;
}

void UserProfileViewController::answer(int results, const nlohmann::json& data) {
    if (const auto opener = delegate_.lock()) opener->userProfileViewController(*this, contact_, results, data);
}

}  // namespace tovik
