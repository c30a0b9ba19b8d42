#include "ui/profile/InviteUsersToChannelViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

InviteUsersToChannelViewController::InviteUsersToChannelViewController() {
    ScreenCreations::add("InviteUsersToChannelViewController init");
}

void InviteUsersToChannelViewController::answer() {
    if (const auto opener = delegate_.lock()) opener->inviteUsersToChannelViewController(*this);
}

}  // namespace tovik
