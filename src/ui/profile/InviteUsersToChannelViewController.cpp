#include "ui/profile/InviteUsersToChannelViewController.h"

#include "contacts/Channel.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

InviteUsersToChannelViewController::InviteUsersToChannelViewController() {
    ScreenCreations::add("InviteUsersToChannelViewController init");
}

std::shared_ptr<InviteUsersToChannelViewController> InviteUsersToChannelViewController::initWithChannel(
    const std::shared_ptr<Channel>& channel) {
    auto screen = std::make_shared<InviteUsersToChannelViewController>();
    screen->channel_ = channel;
    ScreenCreations::add("InviteUsersToChannelViewController initWithChannel " + ScreenCreations::nameOf(channel));
    return screen;
}

void InviteUsersToChannelViewController::answer() {
    if (const auto opener = delegate_.lock()) opener->inviteUsersToChannelViewController(*this);
}

}  // namespace tovik
