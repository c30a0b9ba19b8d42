/*
 * Keeps voice messages in a ring file of fixed size, with the write pointer in its first bytes.
 * Appending collects bytes in pending_ and already advances the pointer in memory; endWrite then
 * stores them in one or two parts, or takes the pointer back. Reading goes through a cache, which
 * is emptied after each endWrite that had a file. Public operations call one another while holding
 * the lock, as close does with flush, so the mutex has to be recursive.
 */
#include "history/HistoryDataStorage.h"

#include "foundation/FileImpl.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <cassert>

namespace tovik {

void Header::read(File& file) {
    std::vector<uint8_t> bytes;
    if (file.read(bytes, 0, kSize) == kSize) {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin());
        writePtr_ = int32_t(uint32_t(bytes_[0]) | uint32_t(bytes_[1]) << 8 | uint32_t(bytes_[2]) << 16 |
                            uint32_t(bytes_[3]) << 24);
    } else {
        writePtr_ = getDefaultWritePtr();
    }
}

bool Header::write(File& file) {
    const auto value = uint32_t(writePtr_);
    bytes_ = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return file.write(std::vector<uint8_t>(bytes_.begin(), bytes_.end())) == kSize;
}

void Header::reset() {
    bytes_ = {};
    writePtr_ = getDefaultWritePtr();
}

bool HistoryChunkHeader::set(int32_t size, int32_t duration) {
    if (size < 0 || size > kMaxPayload || duration < 0 || duration > 65535) return false;
    // The low byte goes first: a size of 300 is stored as 44 and 1, since 1 * 256 + 44 = 300.
    bytes_ = {uint8_t(size), uint8_t(size >> 8), uint8_t(duration), uint8_t(duration >> 8)};
    return true;
}

bool HistoryChunkHeader::setHeader(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != bytes_.size()) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    return true;
}

HistoryDataStorage::HistoryDataStorage(std::string path, FileOpener opener)
    : path_(std::move(path)), opener_(std::move(opener)), readCache_(nullptr, kCacheSize) {
    if (!opener_)
        opener_ = [](const std::string& name) -> std::unique_ptr<File> {
            return std::make_unique<FileImpl>(name, FileImpl::kModeReadWrite);
        };
    FileImpl::mkdirs(path_);
    open();
}

HistoryDataStorage::~HistoryDataStorage() { close(); }

void HistoryDataStorage::open() {
    auto guard = lock();
    valid_ = true;
    // A file that is already open stays in use, and an empty path leaves the storage without one.
    if (file_ || path_.empty()) return;
    auto file = opener_(path_ + fileName());
    if (!file || !file->isValid()) {
        TLOG_ERROR("HDS: cannot open {}{}", path_, fileName());
        return;
    }
    file_ = std::move(file);
    // A file of 4 bytes or less has no audio behind its header, so the header is not read; on a
    // first open the pointer is then still 0 and the clamp below lifts it to 4.
    if (file_->fileLength() > Header::kSize && file_->seek(0)) header_.read(*file_);
    if (file_->fileLength() > kFileSize) file_->setLength(kFileSize);
    fileSize_ = int32_t(std::clamp<int64_t>(file_->fileLength(), 0, kFileSize));
    readCache_.setFile(file_.get());
    // The pointer comes from disk and could hold any value. The file's end itself is allowed,
    // because append leaves the pointer there when a message fills the file exactly.
    header_.setWritePtr(std::clamp(header_.writePtr(), Header::getDefaultWritePtr(), kFileSize));
}

bool HistoryDataStorage::isOpened() const {
    auto guard = lock();
    return file_ != nullptr;
}

bool HistoryDataStorage::flush() {
    auto guard = lock();
    if (!valid_ || !file_) return true;
    const bool written = file_->seek(0) && header_.write(*file_);
    const bool synced = file_->sync();
    if (!written || !synced) TLOG_ERROR("HDS: flush: header {} sync {}", written, synced);
    return written && synced;
}

void HistoryDataStorage::close() {
    auto guard = lock();
    // With valid_ off the file is closed without writing the header, so the pointer on disk stays
    // as it was.
    if (valid_) flush();
    if (!file_) return;
    file_->close();
    file_.reset();
    // The cache was given a raw pointer to the file just destroyed, so it must be cleared before
    // the lock is released.
    readCache_.setFile(nullptr);
}

int32_t HistoryDataStorage::beginWrite() {
    auto guard = lock();
    if (!file_) {
        TLOG_ERROR("HDS: Beginwrite: File is nil!");
        return 0;
    }
    // Kept so that endWrite knows where the bytes go and where to put the pointer back after a
    // failure.
    messageStart_ = header_.writePtr();
    pending_.clear();
    return messageStart_;
}

int32_t HistoryDataStorage::write(const std::vector<uint8_t>* data) {
    auto guard = lock();
    if (!file_) {
        TLOG_ERROR("HDS: write: File is nil");
        return 0;
    }
    if (data == nullptr) {
        TLOG_ERROR("HDS: write: data is nil");
        return 0;
    }
    return append(*data, {});
}

int32_t HistoryDataStorage::writeChunk([[maybe_unused]] const std::unique_lock<std::recursive_mutex>& held,
                                       const HistoryChunkHeader& header, std::span<const uint8_t> payload) {
    assert(held.owns_lock() && held.mutex() == &mutex_);
    if (!file_) {
        TLOG_ERROR("HDS: write: File is nil");
        return 0;
    }
    return append(header.getHeader(), payload);
}

void HistoryDataStorage::reserve(size_t bytes) {
    auto guard = lock();
    pending_.reserve(std::min(bytes, size_t(kDataAreaSize)));
}

int32_t HistoryDataStorage::append(std::span<const uint8_t> head, std::span<const uint8_t> tail) {
    const size_t n = head.size() + tail.size();
    if (pending_.size() + n > size_t(kDataAreaSize)) {
        TLOG_ERROR("HDS: write: message of {} bytes outgrows the ring", pending_.size() + n);
        return 0;
    }
    // Called once per packet: two plain copies into room that reserve() made.
    pending_.insert(pending_.end(), head.begin(), head.end());
    pending_.insert(pending_.end(), tail.begin(), tail.end());
    // With the pointer at 33554430, 10 bytes give 33554440, which is 8 past the end, so the
    // pointer becomes 4 + 8 = 12. The size check above keeps this to a single wrap.
    const int32_t end = header_.writePtr() + int32_t(n);
    header_.setWritePtr(end > kFileSize ? kDataStart + (end - kFileSize) : end);
    return int32_t(n);
}

bool HistoryDataStorage::writeAt(int64_t offset, size_t from, size_t count) {
    if (count == 0) return true;
    return file_->seek(offset) && file_->write(pending_, int64_t(from), int64_t(count)) == int64_t(count);
}

bool HistoryDataStorage::endWrite() {
    auto guard = lock();
    if (!file_) return false;
    // With the pointer at the very end the message starts over at the data area.
    const int64_t start = messageStart_ >= kFileSize ? kDataStart : messageStart_;
    // Bytes up to the file's end form the first part: from 33554430, 10 bytes split into 2 there
    // and 8 at offset 4, which matches the pointer append computed.
    const size_t first = std::min(pending_.size(), size_t(kFileSize - start));
    const bool stored =
        writeAt(start, 0, first) && writeAt(kDataStart, first, pending_.size() - first) && file_->sync();
    if (stored) {
        // The file reaches at least the end of the first part (the file's end when
        // the message wrapped): no need to ask the file system.
        fileSize_ = int32_t(std::max<int64_t>(fileSize_, start + int64_t(first)));
    } else {
        TLOG_ERROR("HDS: write: Returning 0! {} bytes at {} did not reach the disk", pending_.size(), messageStart_);
        header_.setWritePtr(messageStart_);
        // A failed write may still have lengthened the file, so its size is asked for again.
        fileSize_ = int32_t(std::clamp<int64_t>(file_->fileLength(), 0, kFileSize));
    }
    pending_.clear();
    // The cache may hold bytes from before this write, and even a failed write may have changed
    // some of them on disk.
    readCache_.reset();
    return stored;
}

bool HistoryDataStorage::read(std::vector<uint8_t>& buffer, int64_t position, int64_t size) {
    auto guard = lock();
    if (position < 0 || size < 1 || !file_) return false;
    // Takes an unwrapped position back into the data area: 33554432 becomes 4 and 33554440 becomes
    // 12.
    if (position >= kFileSize) position = kDataStart + (position - kDataStart) % kDataAreaSize;
    // The part past the file's end, read from the data area's start: 10 bytes at 33554430 give an
    // excess of 8. A wrapped request reaches the file's end, so it is refused until the file has
    // its full size.
    const int64_t excess = std::max<int64_t>(position + size - kFileSize, 0);
    if (excess > position || position + size - excess > fileSize_) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(size));
    bool whole = readCache_.read(bytes, position, size - excess);
    if (whole && excess > 0) whole = readCache_.read(bytes, kDataStart, excess);
    if (!whole) {
        TLOG_ERROR("HDS: read: {} bytes at {} came short", size, position);
        return false;
    }
    buffer = std::move(bytes);
    return true;
}

int32_t HistoryDataStorage::writePtr() const {
    auto guard = lock();
    return header_.writePtr();
}

int32_t HistoryDataStorage::fileSize() const {
    auto guard = lock();
    return fileSize_;
}

bool HistoryDataStorage::valid() const {
    auto guard = lock();
    return valid_;
}

void HistoryDataStorage::setValid(bool valid) {
    auto guard = lock();
    valid_ = valid;
}

}  // namespace tovik
