#pragma once

#include <string>

namespace tovik {

class Channel;
class TovikClient;

// A moderator's mute of a channel's user, wherever it is chosen (the talk
// screen's tools and menu, the control): the channel records the user as muted
// now by the signed-in user, and the mute goes to the channel, for ever
// (duration -1) or for duration seconds from now. Any thread the hub's
// operations may be called from.
void muteChannelUser(TovikClient& hub, Channel& channel, const std::string& user, double duration);

}  // namespace tovik
