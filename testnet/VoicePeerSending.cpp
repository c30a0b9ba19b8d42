// The sending side of the voice peer: "message", the voice packets and
// "end_message", with seeded faults on the way.
#include "testnet/VoicePeer.h"

#include "audio/OpusCodec.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/EncipherImpl.h"
#include "foundation/RsaKeys.h"
#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tovik::testnet {

namespace {
constexpr int32_t kSampleRate = 16000;
constexpr int32_t kFramesPerPacket = 3;
constexpr int32_t kFrameMs = 20;
// 16000 * 20 / 1000 = 320 samples.
constexpr int32_t kFrameSamples = kSampleRate * kFrameMs / 1000;
}  // namespace

// Built from the same constants as the encoder in encodeOpus, so that the header describes the
// packets made there; change them together.
std::vector<uint8_t> VoicePeer::opusHeader() {
    std::vector<uint8_t> header(4);
    opusWriteCodecHeader(kSampleRate, kFramesPerPacket, kFrameMs, header.data());
    return header;
}

// Feeds the encoder one frame at a time and collects a packet whenever it reports a positive
// length. The result is empty when the encoder does not open.
std::vector<std::vector<uint8_t>> VoicePeer::encodeOpus(const std::vector<int16_t>& speech) {
    std::vector<std::vector<uint8_t>> packets;
    const int32_t handle = opusEncoderOpen(kSampleRate, kFramesPerPacket, kFrameMs, 0, 0);
    if (handle == 0) return packets;
    std::vector<uint8_t> out(kFramesPerPacket * 1277);
    std::vector<int16_t> frame(kFrameSamples);
    for (size_t at = 0; at < speech.size(); at += kFrameSamples) {
        // Clears the previous frame's samples, which would otherwise fill the tail of a short last
        // frame. 1000 samples make four frames, the last with 40 samples of speech and 280 zeros.
        std::fill(frame.begin(), frame.end(), 0);
        std::copy(speech.begin() + long(at), speech.begin() + long(std::min(speech.size(), at + kFrameSamples)),
                  frame.begin());
        const int32_t length = opusEncoderEncode(handle, frame.data(), kFrameSamples, out.data(), 0);
        if (length > 0) packets.emplace_back(out.begin(), out.begin() + length);
    }
    // Closing can still hand out a packet, so its output is collected like the others.
    const int32_t last = opusEncoderClose(handle, out.data());
    if (last > 0) packets.emplace_back(out.begin(), out.begin() + last);
    return packets;
}

// Reseeding restarts the sequence of draws, so the same seed and the same calls to sendVoice lose
// the same packets again.
void VoicePeer::setFaults(Faults faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    random_.seed(faults.seed);
}

// Makes a fresh key for each message that has a recipient key, and remembers it for sendVoice and
// talk. The id goes out as text here and as a number in sendEnd; messageIdOf reads both.
void VoicePeer::sendMessage(const std::string& host, int port, const OutgoingMessage& message) {
    nlohmann::json body = {{TovikProtocol::command(), TovikProtocol::message()},
                           {TovikProtocol::messageId(), std::to_string(message.messageId)},
                           {TovikProtocol::codec(), message.codec},
                           {TovikProtocol::codecHeader(), CryptoImpl::instance()->encodeBase64(message.header)},
                           {TovikProtocol::duration(), message.duration}};
    if (!message.uid.empty()) body[TovikProtocol::uid()] = message.uid;
    if (message.sts != 0) body[TovikProtocol::sendTimeStamp()] = message.sts;
    if (message.recipientKey) {
        const auto key = AesKeyImpl::newKey()->getKeyData();
        if (const auto wrapped = message.recipientKey->encrypt(key))
            body[TovikProtocol::messageKey()] = CryptoImpl::instance()->encodeBase64(*wrapped);
        // Stored before the command goes out, so the key is in place for any voice that follows;
        // the lock ends with this block, ahead of the sending.
        std::lock_guard lock(mutex_);
        sentKeys_[message.messageId] = key;
    }
    sendCommand(host, port, body, "m-" + std::to_string(message.messageId));
}

std::vector<uint8_t> VoicePeer::sentKey(int32_t messageId) const {
    std::lock_guard lock(mutex_);
    const auto found = sentKeys_.find(messageId);
    return found == sentKeys_.end() ? std::vector<uint8_t>() : found->second;
}

namespace {

// One packet as it goes out: enciphered when the message has a key, behind the
// binary audio header. One encipherer serves a message's packets in turn.
std::vector<uint8_t> voiceDatagram(EncipherImpl* encipher, int32_t messageId, int64_t packetId,
                                   std::vector<uint8_t> payload) {
    if (encipher) payload = encipher->encode(payload, 0, int64_t(payload.size())).value_or(payload);
    // Made after enciphering, because the header carries the length of the bytes that actually
    // follow it.
    const auto header = AudioPacketHeader::make(messageId, packetId, int64_t(payload.size())).encode();
    payload.insert(payload.begin(), header.begin(), header.end());
    return payload;
}

// A null result stands for a message in the clear, and voiceDatagram then leaves the payload as it
// is.
std::unique_ptr<EncipherImpl> encipherFor(const std::vector<uint8_t>& key) {
    if (key.empty()) return nullptr;
    auto encipher = std::make_unique<EncipherImpl>();
    encipher->setKey(std::make_shared<AesKeyImpl>(key));
    return encipher;
}

}  // namespace

void VoicePeer::sendVoice(const std::string& host, int port, int32_t messageId,
                          const std::vector<std::vector<uint8_t>>& packets, int64_t firstPacketId) {
    // Looked up before the lock below, as sentKey takes the same mutex. sendMessage must have run
    // for this id first: with no key on record the packets go out in the clear.
    const auto encipher = encipherFor(sentKey(messageId));
    std::vector<std::vector<uint8_t>> datagrams;
    {
        std::lock_guard lock(mutex_);
        std::uniform_real_distribution<double> chance(0, 1);
        for (size_t index = 0; index < packets.size(); ++index) {
            // One draw is made per packet, from 0 up to but not including 1, so a loss of 0 drops
            // nothing and a loss of 1 drops everything. Ids come from the index, so a lost packet
            // leaves a gap: from first id 10 with the second lost, the ids are 10, 12, 13.
            if (chance(random_) < faults_.loss) continue;
            auto datagram = voiceDatagram(encipher.get(), messageId, firstPacketId + int64_t(index), packets[index]);
            datagrams.push_back(datagram);
            if (faults_.duplicate) datagrams.push_back(std::move(datagram));
        }
        // Swaps separate pairs, so no packet moves more than one place: a b c d e becomes b a d c
        // e, the odd one at the end staying put.
        if (faults_.reorder)
            for (size_t i = 1; i < datagrams.size(); i += 2) std::swap(datagrams[i - 1], datagrams[i]);
    }
    for (auto& datagram : datagrams) sendDatagram(host, port, std::move(datagram));
}

std::vector<double> VoicePeer::talk(const std::string& host, int port, const OutgoingMessage& message,
                                    const std::vector<std::vector<uint8_t>>& packets, double latenessMs,
                                    uint32_t seed) {
    // Counted before sending, since an answer that came in ahead of the count would make the wait
    // below look for one more.
    const size_t answersBefore = requests().size();
    sendMessage(host, port, message);
    // The result is not looked at: the voice goes out after two seconds even without an answer.
    waitForRequests(answersBefore + 1, 2.0);

    std::mt19937 random(seed);
    std::uniform_real_distribution<double> lateness(0, latenessMs);
    std::vector<double> added(packets.size());
    // Drawn in packet order before the sorting, so a seed gives each packet the same lateness
    // whatever the sending order turns out to be.
    for (auto& ms : added) ms = lateness(random);
    // The packets in the order their times come, which lateness may change.
    std::vector<size_t> order(packets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // At 60 ms per packet, packet 0 with 100 ms of lateness is due at 100 and packet 1 with 10 ms
    // at 70, so packet 1 leaves first. Equal times keep packet order through the stable sort.
    const auto dueMs = [&](size_t i) { return double(i) * message.duration + added[i]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dueMs(a) < dueMs(b); });

    const auto encipher = encipherFor(sentKey(message.messageId));
    const auto start = std::chrono::steady_clock::now();
    for (const size_t index : order) {
        // Each time is measured from the common start, so the time spent on enciphering and
        // sending does not add up over the phrase.
        std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(dueMs(index) * 1000)));
        // The id is the packet's place in the phrase, not its turn in the sending, which lets the
        // receiver restore the order.
        sendDatagram(host, port, voiceDatagram(encipher.get(), message.messageId, int64_t(index), packets[index]));
    }
    sendEnd(host, port, message.messageId, int32_t(packets.size()));
    // Indexed by packet, not by sending order.
    return added;
}

// The size is the number of packets the receiver should have, which answerEnd compares with its
// own count under EndAnswer::FromCount.
void VoicePeer::sendEnd(const std::string& host, int port, int32_t messageId, int32_t size) {
    sendCommand(host, port,
                {{TovikProtocol::command(), "end_message"},
                 {TovikProtocol::messageId(), messageId},
                 {TovikProtocol::size(), size}},
                "e-" + std::to_string(messageId));
}

}  // namespace tovik::testnet
