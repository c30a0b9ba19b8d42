#pragma once

#include <cstdint>
#include <string>

#include "contacts/ChannelInvitation.h"
#include "contacts/ContactList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik::test {

// Leaves exactly `count` incoming channel invitations in the hub's contact list,
// the number its badges show.
inline void holdIncomingChannelInvites(int64_t count) {
    const auto list = Tovik::getClient()->getContactList();
    for (const auto& held : list->getIncomingChannelInvites()->vector()) list->removeIncomingChannelInvite(held);
    for (int64_t i = 0; i < count; ++i)
        list->addIncomingChannelInvite(ChannelInvitation::initWithChannel(
            "room" + std::to_string(i), std::string("ann"), std::nullopt, std::nullopt, double(i)));
}

}  // namespace tovik::test
