#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "history/HistoryReadCache.h"

namespace tovik {

class File;

// The 4-byte header of the voice ring file: the little-endian offset at which the
// next message starts.
class Header {
public:
    static constexpr int32_t kSize = 4;

    // Reads the header at the file's position; a short read leaves the default pointer.
    void read(File& file);
    // Writes the pointer at the file's position; NO when not all 4 bytes went out.
    bool write(File& file);
    static int32_t getDefaultWritePtr() { return kSize; }
    void reset();
    int32_t writePtr() const { return writePtr_; }
    void setWritePtr(int32_t writePtr) { writePtr_ = writePtr; }
    const std::array<uint8_t, kSize>& bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
    int32_t writePtr_ = 0;
};

// The 4 bytes in front of each chunk of a stored message: payload size, then the
// payload's duration in milliseconds, each unsigned 16-bit little-endian.
class HistoryChunkHeader {
public:
    static constexpr int32_t kMaxPayload = 65535;

    static int32_t getSize() { return 4; }
    // NO (and nothing changes) when a value does not fit 16 bits.
    bool set(int32_t size, int32_t duration);
    // Takes the 4 bytes as read; NO unless there are exactly 4.
    bool setHeader(const std::vector<uint8_t>& bytes);
    int32_t getChunkSize() const { return bytes_[0] | (bytes_[1] << 8); }
    int32_t getChunkDuration() const { return bytes_[2] | (bytes_[3] << 8); }
    const std::array<uint8_t, 4>& getHeader() const { return bytes_; }

private:
    std::array<uint8_t, 4> bytes_{};  // set once per chunk written or read: no heap
};

// A half-open range [first, second) of unwrapped ring positions.
struct HistoryDataRange {
    int32_t first = 0;
    int32_t second = 0;
};

// The voice ring file "data" of one history folder: a 4-byte write pointer, then a
// data area of chunks that wraps from the end of the 32 MiB file back to offset 4,
// the newest audio overwriting the oldest.
//
// Positions are unwrapped: a position at or past the file's end stands for the
// offset it reaches after wrapping, so a message's range is [start, start + size).
//
// A message is written as beginWrite, write calls, endWrite. Its bytes are
// collected in memory and go to the disk at endWrite, in one write (two when it
// wraps) and one sync; endWrite answers whether they arrived, and after a failure
// the pointer is back at the message's start. The header on disk changes only by
// flush and close, so after a crash the pointer may lag behind the newest audio.
//
// Any thread may call; every operation takes the storage's lock. Callers that read
// or write a message as several calls hold lock() around them.
class HistoryDataStorage {
public:
    static constexpr int32_t kFileSize = 33554432;
    static constexpr int32_t kDataStart = Header::kSize;
    static constexpr int32_t kDataAreaSize = kFileSize - kDataStart;
    static constexpr int32_t kCacheSize = 204800;

    using FileOpener = std::function<std::unique_ptr<File>(const std::string& path)>;

    // Makes the folder (ending in "/") with its parents and opens its ring file;
    // files are opened by opener, read-write through FileImpl when none is given.
    explicit HistoryDataStorage(std::string path, FileOpener opener = {});
    ~HistoryDataStorage();
    HistoryDataStorage(const HistoryDataStorage&) = delete;
    HistoryDataStorage& operator=(const HistoryDataStorage&) = delete;

    static std::string fileName() { return "data"; }

    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(mutex_); }

    void open();
    bool isOpened() const;
    // Writes the header back and closes the file; a second call does nothing.
    void close();
    // Writes the header and syncs the file; NO when either failed. Does nothing
    // (and answers YES) while not valid or without a file.
    bool flush();

    // The start of the message about to be written, 0 without a file.
    int32_t beginWrite();
    // Adds bytes to the message; answers their count, 0 without a file or data, or
    // when the message would outgrow the data area and overwrite its own start.
    int32_t write(const std::vector<uint8_t>* data);
    int32_t write(const std::vector<uint8_t>& data) { return write(&data); }
    // Adds one chunk, its header and payload, whole or not at all; answers its
    // bytes, or 0 as write() does. Under the caller's hold of lock(), given as
    // proof, so that the many chunks of a message take the lock once.
    int32_t writeChunk(const std::unique_lock<std::recursive_mutex>& held, const HistoryChunkHeader& header,
                       std::span<const uint8_t> payload);
    // Room for a message of that many bytes, so that its writes do not reallocate.
    void reserve(size_t bytes);
    // Stores the message's bytes and syncs them; NO, with the pointer back at the
    // message's start, when they did not all reach the disk.
    bool endWrite();

    // Fills buffer with size bytes at an unwrapped position. NO, leaving buffer as
    // it was, for a request outside what is written or one the file could not
    // fully serve.
    bool read(std::vector<uint8_t>& buffer, int64_t position, int64_t size);

    const std::string& path() const { return path_; }
    int32_t writePtr() const;
    int32_t fileSize() const;
    bool valid() const;
    void setValid(bool valid);

private:
    bool writeAt(int64_t offset, size_t from, size_t count);
    // Adds both parts as one, or nothing when the message would outgrow the data area.
    int32_t append(std::span<const uint8_t> head, std::span<const uint8_t> tail);

    mutable std::recursive_mutex mutex_;
    std::string path_;
    FileOpener opener_;
    std::unique_ptr<File> file_;
    Header header_;
    HistoryReadCache readCache_;
    int32_t fileSize_ = 0;
    bool valid_ = false;
    // The message being written: where it starts and its bytes so far.
    int32_t messageStart_ = 0;
    std::vector<uint8_t> pending_;
};

}  // namespace tovik
