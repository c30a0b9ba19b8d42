#pragma once

#include "audio/EncoderConfig.h"
#include "foundation/LockedField.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;
class Contact;
class NetworkAddress;

// A voice stream to or from one user contact that outlives a single message:
// its id, codec, key and the times of its creation and last keep-alive, in server
// seconds. Fields are atomic or locked one by one, so any thread may read or
// write each of them.
class MessageTunnel {
public:
    static constexpr double kValiditySeconds = 15.0;

    explicit MessageTunnel(std::shared_ptr<Contact> contact);
    virtual ~MessageTunnel() = default;

    // The contact's id, by which the manager sorts its tunnels; an empty text
    // without a contact.
    std::string contactId() const;

    void resetKeepAlive();
    // Whether the last keep-alive is younger than the validity span.
    virtual bool isValid() const;

    int32_t codecId() const { return codecId_; }
    void setCodecId(int32_t codecId) { codecId_ = codecId; }
    int32_t tunnelId() const { return tunnelId_; }
    void setTunnelId(int32_t tunnelId) { tunnelId_ = tunnelId; }
    std::shared_ptr<AesKey> key() const { return key_.get(); }
    void setKey(std::shared_ptr<AesKey> key) { key_.set(std::move(key)); }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    std::string uid() const { return uid_.get(); }
    void setUid(std::string uid) { uid_.set(std::move(uid)); }
    double lastKa() const { return lastKa_; }
    void setLastKa(double seconds) { lastKa_ = seconds; }
    double timestamp() const { return timestamp_; }
    void setTimestamp(double seconds) { timestamp_ = seconds; }

    MessageTunnel(const MessageTunnel&) = delete;
    MessageTunnel& operator=(const MessageTunnel&) = delete;

protected:
    bool isValidFor(double seconds) const;

private:
    std::atomic<int32_t> codecId_{0};
    std::atomic<int32_t> tunnelId_{0};
    LockedField<std::shared_ptr<AesKey>> key_;
    const std::shared_ptr<Contact> contact_;
    LockedField<std::string> uid_;
    std::atomic<double> lastKa_{0};
    std::atomic<double> timestamp_{0};
};

// The receiving side's tunnel: the stream's codec header and packet duration and
// the incoming message running over it. Valid for 45 s after a keep-alive.
class MessageTunnelIn : public MessageTunnel {
public:
    static constexpr double kInValiditySeconds = 45.0;

    MessageTunnelIn(std::shared_ptr<Contact> contact, int32_t tunnelId);

    // A new stream (or the peer setting this one up again; the id stays): also
    // restarts the tunnel's times.
    void reset(int32_t codecId, std::vector<uint8_t> codecHeader, int32_t packetDuration, std::shared_ptr<AesKey> key);
    bool isValid() const override;

    std::vector<uint8_t> codecHeader() const { return codecHeader_.get(); }
    int32_t packetDuration() const { return packetDuration_; }
    // The incoming message's id: 0 before the first, -1 after a pause.
    int64_t autoId() const { return autoId_; }
    void setAutoId(int64_t id) { autoId_ = id; }
    int32_t lastPacketId() const { return lastPacketId_; }
    void setLastPacketId(int32_t id) { lastPacketId_ = id; }
    int32_t firstPacketId() const { return firstPacketId_; }
    void setFirstPacketId(int32_t id) { firstPacketId_ = id; }
    // A message that the next one's jump ended before its pause came: the next pause
    // to come is its, not the current message's. Oldest first; a new setup forgets them.
    void owePause(int64_t messageId);
    std::optional<int64_t> takeOwedPause();

private:
    std::mutex owedMutex_;
    std::deque<int64_t> owedPauses_;  // under owedMutex_
    LockedField<std::vector<uint8_t>> codecHeader_;
    std::atomic<int32_t> packetDuration_{0};
    std::atomic<int64_t> autoId_{0};
    std::atomic<int32_t> lastPacketId_{-1};
    std::atomic<int32_t> firstPacketId_{0};
};

// The sending side's tunnel: the location that accepted its setup, the encoder
// parameters every message over it uses, and its packet ids and last use.
class MessageTunnelOut : public MessageTunnel {
public:
    static constexpr double kInactiveSeconds = 60.0;
    // Each message's packet ids jump by this much, past the receiver's threshold of
    // a new message, and start again at 0 past kLastJumpStart.
    static constexpr int32_t kPacketIdJump = 600;
    static constexpr int32_t kLastJumpStart = 9999;

    explicit MessageTunnelOut(std::shared_ptr<Contact> contact);

    void reset(int32_t codecId, EncoderConfig config, std::shared_ptr<AesKey> key);
    EncoderConfig getEncoderConfig() const { return config_.get(); }
    // The setup succeeded at that location with that id; ignored without a valid
    // client address. A valid address already held stays.
    void onConnectSucceeded(const std::shared_ptr<NetworkAddress>& address, int32_t tunnelId);
    void resetLastUsed();
    bool isInactive() const;
    void setInvalid() { setLastKa(0); }
    // The first packet id of the next message, which also becomes the last sent.
    int32_t createFirstPacketId();
    bool isWorking() const { return isValid() && working_; }
    void setIsWorking(bool working) { working_ = working; }

    std::shared_ptr<NetworkAddress> address() const { return address_.get(); }
    int32_t lastPacketId() const { return lastPacketId_; }
    void setLastPacketId(int32_t id) { lastPacketId_ = id; }
    int32_t firstPacketId() const { return firstPacketId_; }
    double lastUsed() const { return lastUsed_; }

private:
    std::atomic<bool> working_{false};
    LockedField<std::shared_ptr<NetworkAddress>> address_;
    std::atomic<int32_t> lastPacketId_{-1};
    std::atomic<int32_t> firstPacketId_{0};
    LockedField<EncoderConfig> config_;
    std::atomic<double> lastUsed_{0};
};

}  // namespace tovik
