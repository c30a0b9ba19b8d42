#include "history/HistoryReadCache.h"

#include "foundation/File.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <chrono>

namespace tovik {

HistoryReadCache::HistoryReadCache(File* file, int32_t cacheSize)
    : file_(file), cacheSize_(std::clamp(cacheSize, 0, kMaxCacheSize)) {
    cache_.reserve(size_t(cacheSize_));
}

void HistoryReadCache::setFile(File* file) {
    file_ = file;
    reset();
}

void HistoryReadCache::reset() {
    lowBound_ = -1;
    highBound_ = -1;
    cache_.clear();
}

int64_t HistoryReadCache::readFile(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) {
    if (file_ == nullptr || count <= 0 || !file_->seek(offset)) return 0;
    return file_->read(buffer, int64_t(buffer.size()), count);
}

void HistoryReadCache::appendCached(std::vector<uint8_t>& buffer, int64_t from, int64_t to) const {
    buffer.insert(buffer.end(), cache_.begin() + (from - lowBound_), cache_.begin() + (to - lowBound_));
}

int64_t HistoryReadCache::refill(int64_t position) {
    const auto started = std::chrono::steady_clock::now();
    cache_.clear();
    const int64_t got = readFile(cache_, position, cacheSize_);
    lowBound_ = position;
    highBound_ = position + got;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    TLOG_DEBUG("Read {} bytes to cache, bounds {} <-> {} in {:f} sec", got, lowBound_, highBound_, took.count());
    return got;
}

bool HistoryReadCache::read(std::vector<uint8_t>& buffer, int64_t position, int64_t size) {
    const int64_t end = position + size;
    const bool windowed = lowBound_ >= 0 && highBound_ > lowBound_;
    if (windowed && lowBound_ <= position && end <= highBound_) {
        appendCached(buffer, position, end);
        return true;
    }
    if (windowed && position < lowBound_ && lowBound_ < end) {
        const int64_t before = lowBound_ - position;
        bool whole = readFile(buffer, position, before) == before;
        const int64_t cachedEnd = std::min(end, highBound_);
        appendCached(buffer, lowBound_, cachedEnd);
        if (end > highBound_) whole = readFile(buffer, highBound_, end - highBound_) == end - highBound_ && whole;
        return whole;
    }
    if (windowed && lowBound_ < position && position < highBound_) {
        appendCached(buffer, position, highBound_);
        return readFile(buffer, highBound_, end - highBound_) == end - highBound_;
    }
    const int64_t got = refill(position);
    const int64_t served = std::min(size, got);
    appendCached(buffer, position, position + served);
    // A request larger than the window takes the rest straight from the file.
    if (served < size && got == cacheSize_) return readFile(buffer, highBound_, size - served) == size - served;
    return served == size;
}

}  // namespace tovik
