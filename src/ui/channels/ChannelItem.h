#pragma once

#include <memory>

namespace tovik {

class Channel;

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
    std::shared_ptr<Channel> channel;
    bool connecting = false;
};

}  // namespace tovik
