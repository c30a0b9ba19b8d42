#pragma once

#include "requests/NetworkDialogueToChannel.h"

namespace tovik {

// Sends one moderation command for a user of a channel ("channel_block",
// "channel_unblock", "channel_mute", "channel_unmute", "channel_kick", and adding or
// removing moderators, admins and trusted users) to every location of the channel.
// success: a good reply; the reply's signature is not checked.
class NetworkChannelAdminUpdate : public NetworkDialogueToChannel {
public:
    // Marks a release time or duration that is not given.
    static constexpr double kNotGiven = -1;

    NetworkChannelAdminUpdate(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel,
                              const std::string& command, const std::string& username,
                              double releaseTime = kNotGiven, double duration = kNotGiven);

    bool onReadComplete(const std::shared_ptr<Context>& context) override;
};

}  // namespace tovik
