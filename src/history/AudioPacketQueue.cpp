#include "history/AudioPacketQueue.h"

#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {

AudioPacketQueue::Slot AudioPacketQueue::append(std::vector<uint8_t>& bytes, const AudioPacket& packet) {
    if (!packet) return Slot{bytes.size(), 0, false};
    const Slot slot{bytes.size(), packet->size(), true};
    bytes.insert(bytes.end(), packet->begin(), packet->end());
    return slot;
}

AudioPacket AudioPacketQueue::copyOf(const Bytes& bytes) {
    if (!bytes) return std::nullopt;
    return AudioPacket(std::in_place, bytes->begin(), bytes->end());
}

void AudioPacketQueue::add(const AudioPacket& packet) {
    std::lock_guard guard(mutex_);
    slots_.push_back(append(bytes_, packet));
}

void AudioPacketQueue::setObject(const AudioPacket& packet, int64_t index) {
    std::lock_guard guard(mutex_);
    if (index < 0 || index >= int64_t(slots_.size())) {
        TLOG_ERROR("[Que]:setObject index {} > queue.count: {}", index, slots_.size());
        return;
    }
    Slot& slot = slots_[size_t(index)];
    if (packet && packet->size() <= slot.size) {
        // As long as the old packet or shorter: in its place.
        std::copy(packet->begin(), packet->end(), bytes_.begin() + std::ptrdiff_t(slot.offset));
        slot = Slot{slot.offset, packet->size(), true};
        return;
    }
    slot = append(bytes_, packet);
}

std::optional<AudioPacket> AudioPacketQueue::getAtIndex(int64_t index) const {
    std::lock_guard guard(mutex_);
    if (index < 0 || index >= int64_t(slots_.size())) return std::nullopt;
    return copyOf(bytesOf(slots_[size_t(index)]));
}

int64_t AudioPacketQueue::size() const {
    std::lock_guard guard(mutex_);
    return int64_t(slots_.size());
}

bool AudioPacketQueue::empty() const {
    std::lock_guard guard(mutex_);
    return slots_.empty();
}

void AudioPacketQueue::reset() { copyFrom(nullptr); }

std::vector<AudioPacket> AudioPacketQueue::queue() const {
    std::vector<AudioPacket> packets;
    read([&](const Packets& all) {
        packets.reserve(all.size());
        for (const Bytes bytes : all) packets.push_back(copyOf(bytes));
    });
    return packets;
}

void AudioPacketQueue::setQueue(const std::vector<AudioPacket>& packets) {
    Contents contents;
    contents.slots.reserve(packets.size());
    for (const AudioPacket& packet : packets) contents.slots.push_back(append(contents.bytes, packet));
    replaceWith(std::move(contents));
}

AudioPacketQueue::Contents AudioPacketQueue::contentsCopy() const {
    std::lock_guard guard(mutex_);
    return Contents{bytes_, slots_};
}

void AudioPacketQueue::copyFrom(const AudioPacketQueue* other) { replaceWith(other ? other->contentsCopy() : Contents{}); }

void AudioPacketQueue::replaceWith(Contents contents) {
    std::lock_guard guard(mutex_);
    bytes_ = std::move(contents.bytes);
    slots_ = std::move(contents.slots);
}

}  // namespace tovik
