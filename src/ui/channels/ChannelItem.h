#pragma once

#include <memory>

#include "contacts/Channel.h"

namespace tovik {

// The one connect or disconnect that a channel screen started from a row and waits
// for: the channel and whether it is being connected.
class ChannelItem {
public:
    static std::shared_ptr<ChannelItem> initWithChannel(std::shared_ptr<Channel> channel, bool connecting) {
        auto item = std::make_shared<ChannelItem>();
        item->channel = std::move(channel);
        item->connecting = connecting;
        return item;
    }
    // Whether the channel as found now (nullptr: not found) ends the wait: online for
    // a connect, offline for a disconnect, or a connect given up, which leaves the
    // channel pressed (enabled by the press) no longer enabled.
    bool settledBy(const Channel* found) const {
        const bool online = found && found->isOnline();
        return online == connecting || (connecting && channel && !channel->isEnabled());
    }
    std::shared_ptr<Channel> channel;
    bool connecting = false;
};

}  // namespace tovik
