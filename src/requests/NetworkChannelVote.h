#pragma once

#include "requests/NetworkDialogueToChannel.h"

namespace tovik {

// Votes on a voice message heard in a channel and learns the new like and unlike
// counts and the votes the user has left. Only a reply signed by the channel voted
// in counts: its "un" must name that channel and the channel's key must verify it.
class NetworkChannelVote : public NetworkDialogueToChannel {
public:
    // action: "like", "unlike" or "remove"; vid: the message's vote id.
    NetworkChannelVote(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel, const std::string& action,
                       const std::string& vid);

    int64_t likes() const { return likes_; }
    int64_t unlikes() const { return unlikes_; }
    // The reply's "ts", -1 when it had none; 0 until a reply is read.
    int64_t timestamp() const { return timestamp_; }
    int64_t votesLeft() const { return votesLeft_; }

    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    std::atomic<int64_t> likes_{0};
    std::atomic<int64_t> unlikes_{0};
    std::atomic<int64_t> timestamp_{0};
    std::atomic<int64_t> votesLeft_{0};
};

}  // namespace tovik
