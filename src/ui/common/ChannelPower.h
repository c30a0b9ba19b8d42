#pragma once

namespace tovik {

class Channel;

// Turns the channel on or off as a screen's power button does: the channel marked
// enabled or not, the choice stored, then the hub disconnects it or connects it
// (read-only when asked). Answers false, connecting nothing, when it is to be turned
// on but its join password was refused: the screen asks for the password.
bool switchChannelPower(Channel& channel, bool connect, bool readOnly);

}  // namespace tovik
