#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// The name keys (Contact::nameKey) and kinds of a sorted contact list, place by place,
// for binary searches that read one compact block instead of every contact on the
// way: the keys' bytes lie together, in list order after an assign. Not locked: the
// list's lock guards it.
class ContactKeys {
public:
    size_t size() const { return entries_.size(); }
    std::string_view keyAt(size_t position) const {
        const Entry& entry = entries_[position];
        return std::string_view(bytes_).substr(entry.offset, entry.size);
    }
    int kindAt(size_t position) const { return entries_[position].contactType; }

    // The place's order against a key and kind: by key as bytes, then kind (-1, 0, 1).
    int compareAt(size_t position, std::string_view key, int contactType) const {
        if (int order = keyAt(position).compare(key)) return order < 0 ? -1 : 1;
        int kind = kindAt(position);
        return kind < contactType ? -1 : (kind > contactType ? 1 : 0);
    }
    // The first place that does not order before the key and kind.
    size_t lowerBound(std::string_view key, int contactType) const {
        size_t low = 0;
        size_t high = entries_.size();
        while (low < high) {
            size_t middle = low + (high - low) / 2;
            if (compareAt(middle, key, contactType) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    void clear() {
        entries_.clear();
        bytes_.clear();
        unusedBytes_ = 0;
    }
    void append(std::string_view key, int contactType) { insert(entries_.size(), key, contactType); }
    void insert(size_t position, std::string_view key, int contactType) {
        Entry entry{static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(key.size()), contactType};
        bytes_.append(key);
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(position), entry);
    }
    void erase(size_t position) {
        unusedBytes_ += entries_[position].size;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
        // Bytes of removed keys stay until they are half of the block.
        if (unusedBytes_ * 2 > bytes_.size()) compact();
    }

private:
    struct Entry {
        uint32_t offset;
        uint32_t size;
        int contactType;
    };

    void compact() {
        std::string bytes;
        bytes.reserve(bytes_.size() - unusedBytes_);
        for (Entry& entry : entries_) {
            uint32_t offset = static_cast<uint32_t>(bytes.size());
            bytes.append(bytes_, entry.offset, entry.size);
            entry.offset = offset;
        }
        bytes_.swap(bytes);
        unusedBytes_ = 0;
    }

    std::vector<Entry> entries_;
    std::string bytes_;
    size_t unusedBytes_ = 0;
};

}  // namespace tovik
