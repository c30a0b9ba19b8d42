#pragma once

#include <cstdint>
#include <vector>

namespace tovik {

class File;

// A read-ahead window over a file: one file read fills up to its capacity, later
// reads inside the window are served from memory. Serves reads that straddle the
// window's edges partly from the file. Not locked: its owner serialises the calls.
class HistoryReadCache {
public:
    static constexpr int32_t kMaxCacheSize = 524288;

    HistoryReadCache(File* file, int32_t cacheSize);

    // Takes another file (or none) and empties the window.
    void setFile(File* file);
    // Appends the bytes at file offsets [position, position + size) to buffer (a
    // request larger than the window reads its rest from the file directly);
    // answers NO when the file gave fewer bytes than that.
    bool read(std::vector<uint8_t>& buffer, int64_t position, int64_t size);
    void reset();

    int64_t lowBound() const { return lowBound_; }
    int64_t highBound() const { return highBound_; }
    int32_t cacheSize() const { return cacheSize_; }

private:
    // Appends count bytes read from the file at offset; answers the bytes appended.
    int64_t readFile(std::vector<uint8_t>& buffer, int64_t offset, int64_t count);
    void appendCached(std::vector<uint8_t>& buffer, int64_t from, int64_t to) const;
    int64_t refill(int64_t position);

    File* file_;
    std::vector<uint8_t> cache_;
    int64_t lowBound_ = -1;
    int64_t highBound_ = -1;
    int32_t cacheSize_;
};

}  // namespace tovik
