/*
 * Carries a power button's choice to the channel, the stored setting and the hub client.
 */
#include "ui/common/ChannelPower.h"

#include "contacts/Channel.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

#include <string>

namespace tovik {

bool switchChannelPower(Channel& channel, bool connect, bool readOnly) {
    const std::string name = channel.name().value_or("");
    channel.setIsEnabled(connect);
    Tovik::connectDisconnectChannel(name, connect);
    if (!connect) {
        Tovik::getClient()->disconnectChannel(name);
        return true;
    }
    // The enabled mark and stored choice are already set here, and a false answer leaves them so.
    if (channel.isPasswordInvalid()) return false;
    Tovik::getClient()->connectChannel(name, readOnly);
    return true;
}

}  // namespace tovik
