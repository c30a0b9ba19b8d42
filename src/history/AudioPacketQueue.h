#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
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

    // The packets as read() hands them over, good until its visitor returns.
    class Packets {
    public:
        class Iterator;
        std::size_t size() const { return queue_.slots_.size(); }
        Bytes operator[](std::size_t index) const { return queue_.bytesOf(queue_.slots_[index]); }
        Iterator begin() const;
        Iterator end() const;

    private:
        friend class AudioPacketQueue;
        explicit Packets(const AudioPacketQueue& queue) : queue_(queue) {}
        const AudioPacketQueue& queue_;
    };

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
        visit(Packets(*this));
    }

private:
    struct Slot {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool present = false;
    };
    struct Contents {
        std::vector<uint8_t> bytes;
        std::vector<Slot> slots;
    };

    Bytes bytesOf(const Slot& slot) const {
        if (!slot.present) return std::nullopt;
        return std::span<const uint8_t>(bytes_.data() + slot.offset, slot.size);
    }
    // Appends the packet's bytes and answers its slot.
    static Slot append(std::vector<uint8_t>& bytes, const AudioPacket& packet);
    // A packet of its own with the bytes.
    static AudioPacket copyOf(const Bytes& bytes);
    Contents contentsCopy() const;
    // Takes the contents in place of the queue's, under its lock.
    void replaceWith(Contents contents);

    mutable std::mutex mutex_;
    std::vector<uint8_t> bytes_;
    std::vector<Slot> slots_;
};

class AudioPacketQueue::Packets::Iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Bytes;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Bytes;

    Iterator() = default;
    Bytes operator*() const { return (*packets_)[index_]; }
    Iterator& operator++() {
        ++index_;
        return *this;
    }
    Iterator operator++(int) {
        Iterator before = *this;
        ++index_;
        return before;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

private:
    friend class Packets;
    Iterator(const Packets* packets, std::size_t index) : packets_(packets), index_(index) {}
    const Packets* packets_ = nullptr;
    std::size_t index_ = 0;
};

inline AudioPacketQueue::Packets::Iterator AudioPacketQueue::Packets::begin() const { return Iterator(this, 0); }
inline AudioPacketQueue::Packets::Iterator AudioPacketQueue::Packets::end() const { return Iterator(this, size()); }

}  // namespace tovik
