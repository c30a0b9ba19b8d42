// The engine's use of message tunnels: incoming tunnels made, paused, cancelled
// and kept alive by the peer's tunnel commands, the packets that arrive over
// them, and the outgoing tunnel set up after a live begin for the next message.
#include "voice/MessageManager.h"

#include "audio/CodecFactory.h"
#include "audio/Encoder.h"
#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/DataContainer.h"
#include "foundation/EncipherImpl.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "foundation/NetworkAddress.h"
#include "voice/MessageInContext.h"
#include "voice/MessageOutContext.h"
#include "voice/NetworkMessageSetup.h"

#include <cstdlib>

namespace tovik {

namespace {

// Packet ids within this distance of the tunnel's last one belong to the same
// message; the sender jumps further for each new one.
constexpr int64_t kSameMessageDistance = 500;
constexpr int kWindowsPlatformBit = 0x10000;

int32_t packetsPerSecond(int32_t duration) { return duration > 0 ? 1000 / duration : 0; }

}  // namespace

// ---- Incoming tunnels -------------------------------------------------------------------

bool MessageManager::isOldWindowsClient(const Contact& contact) {
    return contact.version() <= 0 && (contact.platform() & kWindowsPlatformBit) != 0;
}

int32_t MessageManager::freeTunnelInId() const {
    for (;;) {
        const int32_t id = generateMessageOutId();
        if (!findIncoming(id) && !tunnels_.findTunnelInWithId(id)) return id;
    }
}

std::shared_ptr<MessageTunnelIn> MessageManager::onTunnelInCreate(const std::shared_ptr<Contact>& contact,
                                                                  int32_t codecId,
                                                                  const std::vector<uint8_t>& codecHeader,
                                                                  int32_t duration, const std::shared_ptr<AesKey>& key,
                                                                  const std::string& uid) {
    if (!contact || isOldWindowsClient(*contact)) return nullptr;
    std::shared_ptr<MessageTunnelIn> tunnel;
    runner_.runSync([&] {
        tunnel = tunnels_.findTunnelIn(contact);
        if (!tunnel) {
            auto fresh = std::make_shared<MessageTunnelIn>(contact, freeTunnelInId());
            fresh->setUid(uid);
            if (!tunnels_.addTunnelIn(fresh)) return;
            tunnel = std::move(fresh);
            TLOG_INFO("[MM] Creating tunnel in [{}] from {} codec:{} pksec:{}", tunnel->tunnelId(), logNameOf(contact),
                      client_.getCodecFactory()->getCodecName(codecId).value_or(""), packetsPerSecond(duration));
        }
        tunnel->reset(codecId, codecHeader, duration, key);
    });
    return tunnel;
}

bool MessageManager::onTunnelInPause(const std::shared_ptr<Contact>& contact, const std::string& uid, int32_t size,
                                     const std::shared_ptr<DataContainer>& lostPackets) {
    TLOG_INFO("[MM] onTunnelPause from {}", logNameOf(contact));
    const auto tunnel = tunnels_.findTunnelIn(contact);
    if (!tunnel) return false;
    TLOG_INFO("[MM] Pausing tunnel in [{}] from: {}", tunnel->tunnelId(), logNameOf(contact));
    // On the queue, so that a jump of the packets does not come between the look at
    // the owed pauses and the current message.
    runner_.runSync([&] {
        if (const auto owed = tunnel->takeOwedPause()) {
            // The late pause of a message the next one's jump ended: the current
            // message goes on, its packets still its own.
            onMessageInEnd(contact, static_cast<int32_t>(*owed), true, size, lostPackets);
        } else {
            if (tunnel->autoId() > 0)
                onMessageInEnd(contact, static_cast<int32_t>(tunnel->autoId()), true, size, lostPackets);
            tunnel->setAutoId(-1);
        }
        tunnel->setUid(uid);
    });
    return true;
}

bool MessageManager::onTunnelInCancel(const std::shared_ptr<Contact>& contact) {
    const auto tunnel = tunnels_.removeTunnelIn(contact);
    if (!tunnel) return false;
    TLOG_INFO("[MM] Cancelling tunnel in [{}] from {}", tunnel->tunnelId(), logNameOf(contact));
    if (tunnel->autoId() > 0) onMessageInEnd(contact, static_cast<int32_t>(tunnel->autoId()), false, 0, nullptr);
    return true;
}

void MessageManager::onTunnelInExpired(const std::shared_ptr<MessageTunnelIn>& tunnel) {
    const int64_t autoId = tunnel->autoId();
    if (autoId < 1) return;
    runner_.runAsync([weak = weak_from_this(), contact = tunnel->contact(), autoId] {
        if (const auto self = weak.lock())
            self->onMessageInEnd(contact, static_cast<int32_t>(autoId), false, 0, nullptr);
    });
}

void MessageManager::onTunnelCancelAll(const std::shared_ptr<Contact>& contact) {
    if (!contact) return;
    onTunnelInCancel(contact);
    const auto tunnel = tunnels_.removeTunnelOut(contact);
    if (!tunnel) return;
    TLOG_INFO("[MM] Cancelling tunnel out [{}] from {}", tunnel->tunnelId(), logNameOf(contact));
    const auto out = getActiveMessageOut();
    if (!out || out->messageId() != tunnel->tunnelId()) return;
    endOutMessage();
    client_.onMessageStateChanged();
    checkInActive();
}

bool MessageManager::onTunnelInKeepAlive(const std::shared_ptr<Contact>& contact, int32_t messageId) {
    if (!contact) return false;
    const auto tunnel = tunnels_.findTunnelIn(contact);
    if (!tunnel || tunnel->tunnelId() != messageId) return false;
    tunnel->resetKeepAlive();
    return true;
}

void MessageManager::onTunnelInData(int64_t tunnelId, int64_t packetId, const std::vector<uint8_t>& data) {
    const auto tunnel = tunnelId >= 0 && tunnelId <= INT32_MAX ? tunnels_.findTunnelInWithId(static_cast<int32_t>(tunnelId))
                                                               : nullptr;
    if (!tunnel || !tunnel->isValid()) {
        TLOG_ERROR("[MM] onMessageInData - Error - MessageId: {} Tunnel: {} valid: {}", tunnelId,
                   tunnel ? std::to_string(tunnel->tunnelId()) : "(null)", "NO");
        return;
    }
    int64_t autoId = tunnel->autoId();
    const int64_t last = tunnel->lastPacketId();
    const bool near = last >= 0 && std::llabs(last - packetId) < kSameMessageDistance;
    if (!(autoId >= 1 && near)) {
        if (near) {
            TLOG_INFO("[MM] Skip this packet, it's late, packetId: {} lastPacket: {}", packetId, last);
            return;
        }
        // The tunnel's first packet, or a jump past the last message: a new message.
        // A jump while the current message's pause has not come: the begin below
        // completes that message, and the pause, when it comes, is its own.
        if (autoId >= 1) tunnel->owePause(autoId);
        autoId = generateAutoMessageId();
        const auto first = static_cast<int32_t>(packetId);
        tunnel->setFirstPacketId(first);
        const int32_t result = onMessageInBegin(tunnel->contact(), nullptr, static_cast<int32_t>(autoId),
                                                tunnel->codecId(), tunnel->codecHeader(), tunnel->packetDuration(), 0,
                                                tunnel->key(), std::nullopt, nullptr, 0, tunnel->uid(),
                                                std::string(), false);
        if (result != InBeginAccepted) {
            TLOG_ERROR("[MM] Failed to Resume tunnel in [{}] from {} error: {}", tunnel->tunnelId(),
                       logNameOf(tunnel->contact()), result);
            TLOG_ERROR("[MM]  onMessageInData - Tunnel autoId <= 0 : {}", 0);
            return;
        }
        TLOG_INFO("[MM] Resuming tunnel in [{}] from {}", tunnel->tunnelId(), logNameOf(tunnel->contact()));
        tunnel->setAutoId(autoId);
        tunnel->setFirstPacketId(first);
        if (const auto message = findIncoming(static_cast<int32_t>(autoId))) message->setFirstTunnelPacket(first);
    }
    if (const auto message = findIncoming(static_cast<int32_t>(autoId))) message->onData(packetId, data);
    tunnel->setLastPacketId(static_cast<int32_t>(packetId));
}

// ---- Outgoing tunnels -------------------------------------------------------------------

std::shared_ptr<MessageTunnelOut> MessageManager::reusableTunnel(const std::shared_ptr<Contact>& contact,
                                                                 int32_t codecId) const {
    const auto history = client_.getHistory();
    const auto config = TovikConfig::get();
    if (!history || !contact->isOnline() || config->isServerRecording() || history->isLoading() ||
        !config->asynchronousMode() || !config->preSetUp() || contact->cType() != ContactTypeUser)
        return nullptr;
    auto tunnel = tunnels_.findTunnelOut(contact);
    if (!tunnel || tunnel->codecId() != codecId || !tunnel->isWorking() || !contact->isTunnelEnabled()) return nullptr;
    return tunnel;
}

void MessageManager::startTunnel(const std::shared_ptr<Contact>& contact, const std::shared_ptr<Encoder>& encoder) {
    const auto config = TovikConfig::get();
    if (!contact || !encoder || contact->cType() != ContactTypeUser || contact->isEcho() || client_.background() ||
        config->isServerRecording() || !config->asynchronousMode() || !config->preSetUp() ||
        text::equalsIgnoreCase(contact->name().value_or(""), client_.username()))
        return;
    tunnels_.cancelAllTunnelsOut(contact);
    if (tunnels_.findTunnelOut(contact)) {
        TLOG_INFO("[MM] Already have tunnel started for {}", logNameOf(contact));
        return;
    }
    if (!Contact::hasOnlineStatus(contact->status()) || selectCodec(contact, false) < 1) return;

    std::vector<uint8_t> header = encoder->getHeader().value_or(std::vector<uint8_t>());
    std::shared_ptr<AesKey> key;
    if (Version::isMesh() || contact->supportsVoiceEncryption()) {
        key = std::make_shared<AesKeyImpl>(CryptoImpl::instance()->generateAesKeyData().value_or(std::vector<uint8_t>()));
        if (!header.empty()) {
            EncipherImpl encipher;
            encipher.setKey(key);
            header = encipher.encode(header, 0, static_cast<int64_t>(header.size())).value_or(header);
        } else {
            TLOG_VERBOSE("[MM] not setting encipher key");
        }
    }
    auto tunnel = std::make_shared<MessageTunnelOut>(contact);
    tunnel->reset(encoder->getId(), encoder->saveConfig(), key);
    tunnel->setUid(History::generateId());
    const auto request = NetworkMessageSetup::initWithClient(hub(), contact, encoder->getName().value_or(""), header,
                                                             encoder->getPacketDuration(), key, tunnel->uid());
    if (!request) return;
    tunnels_.addTunnelOut(tunnel);
    const std::string codecName = encoder->getName().value_or("");
    const int32_t sampleRate = encoder->sampleRate();
    const int32_t duration = encoder->getPacketDuration();
    std::weak_ptr<MessageManager> weakSelf = weak_from_this();
    // The outcome applies only to this tunnel: a later one to the same contact
    // must keep its own id and address.
    request->runAsync([weakSelf, request, tunnel, contact, codecName, sampleRate, duration] {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (!request->success()) {
            TLOG_ERROR("[MM] Failed to start tunnel out to {} ({}) {}Hz {} pkt/sec ", logNameOf(contact), codecName,
                       sampleRate, packetsPerSecond(duration));
            if (self->tunnels_.findTunnelOut(contact) == tunnel) self->tunnels_.removeTunnelOut(contact);
            return;
        }
        self->runner_.runAsync([self, request, tunnel, contact] {
            if (self->tunnels_.findTunnelOut(contact) == tunnel)
                tunnel->onConnectSucceeded(request->address(), request->messageId());
        });
    });
    encoder->setListener({});
}

}  // namespace tovik
