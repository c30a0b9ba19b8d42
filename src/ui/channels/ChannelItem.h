#pragma once

#include <memory>

namespace tovik {

class Channel;

// A connect or disconnect of one channel that the channels tab waits for: the
// channel and whether it is being connected. Stands in for the full record.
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
