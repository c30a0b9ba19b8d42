#pragma once

#include <atomic>
#include <string>

#include "requests/NetworkDialogueSupernodeOverTcp.h"

namespace tovik {

class TovikClient;

// Reads the user's alert level of a channel from the supernode ("get_channel_alert").
// Only the levels 0 to 3 make it succeed.
class NetworkGetChannelAlert : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkGetChannelAlert(std::shared_ptr<TovikClient> client, const std::string& channel);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
    // -1 when the reply had none.
    int level() const { return level_; }

private:
    std::atomic<int> level_{-1};
};

// Writes the user's alert level of a channel ("set_channel_alert").
class NetworkSetChannelAlert : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkSetChannelAlert(std::shared_ptr<TovikClient> client, const std::string& channel, int level);
};

}  // namespace tovik
