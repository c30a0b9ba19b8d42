#pragma once

#include "testnet/VoicePeer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace tovik::testnet {

// The echo test user: a voice peer named "echo" that plays each voice message back
// to its sender once the message ends, as a message of its own with the codec,
// header and packets that came, so that a client hears its microphone back.
//
// Playbacks run one after another on a thread of its own, each as long as its
// message; requests are answered on the peer's I/O thread, as a voice peer's are.
class EchoService : public VoicePeer {
public:
    static constexpr const char* kUsername = "echo";
    // Where the network reaches a user and the key it wraps his message keys for;
    // nullopt while it knows either not.
    using DestinationLookup = std::function<std::optional<Destination>(const std::string& username)>;

    explicit EchoService(DestinationLookup destinationOf);
    ~EchoService() override;

protected:
    std::vector<std::vector<uint8_t>> answerRequest(const ReceivedRequest& request,
                                                    const std::optional<nlohmann::json>& body) override;

private:
    struct Playback {
        std::string to;
        nlohmann::json begin;  // the "message" that opened what is played back
        int32_t receivedId = 0;
    };

    void playBackInTurn();
    void playBack(const Playback& playback);

    const DestinationLookup destinationOf_;
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::deque<Playback> queue_;
    bool stopping_ = false;
    // The "message" of each message id that has not ended yet; the lock is queueMutex_.
    std::map<int32_t, nlohmann::json> begun_;
    int32_t sent_ = 0;
    std::thread player_;
};

}  // namespace tovik::testnet
