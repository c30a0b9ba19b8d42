#pragma once

#include "requests/NetworkDialogue.h"

namespace tovik {

class Channel;

// The base of the requests that talk to a channel through every location it is
// served from (the channel-user list, votes, moderation). The packet is signed and
// its body enciphered under the channel's key (in clear when the channel has
// none), optionally deflated first. Every location must answer: a failing
// location fails the whole request. success is the subclass's to set.
class NetworkDialogueToChannel : public NetworkDialogue {
public:
    NetworkDialogueToChannel(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel);

    bool encrypt() const { return encrypt_; }
    void setEncrypt(bool value) { encrypt_ = value; }
    bool compress() const { return compress_; }
    void setCompress(bool value) { compress_ = value; }
    std::vector<uint8_t> packetData() const;
    void setPacketData(std::vector<uint8_t> data);
    const std::shared_ptr<Channel>& channel() const { return channel_; }

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    // YES for a JSON reply without error text; the request finishes once every
    // location's reply has been handled.
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

private:
    std::atomic<bool> encrypt_{true};
    std::atomic<bool> compress_{false};
    const std::shared_ptr<Channel> channel_;
    mutable std::mutex dataMutex_;
    std::vector<uint8_t> packetData_;
};

}  // namespace tovik
