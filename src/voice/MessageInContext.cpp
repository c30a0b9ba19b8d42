// The receiving side of an incoming message: configure, packet slots, readiness,
// completion and the history entry. Playback is in MessageInContextPlayback.cpp.
#include "voice/MessageInContext.h"

#include "hub/Recents.h"
#include "audio/CodecFactory.h"
#include "audio/Decoder.h"
#include "audio/JitterStats.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/DecipherImpl.h"
#include "foundation/TimeHelper.h"
#include "foundation/Text.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

// A jitter buffer shorter than this lets a message from a user be announced with its first packet.
constexpr int32_t kEarlyAlertBufferMs = 1000;
// With a key set, packets of this size or less are refused before deciphering.
constexpr size_t kShortestEncipheredPacket = 2;

bool isChannelType(int cType) {
    return cType == ContactTypeChannel || cType == ContactTypeGroupChannel || cType == ContactTypeConversation;
}

}  // namespace

std::shared_ptr<MessageInContext> MessageInContext::initWithClient(const std::shared_ptr<TovikClient>& client,
                                                                   int32_t messageId) {
    return std::shared_ptr<MessageInContext>(new MessageInContext(client, messageId));
}

// The history is taken once, here. Later steps compare it with the client's current one to notice
// that it has been replaced. The empty packet list is set at once because slotCount and setKey use
// it without a null check.
MessageInContext::MessageInContext(const std::shared_ptr<TovikClient>& client, int32_t messageId) : client_(client) {
    setMessageId(messageId);
    if (client) history_.set(client->getHistory());
    setAudioData(std::make_shared<AudioData>());
}

MessageInContext::~MessageInContext() = default;

std::shared_ptr<MessageManager> MessageInContext::engine() const {
    const auto client = hub();
    return client ? client->getMessageManager() : nullptr;
}

// Packets may arrive before this call, so it also deals with slots that are already filled. lock_
// is held throughout and setKey takes it again on the same thread, so it has to stay a recursive
// lock.
bool MessageInContext::configure(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                                 int32_t duration, double time, int32_t codecId,
                                 const std::optional<std::vector<uint8_t>>& header, const std::shared_ptr<AesKey>& key,
                                 bool /*offline*/, const std::optional<std::string>& subChannel,
                                 const std::shared_ptr<ChannelUser>& channelUser, int32_t roles,
                                 const std::optional<std::string>& serverId) {
    std::lock_guard guard(lock_);
    const auto client = hub();
    const bool hasKey = contact && contact->publicKey();
    if (!hasKey) TLOG_WARN("[MIC] Configure - no key for contact {}", contact ? contact->name().value_or("") : "(null)");
    // A contact without a key counts as supporting offline audio. One with a key has to say so
    // itself.
    supportsOffline_ = !hasKey || (contact && contact->supportsOfflineAudio());

    const auto store = history();
    std::shared_ptr<HistoryItemAudioIn> item;
    // A message from a user that the history already knows by its server id continues that entry,
    // so it is not listed twice. Everything else gets a new entry with an id of its own.
    if (store && supportsOffline_ && contact && contact->cType() == ContactTypeUser) {
        if (auto found = std::dynamic_pointer_cast<HistoryItemAudioIn>(store->findAudioMessageByServerId(serverId, true)))
            item = std::make_shared<HistoryItemAudioInExisting>(found);
    }
    if (!item)
        item = std::make_shared<HistoryItemAudioInNew>(History::generateId(),
                                                       supportsOffline_ ? serverId : std::optional<std::string>());
    item->setLive(true);
    historyItemAudioIn_.set(item);
    // Has to come before the header is handled, which is deciphered with the decipher set here.
    setKey(key);

    setContact(contact);
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if (channel) {
        author_.set(author);
        setSubChannel(subChannel);
        setChannelUser(channelUser);
        setChannelUserRoles(roles);
    }
    setPacketDuration(duration);
    setCodecId(codecId);
    if (client && client->getCodecFactory())
        setCodecName(client->getCodecFactory()->getCodecName(static_cast<CodecId>(codecId)));

    std::optional<std::vector<uint8_t>> plainHeader = header;
    if (header && decipher_.get()) {
        // A header that cannot be deciphered is kept as it came.
        if (auto deciphered = decipherWhole(*header)) plainHeader = std::move(deciphered);
    }
    setCodecHeader(plainHeader);

    // A time of 0 or less leaves the creation time from the constructor, and the history entry
    // below then gets that one.
    if (time > 0) setTime(time);
    item->setTimestamp(this->time());
    item->setContact(contact, channel ? author : nullptr, channel ? subChannel : std::nullopt,
                     channel && channelUser ? std::optional(channelUser->name()) : std::nullopt);
    item->setStatus(supportsOffline_ && disconnected_ == 0 ? DeliveryStatus::Recorded : DeliveryStatus::None,
                    this->time());
    item->setContactChannel(contact && isChannelType(contact->cType()));
    old_ = item->isOld();

    TLOG_INFO("[MIC]->C TS: {:f} Now: {:f}", time, TimeHelper::getServerSystemTime());
    lastDataTime_ = TimeHelper::getServerSystemTime();
    lastPlayTime_ = lastDataTime_.load();

    // Jitter is measured per sender. In a channel the author's name is added to the channel's id,
    // so that one speaker's poor connection does not lengthen the buffer for the others.
    std::string senderKey = contact ? contact->getId() : std::string();
    if (channel && author) senderKey += author->name();
    const double defaultLength = client ? client->getDefaultJitterBufferSize() : 0.8;
    const double threshold = client ? client->getJitterThreshold() : 0;
    // The length and the packet duration are in seconds, so a duration of 60 ms is passed as 0.06.
    auto stats = std::make_shared<JitterStats>(senderKey, defaultLength, duration / 1000.0, threshold);
    jitter_.set(stats);
    jitterSize_ = stats->lengthInPackets();
    TLOG_INFO("[MIC]->C Jitter buffer: {} vs available: {}", jitterSize_.load(), slotCount());
    if (slotCount() > jitterSize_) {
        TLOG_INFO("[MIC]->C Ready to play now");
    } else if (contact && contact->cType() == ContactTypeUser && jitterSize_ * duration < kEarlyAlertBufferMs) {
        earlyAlert_ = true;
        TLOG_INFO("[MIC]->C Short jitter buffer, play alert when first audio packet arrives");
    }
    return true;
}

// Without a decipher the data comes back unchanged. An absent result means that deciphering
// failed, and each caller decides what to keep then.
std::optional<std::vector<uint8_t>> MessageInContext::decipherWhole(const std::vector<uint8_t>& data) const {
    const auto decipher = decipher_.get();
    if (!decipher) return data;
    return decipher->decode(data, 0, static_cast<int64_t>(data.size()));
}

// A null key turns deciphering off. Any other key is also applied to the packets already stored,
// because they came in before it was known. Calling this again with a key would decipher plain
// packets a second time.
void MessageInContext::setKey(const std::shared_ptr<AesKey>& key) {
    std::lock_guard guard(lock_);
    if (!key) {
        decipher_.set(nullptr);
        return;
    }
    auto decipher = std::make_shared<DecipherImpl>();
    decipher->setKey(key);
    decipher_.set(decipher);
    const auto slots = audioData();
    for (int64_t i = 0; i < slots->size(); ++i) {
        const auto slot = slots->getAtIndex(i);
        // Slots of packets that have not arrived stay empty. A stored packet that cannot be
        // deciphered stays as it is.
        if (!slot || !*slot) continue;
        if (auto plain = decipherWhole(**slot)) slots->setObject(std::move(plain), i);
    }
}

// Tunnelled packets are numbered from this id on, and onData subtracts it to find the slot. The
// value is stored before the flag.
void MessageInContext::setFirstTunnelPacket(int32_t packetId) {
    firstTunnelPacketValue_ = packetId;
    isTunneled_ = true;
}

int64_t MessageInContext::slotCount() const { return audioData()->size(); }

// Puts one packet into the slot given by its id, so late, repeated and out-of-order packets find
// their place. The state changes under lock_, but the manager is told only after the lock is
// released.
void MessageInContext::onData(int64_t packetId, const std::optional<std::vector<uint8_t>>& data) {
    const int64_t first = firstTunnelPacketValue_;
    bool becameReady = false;
    {
        std::lock_guard guard(lock_);
        // Set before the checks, so even a packet that is then dropped switches to the timeout
        // used with data.
        idleTimeout_ = kIdleTimeoutWithData;
        // With a first id of 100, packet 103 goes to slot 3. A packet numbered below the first one
        // gives a negative index and is dropped.
        const int64_t index = packetId - first;
        if (!data || index < 0 || data->empty()) return;
        const auto slots = audioData();
        // The cap holds also for a list that is already full and a far-off packet id:
        // no id may grow the list past it.
        if (index >= kMaxSlots) return;
        if (index >= slots->size()) {
            // The first packet brings the message into the history while it is still being
            // received. Its duration starts at 0, and saveToHistory supplies the sound at the end.
            if (slots->empty()) {
                const auto item = getHistoryItem();
                if (item) item->setDuration(0);
                const auto client = hub();
                if (item && client && client->getHistory()) client->getHistory()->addAudioIn(item);
            }
            // Each new slot counts as lost until it is filled, including this packet's own. If 2
            // slots exist and index 4 arrives, 3 are added and counted, and filling slot 4 below
            // leaves slots 2 and 3 as lost.
            while (slots->size() < index + 1) {
                slots->add(std::nullopt);
                ++lostPackets_;
                if (slots->size() == kMaxSlots) return;
            }
        }
        lastDataTime_ = TimeHelper::getServerSystemTime();

        std::optional<std::vector<uint8_t>> payload = data;
        if (decipher_.get()) {
            if (data->size() <= kShortestEncipheredPacket) {
                TLOG_ERROR("[MIC]->OD Short audio packet ({})", data->size());
                payload.reset();
            } else {
                payload = decipherWhole(*data);
                if (!payload) TLOG_ERROR("[MIC]->OD Broken audio packet (can't decipher)");
            }
        }

        const int64_t count = slots->size();
        // This packet's slot is not filled yet, so the rate covers the packets stored before it.
        // For the very first packet received is 0, and the test below avoids the division by zero.
        const int64_t received = count - lostPackets_;
        if (packetDuration() * count > 0 && received > 0) {
            // Mean bytes per second over the packets that arrived, since count cancels out. 3000
            // bytes in 50 packets of 20 ms give 3000 * 1000 / 20 / 50 = 3000.
            recordBitrate_ = static_cast<int32_t>(static_cast<double>(recordDataAmount_) * count * 1000.0 /
                                                  (static_cast<double>(packetDuration()) * count) /
                                                  static_cast<double>(received));
        }

        const auto current = slots->getAtIndex(index);
        const bool slotEmpty = !current || !*current;
        if (payload) {
            // A repeated packet replaces the sound, but it must not lower the loss count or add to
            // the byte total a second time.
            if (slotEmpty) {
                --lostPackets_;
                recordDataAmount_ += static_cast<int32_t>(payload->size());
            }
            slots->setObject(std::move(payload), index);
        }
        // A short or broken copy leaves the slot as it was: packets are matched by
        // message id alone, so a stray or damaged copy must not erase good audio.

        const auto stats = jitter();
        if (stats && index >= resumePosition_) {
            // The last argument marks a packet that comes too late, after playback has passed its
            // slot.
            stats->notifyWrite(lastDataTime_, static_cast<int32_t>(index), index < playPosition_);
            if (contact()) {
                // With a buffer of 5, a message is normally ready when the list reaches 5 slots,
                // empty ones included. With the early alert it is ready at the first packet, and
                // the decoder of an active message is started once there are 5.
                if (slots->size() < jitterSize_) {
                    becameReady = earlyAlert_ && !readyToPlay_;
                } else if (!readyToPlay_) {
                    becameReady = true;
                } else if (earlyAlert_ && active_) {
                    TLOG_INFO("[MIC]->OD Start decoder now");
                    decoderStart();
                }
            }
        }
        // Raised while the lock is still held, so that another thread bringing the next packet
        // does not announce the message again.
        if (becameReady) readyToPlay_ = true;
    }
    if (becameReady) onReadyToPlay();
}

void MessageInContext::onReadyToPlay() {
    readyToPlay_ = true;
    if (const auto manager = engine()) manager->onMessageInReadyToPlay(shared_from_this());
}

// Ends reception. Only the first call does anything, so the end of the stream and the idle timeout
// may both lead here.
void MessageInContext::setComplete() {
    bool announce = false;
    {
        std::lock_guard guard(lock_);
        if (complete_) return;
        complete_ = true;
        // The message was shorter than the jitter buffer and never became ready. No further packet
        // will fill the buffer, so it is announced now or it would not be played.
        if (contact() && !readyToPlay_) {
            TLOG_INFO("[MIC]->SC (MESSAGE) Last chance message start");
            earlyAlert_ = false;
            readyToPlay_ = true;
            announce = true;
        } else if (readyToPlay_ && earlyAlert_) {
            TLOG_INFO("[MIC]->SC (MESSAGE) Last chance message start with early alert");
            decoderStart();
        }
        const auto item = getHistoryItem();
        const auto client = hub();
        if (item && client && item->canRetry() && slotCount() > 0) {
            std::weak_ptr<TovikClient> weakHub = client;
            const auto store = history();
            const auto from = contact();
            // The block holds the client weakly and runs later, so it checks again whether a retry
            // is still wanted and whether the client still uses the history this message was made
            // with.
            client->runOnClientQueue([weakHub, store, from, item] {
                const auto hub = weakHub.lock();
                if (hub && item->willRetry() && store == hub->getHistory()) hub->notifyAudioIn(from, item);
            });
        }
    }
    // The manager is called without the lock, and it hears that the message is ready before it
    // hears that it is complete.
    if (announce) onReadyToPlay();
    if (const auto stats = jitter()) stats->notifyMessageFinished();
    // Done before the manager is told, so that the entry already has its sound when
    // onMessageInComplete runs.
    saveToHistory();
    if (const auto manager = engine()) manager->onMessageInComplete(shared_from_this());
}

void MessageInContext::setDisconnected(bool disconnected, int32_t size) {
    disconnected_ = disconnected ? 1 : 0;
    const auto from = contact();
    // The size is kept for messages from users only. Elsewhere it is 0, and getDataLost then stays
    // false.
    size_ = from && from->cType() == ContactTypeUser ? size : 0;
    const auto client = hub();
    if (!client) return;
    // The block holds the message itself, so it lives until its history status has been updated.
    client->runOnClientQueue([self = shared_from_this()] { self->updateHistoryStatus(); });
}

void MessageInContext::updateHistoryStatus() {
    const auto client = hub();
    const auto store = history();
    // Gives up if the client now uses another history, whose entries have nothing to do with this
    // message. If both are null it goes on, and the status is set on the item alone below.
    if (!client || store != client->getHistory()) return;
    const auto item = getHistoryItem();
    if (!item) return;
    int32_t status = DeliveryStatus::None;
    // Recorded needs offline support and either a connection that held or too much missing sound.
    // A message cut off with enough of its packets gets None.
    if (supportsOffline_ && (disconnected_ == 0 || getDataLost())) status = DeliveryStatus::Recorded;
    Recents::updateEntry(contact(), item->itemId().value_or(""));
    const double now = TimeHelper::getServerSystemTime();
    if (store) {
        const int32_t current = item->getStatus();
        // Delivered and Viewed are not taken back to a lesser status, and an unchanged status is
        // not written again.
        if (current != status && current != DeliveryStatus::Delivered && current != DeliveryStatus::Viewed)
            store->setMessageStatus(item, status, now);
    } else {
        item->setStatus(status, now);
    }
}

// Completes a message whose packets have stopped. With the last one at 100 s and a timeout of 8 s,
// it is still waiting at 108 and idle just after.
bool MessageInContext::checkReceiveTimedOut() {
    {
        std::lock_guard guard(lock_);
        if (complete_ || lastDataTime_ + idleTimeout_ >= TimeHelper::getServerSystemTime()) return false;
        const auto from = contact();
        TLOG_INFO("[MIC] Incoming message from {} is idle", from ? from->name().value_or("") : "(null)");
    }
    // Called after the lock is released, because setComplete calls the manager, which must not
    // happen under lock_. If another thread completes the message in between, the call returns at
    // once.
    setComplete();
    return true;
}

// Each bit is a separate reason to hold back the automatic start, so several can be set
// independently.
void MessageInContext::disableAutoStart(int32_t bits) { disableAutoStartFlags_ |= bits; }

void MessageInContext::enableAutoStart(int32_t bits) {
    if (!isAutoStartDisabled(bits)) return;
    forward();
    // Clears the given bits only. With 1 and 2 set, enabling 1 leaves 2 in force. forward() above
    // runs while the bits are still set.
    disableAutoStartFlags_ &= ~bits;
}

// Ends the entry's live state and hands it the received sound. The entry is stored only if there
// is at least one slot or the sender announced a size, so an empty message does not show up in the
// history.
void MessageInContext::saveToHistory() {
    const auto item = getHistoryItem();
    if (!item) return;
    item->setLive(false);
    item->setData(codecName(), codecHeader(), audioData(), packetDuration());
    const auto store = history();
    const auto client = hub();
    if (store && client && client->getHistory() && (slotCount() > 0 || size_ > 0)) store->addAudioIn(item);
}

void MessageInContext::setVoteId(const std::optional<std::string>& vid) {
    if (const auto item = getHistoryItem()) item->setVid(vid);
}

std::optional<std::string> MessageInContext::getVoteId() const {
    const auto item = getHistoryItem();
    return item ? item->vid() : std::nullopt;
}

// Two cases count as untrusted: a plain channel where the sender's roles are not trusted, and the
// admin subchannel when a named channel user is given.
bool MessageInContext::isUntrustedUser() const {
    const auto from = contact();
    if (from && from->cType() == ContactTypeChannel && !ChannelUser::isTrusted(channelUserRoles())) return true;
    const auto user = channelUser();
    return text::equalsIgnoreCase(subChannel().value_or(""), TovikProtocol::subchannelTypeAdmin()) && user &&
           !user->name().empty();
}

std::string MessageInContext::getAuthorName() const {
    const auto author = getAuthor();
    return author ? author->name() : std::string();
}

// Falls back to the contact's name when there is no author, which is how a message from a single
// user gets its speaker.
std::string MessageInContext::getSpeakerUsername() const {
    if (const auto author = getAuthor()) return author->name();
    const auto from = contact();
    return from ? from->name().value_or("") : std::string();
}

std::shared_ptr<User> MessageInContext::getAuthorContact() const {
    const auto client = hub();
    const auto list = client ? client->getContactList() : nullptr;
    return list ? list->getUser(getAuthorName()) : nullptr;
}

// True when at most half of the announced packets have slots: of 10, 5 count as lost data and 6 do
// not. A size of 0 means nothing was announced and gives false.
bool MessageInContext::getDataLost() const { return size_ >= 1 && slotCount() <= size_ / 2; }

int32_t MessageInContext::getPacketLossRate() const {
    const int64_t count = slotCount();
    // Rounded down: 3 lost of 40 slots give 7, not 7.5. A message without slots has a rate of 0.
    return count > 0 ? static_cast<int32_t>(lostPackets_ * 100 / count) : 0;
}

std::string MessageInContext::description() const {
    const auto from = contact();
    // The place is named only when the contact is not a user. For a user it would repeat the
    // speaker's name.
    const std::string in =
        from && from->cType() != ContactTypeUser ? " in " + from->name().value_or("") : std::string();
    const double now = TimeHelper::getServerSystemTime();
    return fmt::format("MessageInContext [{}] from {}{}, paused: {}, active: {}, complete: {}, last data: {} ms ago, "
                       "last play: {} ms ago",
                       messageId(), getSpeakerUsername(), in, paused_ ? "YES" : "NO", active_ ? "YES" : "NO",
                       complete_ ? "YES" : "NO", static_cast<int64_t>((now - lastDataTime_) * 1000),
                       static_cast<int64_t>((now - lastPlayTime_) * 1000));
}

}  // namespace tovik
