/*
 * Keeps the details of a voice message and moves its packets from memory into the voice ring, then
 * remembers where they lie. The four-argument setData() hands packets and codec header to virtual
 * setters; a subclass that holds them keeps them until saveData() has written them. From then on
 * position and size stand for the audio, and position 0 means that nothing is stored.
 * serializeDb() and restoreDb() carry these values, the votes and the channel details through the
 * row, so the two must change together.
 */
#include "history/HistoryItemAudio.h"

#include <algorithm>
#include <climits>

#include "contacts/ChannelUser.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

// Two hours; canRate() still accepts an age of exactly this.
constexpr double kRateableSeconds = 7200;

}  // namespace

HistoryItemAudio::HistoryItemAudio() { channelUser_.set(ChannelUser::initWithName(std::string())); }

std::string HistoryItemAudio::channelUserName() const {
    auto user = channelUser();
    return user ? user->name() : std::string();
}

// The vid and the votes share the general columns string1 and int1 to int4, so their order here
// must match restoreDb(). The packet duration is not written: saveData() has already put it into
// the chunks.
HistoryRow HistoryItemAudio::serializeDb() const {
    HistoryRow row = HistoryItem::serializeDb();
    row.codec = codec();
    row.data = storagePosition_;
    row.size = dataSize_;
    row.duration = duration_;
    row.subChannel = subChannel();
    row.channelUser = channelUserName();
    row.string1 = vid();
    row.int1 = voteState_;
    row.int2 = voteLikes_;
    row.int3 = voteUnlikes_;
    row.int4 = lastVoteUpdate_;
    return row;
}

bool HistoryItemAudio::restoreDb(const HistoryRow* row) {
    if (!HistoryItem::restoreDb(row)) return false;
    setCodec(row->codec);
    storagePosition_ = row->data;
    dataSize_ = row->size;
    duration_ = row->duration;
    setSubChannel(row->subChannel, row->channelUser);
    setVid(row->string1);
    voteState_ = row->int1;
    voteLikes_ = row->int2;
    voteUnlikes_ = row->int3;
    lastVoteUpdate_ = row->int4;
    return true;
}

namespace {

// The ring bytes of a message: a chunk for the codec header, then one per packet
// that a chunk can hold.
int32_t ringSizeOf(const std::optional<std::vector<uint8_t>>& header, const AudioPacketQueue::Packets& packets) {
    // A codec header of 10 bytes with packets of 40 and 60 gives three chunk headers plus 110
    // bytes. Without a codec header the first chunk header still counts, as saveData() passes on
    // an empty chunk then.
    const int64_t chunkHeader = HistoryChunkHeader::getSize();
    int64_t size = chunkHeader + int64_t(header ? header->size() : 0);
    for (const AudioPacketQueue::Bytes packet : packets)
        if (packet && packet->size() <= size_t(HistoryChunkHeader::kMaxPayload))
            size += chunkHeader + int64_t(packet->size());
    // The sum is kept in 64 bits and capped at the data area, so the narrowing cast cannot
    // overflow.
    return int32_t(std::min<int64_t>(size, HistoryDataStorage::kDataAreaSize));
}

}  // namespace

// Tests the same conditions as the early returns of saveData(); a change to one belongs in the
// other.
int32_t HistoryItemAudio::plannedDataSize() const {
    if (isLive() || storagePosition_ != 0) return 0;
    auto packets = getData();
    if (!packets || packets->empty()) return 0;
    const auto header = getHeader();
    int32_t size = 0;
    packets->read([&](const AudioPacketQueue::Packets& all) { size = ringSizeOf(header, all); });
    return size;
}

// The packets are dropped after a failed attempt too, so only the first call reports the failure:
// a second one finds no packets and answers true.
bool HistoryItemAudio::saveData(HistoryDataStorage& storage) {
    if (isLive()) return true;
    auto queue = getData();
    const auto header = getHeader();
    if (!queue || queue->empty() || storagePosition_ != 0) return true;
    // Held until the method returns, so onAudioStored() also runs under the storage's lock.
    auto guard = storage.lock();
    const int32_t start = storage.beginWrite();
    int32_t written = 0;
    if (start == 0) {
        TLOG_ERROR("[HIA]~~~~~ storagePosition = 0 dataSize {}", written);
    } else {
        // The packets are read in place under the queue's lock (always taken after the
        // storage's), which serves both the size and the writes, instead of a copy.
        queue->read([&](const AudioPacketQueue::Packets& packets) {
            const int32_t planned = ringSizeOf(header, packets);
            storage.reserve(size_t(planned));
            // A chunk goes in whole or not at all, so the message ends at its last whole chunk.
            HistoryChunkHeader chunk;
            auto add = [&](std::span<const uint8_t> payload, int32_t duration) {
                // An oversized payload is only left out: answering true lets the packets after it
                // still be written.
                if (payload.size() > size_t(HistoryChunkHeader::kMaxPayload) || !chunk.set(int32_t(payload.size()), duration)) {
                    TLOG_ERROR("[HIA] packet of {} bytes left out: a chunk holds at most {}", payload.size(),
                               HistoryChunkHeader::kMaxPayload);
                    return true;
                }
                const int32_t count = storage.writeChunk(guard, chunk, payload);
                written += count;
                // A count of 0 means the ring took nothing, which ends the message here.
                return count != 0;
            };
            bool open = add(header ? std::span<const uint8_t>(*header) : std::span<const uint8_t>(), 0);
            for (const AudioPacketQueue::Bytes packet : packets) {
                if (!open) break;
                if (packet) open = add(*packet, packetDuration_);
            }
        });
        // A failed end discards the count, so it takes the same path below as a message of which
        // nothing was written.
        if (!storage.endWrite()) written = 0;
    }
    setData(nullptr);
    setHeader(std::nullopt);
    // A message cut short still counts as stored. If the ring stops after the third of five
    // packets, written covers the chunks up to there and the entry keeps them.
    if (start == 0 || written == 0) {
        // Only this entry's range: a wrapper keeps the stored entry's older audio.
        HistoryItemAudio::resetAudioData();
        return false;
    }
    // The size is set before the position, because a position other than 0 marks the entry as
    // stored. Both must be set before onAudioStored(), whose override reads them.
    dataSize_ = written;
    storagePosition_ = start;
    onAudioStored();
    return true;
}

// With start 1000 and size 500, a query of 200 bytes at 1400 overlaps, while one at 1500 does not,
// since the end is exclusive. Without stored bytes both ends count: a start of 1000 matches 100
// bytes at 900.
bool HistoryItemAudio::isThereAnyDataAt(int64_t position, int64_t size) const {
    if (size < 1) return false;
    const int64_t start = storagePosition_;
    const int64_t end = start + dataSize_;
    if (dataSize_ > 0) return start < position + size && position < end;
    return position <= start && start <= position + size;
}

// Codec and duration stay. For a received message the duration alone is enough for restoreDb() to
// accept the row later.
void HistoryItemAudio::resetAudioData() {
    dataSize_ = 0;
    storagePosition_ = 0;
}

HistoryDataRange HistoryItemAudio::getStoredDataRange() const {
    // A stored row may hold any values; their sum must not overflow.
    const int64_t end = int64_t(storagePosition_) + dataSize_;
    // Position 2147483000 with size 1000 adds up to 2147484000, so the end becomes 2147483647.
    return {storagePosition_, int32_t(std::clamp<int64_t>(end, INT32_MIN, INT32_MAX))};
}

void HistoryItemAudio::setData(std::optional<std::string> codec, std::optional<std::vector<uint8_t>> header,
                               std::shared_ptr<AudioPacketQueue> data, int32_t packetDuration) {
    setCodec(std::move(codec));
    setHeader(std::move(header));
    setData(std::move(data));
    packetDuration_ = packetDuration;
}

void HistoryItemAudio::setDataInfo(int32_t dataSize, int32_t storagePosition, int32_t duration) {
    dataSize_ = dataSize;
    storagePosition_ = storagePosition;
    duration_ = duration;
}

// Absent values become empty ones, so test subChannel() for null or empty, not just for a value.
void HistoryItemAudio::setSubChannel(const std::optional<std::string>& subChannel,
                                     const std::optional<std::string>& channelUser) {
    setSubChannel(std::optional<std::string>(subChannel.value_or(std::string())));
    channelUser_.set(ChannelUser::initWithName(channelUser.value_or(std::string())));
}

bool HistoryItemAudio::canRate() const {
    // A missing time stamp counts as 0, which makes the age the whole clock reading. A time stamp
    // ahead of the clock gives a negative age, which passes.
    const double age = kit::Clock::now() - getTimestamp().value_or(0);
    return age <= kRateableSeconds && !Utils::isNullOrEmpty(vid()) && Utils::isNullOrEmpty(subChannel()) &&
           channelUserName().empty();
}

bool HistoryItemAudio::inAdminSubChannel() const {
    return text::equalsIgnoreCase(subChannel().value_or(std::string()), TovikProtocol::subchannelTypeAdmin());
}

// An empty sub-channel would also get the untrusted label, so the generateTitle() methods call
// this only after checking that there is one.
std::string HistoryItemAudio::subChannelLabel() const {
    return SystemHelper::localize(inAdminSubChannel() ? "menu_moderators" : "label_untrusted_users");
}

}  // namespace tovik
