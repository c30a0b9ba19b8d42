/*
 * Keeps the state that lets one voice stream carry several messages to or from a contact. Validity
 * rests on the last keep-alive, measured in server time against a span that the receiving side
 * widens. The receiving side also queues pauses still owed to earlier messages, under a mutex of
 * its own. The sending side becomes usable once a setup succeeds, and then hands each message a
 * fresh range of packet ids.
 */
#include "voice/MessageTunnel.h"

#include "contacts/Contact.h"
#include "foundation/TimeHelper.h"
#include "kit/log/Log.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

MessageTunnel::MessageTunnel(std::shared_ptr<Contact> contact) : contact_(std::move(contact)) {
    const double now = TimeHelper::getServerSystemTime();
    timestamp_ = now;
    lastKa_ = now;
}

std::string MessageTunnel::contactId() const { return contact_ ? contact_->getId() : std::string(); }

void MessageTunnel::resetKeepAlive() { lastKa_ = TimeHelper::getServerSystemTime(); }

// The bound is exclusive: with a keep-alive at 100 and a span of 15, the tunnel is valid until
// just before 115. setInvalid() uses this by setting the keep-alive to 0.
bool MessageTunnel::isValidFor(double seconds) const { return lastKa_ + seconds > TimeHelper::getServerSystemTime(); }

bool MessageTunnel::isValid() const { return isValidFor(kValiditySeconds); }

MessageTunnelIn::MessageTunnelIn(std::shared_ptr<Contact> contact, int32_t tunnelId)
    : MessageTunnel(std::move(contact)) {
    setTunnelId(tunnelId);
}

void MessageTunnelIn::reset(int32_t codecId, std::vector<uint8_t> codecHeader, int32_t packetDuration,
                            std::shared_ptr<AesKey> key) {
    setCodecId(codecId);
    codecHeader_.set(std::move(codecHeader));
    packetDuration_ = packetDuration;
    setKey(std::move(key));
    setTimestamp(TimeHelper::getServerSystemTime());
    setLastKa(timestamp());
    std::lock_guard lock(owedMutex_);
    owedPauses_.clear();
}

void MessageTunnelIn::owePause(int64_t messageId) {
    std::lock_guard lock(owedMutex_);
    owedPauses_.push_back(messageId);
}

// Takes the oldest debt off the queue, so each is returned once; empty when nothing is owed.
std::optional<int64_t> MessageTunnelIn::takeOwedPause() {
    std::lock_guard lock(owedMutex_);
    if (owedPauses_.empty()) return std::nullopt;
    const int64_t messageId = owedPauses_.front();
    owedPauses_.pop_front();
    return messageId;
}

bool MessageTunnelIn::isValid() const { return isValidFor(kInValiditySeconds); }

MessageTunnelOut::MessageTunnelOut(std::shared_ptr<Contact> contact) : MessageTunnel(std::move(contact)) {
    lastUsed_ = TimeHelper::getServerSystemTime();
}

void MessageTunnelOut::reset(int32_t codecId, EncoderConfig config, std::shared_ptr<AesKey> key) {
    setCodecId(codecId);
    config_.set(config);
    setKey(std::move(key));
}

void MessageTunnelOut::onConnectSucceeded(const std::shared_ptr<NetworkAddress>& address, int32_t tunnelId) {
    if (!address || !address->isValidClientAddress()) return;
    setTunnelId(tunnelId);
    // The check and the replacement happen in one update, so two setups succeeding together cannot
    // both replace the address.
    address_.update([&](std::shared_ptr<NetworkAddress>& held) {
        if (!held || !held->isValidClientAddress()) held = address;
    });
    // Set last, so a thread that sees the tunnel working also finds its id and address.
    working_ = true;
    TLOG_INFO("[MTO] OnConnectSucceeded - ID {}", tunnelId);
}

void MessageTunnelOut::resetLastUsed() { lastUsed_ = TimeHelper::getServerSystemTime(); }

bool MessageTunnelOut::isInactive() const { return lastUsed_ + kInactiveSeconds < TimeHelper::getServerSystemTime(); }

int32_t MessageTunnelOut::createFirstPacketId() {
    const int32_t last = lastPacketId_;
    // From the initial -1 the first id is 0; a last id of 130 gives 730; 9999 still jumps to
    // 10599, while 10000 starts again at 0.
    const int32_t first = last >= 0 && last <= kLastJumpStart ? last + kPacketIdJump : 0;
    firstPacketId_ = first;
    lastPacketId_ = first;
    return first;
}

}  // namespace tovik
