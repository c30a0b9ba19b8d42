/*
 * Records the mute in the local channel first, then sends it through the hub with both its end
 * time and its length.
 */
#include "operations/ChannelMuting.h"

#include "contacts/MutedUserEntry.h"
#include "contacts/Channel.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"

namespace tovik {

void muteChannelUser(TovikClient& hub, Channel& channel, const std::string& user, double duration) {
    const double now = kit::Clock::now();
    channel.addMutedUserEx(MutedUserEntry::initWithUser(user, hub.username(), now));
    channel.addMutedChannelUser(user);
    // At now = 1000, a duration of 60 sends 1060 and 60; -1 sends -1 twice.
    hub.muteChannelUser(channel.name().value_or(""), user, duration == -1 ? -1 : now + duration, duration);
}

}  // namespace tovik
