#pragma once

#include <cstdint>
#include <vector>

namespace tovik {

// A random-access file with a position: reads and writes happen at the position
// and advance it. Sizes, offsets and counts are 64-bit. Used by one thread at a time.
class File {
public:
    virtual ~File() = default;
    virtual bool isValid() const = 0;
    virtual void close() = 0;
    virtual bool seek(int64_t offset) = 0;
    virtual int64_t fileLength() const = 0;
    virtual bool setLength(int64_t length) = 0;
    // Sets the buffer's length to offset, then appends up to count bytes read at
    // the position; answers the number read.
    virtual int64_t read(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) = 0;
    // Writes buffer bytes [offset, offset + count) at the position; answers count, or 0.
    virtual int64_t write(const std::vector<uint8_t>& buffer, int64_t offset, int64_t count) = 0;
    virtual int64_t write(const std::vector<uint8_t>& buffer) = 0;
    // Forces the file's data to permanent storage.
    virtual void flush() = 0;
    // The same, answering NO when the system could not store everything written.
    virtual bool sync() = 0;
};

}  // namespace tovik
