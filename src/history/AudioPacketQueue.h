#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

namespace tovik {

// One packet slot of a voice message; empty for a packet that was lost.
using AudioPacket = std::optional<std::vector<uint8_t>>;

// The packets of a voice message in order, one slot each, a gap for a packet that
// never came. The bytes of all packets lie in one buffer: a message of thousands of
// packets is a few heap blocks, copied and let go at once, and read in place. A
// packet replaced by a longer one moves to the buffer's end; the room it leaves
// stays unused until the queue is filled anew.
//
// Any thread; every operation runs under the queue's lock.
class AudioPacketQueue {
public:
    // A packet in place: its bytes, or none for a gap.
    using Bytes = std::optional<std::span<const uint8_t>>;

private:
    // Where a packet's bytes lie in the buffer; a gap has none.
    struct Slot {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool present = false;
    };
    // A slot's bytes in the buffer.
    struct SlotBytes {
        const std::vector<uint8_t>* bytes;
        Bytes operator()(const Slot& slot) const {
            if (!slot.present) return std::nullopt;
            return std::span<const uint8_t>(bytes->data() + slot.offset, slot.size);
        }
    };

public:
    // The packets as read() hands them over, each as Bytes, good until its visitor
    // returns.
    using Packets = std::ranges::transform_view<std::ranges::ref_view<const std::vector<Slot>>, SlotBytes>;

    AudioPacketQueue() = default;
    AudioPacketQueue(const AudioPacketQueue&) = delete;
    AudioPacketQueue& operator=(const AudioPacketQueue&) = delete;

    // Appends the packet, or a gap for none.
    void add(const AudioPacket& packet);
    // Replaces the slot's packet (a gap for none); an index outside the slots is
    // logged and ignored.
    void setObject(const AudioPacket& packet, int64_t index);
    // The slot's packet, copied; nullopt for an index outside the slots.
    std::optional<AudioPacket> getAtIndex(int64_t index) const;
    int64_t size() const;
    bool empty() const;
    // Drops every slot.
    void reset();

    // A copy of every slot, in order.
    std::vector<AudioPacket> queue() const;
    // Replaces the slots with these.
    void setQueue(const std::vector<AudioPacket>& packets);
    // Replaces the slots with a copy of the other queue's; nullptr only clears.
    // Never holds both queues' locks at once.
    void copyFrom(const AudioPacketQueue* other);

    // Hands the packets to visit(packets) in place, under the queue's lock (the
    // visitor must not keep them past its return, nor call the queue).
    template <class Visit>
    void read(Visit&& visit) const {
        std::lock_guard guard(mutex_);
        visit(Packets(std::ranges::ref_view(slots_), SlotBytes{&bytes_}));
    }

private:
    struct Contents {
        std::vector<uint8_t> bytes;
        std::vector<Slot> slots;
    };

    // Appends the packet's bytes and answers its slot.
    static Slot append(std::vector<uint8_t>& bytes, const AudioPacket& packet);
    // A packet of its own with the bytes.
    static AudioPacket copyOf(const Bytes& bytes);
    Contents contentsCopy() const;

    mutable std::mutex mutex_;
    std::vector<uint8_t> bytes_;
    std::vector<Slot> slots_;
};

}  // namespace tovik
