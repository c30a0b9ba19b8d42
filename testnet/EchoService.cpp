/*
 * Records voice messages through the base class and sends each one back to its sender when it
 * ends. answerRequest, on the I/O thread, keeps the opening command of each message by id and
 * moves it to a queue when the matching end arrives. A separate player thread takes the queue in
 * order, collects the received packets and talks them back. One mutex guards the queue, the opened
 * messages and the stop flag.
 */
#include "testnet/EchoService.h"

#include "foundation/CryptoImpl.h"
#include "wire/TovikProtocol.h"

#include <algorithm>

namespace tovik::testnet {

namespace {
using P = TovikProtocol;

constexpr int32_t kDefaultPacketMs = 60;
}  // namespace

// The player thread starts here; its member is declared last, so all that it uses has been
// constructed by then.
EchoService::EchoService(DestinationLookup destinationOf)
    : VoicePeer(kUsername), destinationOf_(std::move(destinationOf)), player_([this] { playBackInTurn(); }) {}

EchoService::~EchoService() {
    {
        // Setting the flag under the lock keeps the player from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    player_.join();
    // No answer may reach this part of the object once it goes.
    stop();
}

std::vector<std::vector<uint8_t>> EchoService::answerRequest(const ReceivedRequest& request,
                                                             const std::optional<nlohmann::json>& body) {
    auto answer = VoicePeer::answerRequest(request, body);
    const std::string command = body && body->is_object() ? body->value(P::command(), std::string()) : "";
    const int32_t id = command.empty() ? -1 : messageIdOf(*body);
    // A body without a command gets the id -1 and so leaves here with the base class's answer, as
    // does a request without a sender.
    if (id < 0 || request.sender.empty()) return answer;
    std::lock_guard lock(queueMutex_);
    if (command == P::messageBegin()) {
        begun_[id] = *body;
    } else if (const auto begun = begun_.find(id); command == P::messageEnd() && begun != begun_.end()) {
        // The entry is erased once queued, so a repeated end finds nothing and the message is
        // played back once.
        queue_.push_back({request.sender, std::move(begun->second), id});
        begun_.erase(begun);
        queued_.notify_one();
    }
    return answer;
}

void EchoService::playBackInTurn() {
    for (;;) {
        Playback next;
        {
            std::unique_lock lock(queueMutex_);
            queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping takes precedence over waiting playbacks, which are dropped.
            if (stopping_) return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so new messages can be queued during a long playback.
        playBack(next);
    }
}

void EchoService::playBack(const Playback& playback) {
    const auto to = destinationOf_(playback.to);
    if (!to) return;
    // In the order they were spoken, each once, whatever order and repeats the way in gave.
    auto received = voice(playback.receivedId);
    std::stable_sort(received.begin(), received.end(),
                     [](const Packet& a, const Packet& b) { return a.packetId < b.packetId; });
    std::vector<std::vector<uint8_t>> packets;
    int64_t last = -1;
    for (auto& packet : received) {
        // Ids 3, 1, 2, 2 are sorted to 1, 2, 2, 3 and the second 2 is skipped. An empty packet
        // does not set last, so a filled copy with the same id is still used.
        if (packet.packetId == last || packet.plain.empty()) continue;
        last = packet.packetId;
        packets.push_back(std::move(packet.plain));
    }
    if (packets.empty()) return;
    OutgoingMessage message;
    // Touched by the player thread alone, hence no lock; the first playback has id 1.
    message.messageId = ++sent_;
    message.codec = playback.begin.value(P::codec(), message.codec);
    message.header = CryptoImpl::instance()->decodeBase64(playback.begin.value(P::codecHeader(), std::string()));
    const auto duration = playback.begin.find(P::duration());
    message.duration = duration != playback.begin.end() && duration->is_number_integer() && duration->get<int32_t>() > 0
                           ? duration->get<int32_t>()
                           : kDefaultPacketMs;
    message.recipientKey = to->key;
    talk(to->host, to->port, message, packets, 0, 1);
}

}  // namespace tovik::testnet
