#include "ui/profile/ChannelProfileViewController.h"

#include "contacts/Channel.h"
#include "contacts/ChannelInvitation.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<ChannelProfileViewController> ChannelProfileViewController::initWithChannelInvitation(
    const std::shared_ptr<ChannelInvitation>& invitation, int mode) {
    auto screen = std::make_shared<ChannelProfileViewController>();
    screen->invitation_ = invitation;
    screen->mode_ = mode;
    ScreenCreations::add("ChannelProfileViewController initWithChannelInvitation:andMode: " + std::to_string(mode));
    return screen;
}

void ChannelProfileViewController::answer(int result) {
    if (const auto opener = delegate_.lock()) opener->channelProfileViewController(*this, result);
}

}  // namespace tovik
