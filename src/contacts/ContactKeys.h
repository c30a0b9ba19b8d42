#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// The name keys (Contact::nameKey) and kinds of a sorted contact list, place by place,
// for binary searches that read one compact block instead of every contact on the
// way. Each place holds its key's first 16 bytes; most steps of a search are decided
// there, and keys of up to 16 bytes live there whole. Longer keys also keep all their
// bytes in one block, in list order after an assign. Not locked: the list's lock
// guards it.
class ContactKeys {
public:
    size_t size() const { return entries_.size(); }
    std::string_view keyAt(size_t position) const {
        const Entry& entry = entries_[position];
        if (entry.size <= kHeadSize) return std::string_view(entry.head, entry.size);
        return std::string_view(longBytes_).substr(entry.offset, entry.size);
    }
    int kindAt(size_t position) const { return static_cast<int>(entries_[position].contactType); }

    // The place's order against a key and kind: by key as bytes, then kind (-1, 0, 1).
    int compareAt(size_t position, std::string_view key, int contactType) const {
        return compareAt(position, Head(key), key, contactType);
    }
    // The first place that does not order before the key and kind. Each step asks
    // the memory for both places the next step may read, so that a long list's search
    // waits for the cache far less than once a step.
    size_t lowerBound(std::string_view key, int contactType) const {
        if (entries_.empty()) return 0;
        Head head(key);
        size_t base = 0;  // the answer lies in base..base + size
        size_t size = entries_.size();
        while (size > 1) {
            size_t half = size / 2;
            __builtin_prefetch(&entries_[base + half / 2]);
            __builtin_prefetch(&entries_[base + half + half / 2]);
            if (compareAt(base + half, head, key, contactType) < 0) base += half;
            size -= half;
        }
        return base + (compareAt(base, head, key, contactType) < 0 ? 1 : 0);
    }

    // The places in list order (by key, then kind); places that compare the same keep
    // their order. Sorts compact copies of the heads, so that only keys whose heads
    // agree are read whole.
    std::vector<uint32_t> sortedOrder() const {
        struct Place {
            Head head;
            uint32_t kind;
            uint32_t place;
        };
        std::vector<Place> places;
        places.reserve(entries_.size());
        for (size_t place = 0; place < entries_.size(); ++place)
            places.push_back({Head(entries_[place].head), entries_[place].contactType, static_cast<uint32_t>(place)});
        auto before = [this](const Place& a, const Place& b) {
            int order = a.head.compare(b.head);
            if (order == 0) order = keyAt(a.place).compare(keyAt(b.place));
            if (order != 0) return order < 0;
            return a.kind != b.kind ? a.kind < b.kind : a.place < b.place;
        };
        if (!std::is_sorted(places.begin(), places.end(), before)) std::sort(places.begin(), places.end(), before);
        std::vector<uint32_t> order;
        order.reserve(places.size());
        for (const Place& place : places) order.push_back(place.place);
        return order;
    }
    // These keys place by place in the given order (a permutation of the places, or
    // of some of them).
    ContactKeys reordered(const std::vector<uint32_t>& order) const {
        ContactKeys keys;
        keys.reserve(order.size());
        for (uint32_t place : order) keys.append(keyAt(place), kindAt(place));
        keys.shrinkToFit();
        return keys;
    }

    void clear() {
        entries_.clear();
        longBytes_.clear();
        unusedBytes_ = 0;
    }
    void reserve(size_t keys) { entries_.reserve(keys); }
    // Gives back the spare capacity of the appends that built a whole list.
    void shrinkToFit() {
        entries_.shrink_to_fit();
        longBytes_.shrink_to_fit();
    }
    void append(std::string_view key, int contactType) { insert(entries_.size(), key, contactType); }
    void insert(size_t position, std::string_view key, int contactType) {
        Entry entry{};
        key.copy(entry.head, kHeadSize);
        entry.size = static_cast<uint32_t>(key.size()) & 0xfffffff;
        entry.contactType = static_cast<uint32_t>(contactType) & 0xf;
        if (key.size() > kHeadSize) {
            entry.offset = static_cast<uint32_t>(longBytes_.size());
            longBytes_.append(key);
        }
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), entry);
    }
    void erase(size_t position) {
        if (entries_[position].size > kHeadSize) unusedBytes_ += entries_[position].size;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        // Bytes of removed keys stay until they are half of the block.
        if (unusedBytes_ * 2 > longBytes_.size()) compact();
    }

private:
    static constexpr size_t kHeadSize = 16;

    // 24 bytes: a name's key is far below 256 MB, and the kinds are 0 to 4.
    struct Entry {
        char head[kHeadSize];  // the key's first bytes, zero-padded
        uint32_t offset;       // in longBytes_, for a key longer than the head
        uint32_t size : 28;
        uint32_t contactType : 4;
    };
    static_assert(sizeof(Entry) == 24);

    // A key's head as two big-endian words: heads that differ order as their keys'
    // bytes do. Equal heads say nothing (a key may be longer, or end in zero bytes).
    struct Head {
        uint64_t high;
        uint64_t low;

        explicit Head(std::string_view key) {
            char bytes[kHeadSize] = {};
            key.copy(bytes, kHeadSize);
            high = word(bytes);
            low = word(bytes + 8);
        }
        explicit Head(const char* bytes) : high(word(bytes)), low(word(bytes + 8)) {}

        static uint64_t word(const char* bytes) {
            uint64_t value;
            std::memcpy(&value, bytes, sizeof value);
            if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap64(value);
            return value;
        }
        // -1 or 1, or 0 when the heads cannot tell.
        int compare(const Head& other) const {
            if (high != other.high) return high < other.high ? -1 : 1;
            if (low != other.low) return low < other.low ? -1 : 1;
            return 0;
        }
    };

    int compareAt(size_t position, const Head& head, std::string_view key, int contactType) const {
        const Entry& entry = entries_[position];
        int order = Head(entry.head).compare(head);
        if (order == 0) {
            int bytes = keyAt(position).compare(key);
            order = bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
        }
        if (order != 0) return order;
        int kind = static_cast<int>(entry.contactType);
        return kind < contactType ? -1 : (kind > contactType ? 1 : 0);
    }

    void compact() {
        std::string bytes;
        bytes.reserve(longBytes_.size() - unusedBytes_);
        for (Entry& entry : entries_) {
            if (entry.size <= kHeadSize) continue;
            uint32_t offset = static_cast<uint32_t>(bytes.size());
            bytes.append(longBytes_, entry.offset, entry.size);
            entry.offset = offset;
        }
        longBytes_.swap(bytes);
        unusedBytes_ = 0;
    }

    std::vector<Entry> entries_;
    std::string longBytes_;
    size_t unusedBytes_ = 0;
};

}  // namespace tovik
