#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovik {

// The 8-byte binary header in front of a voice payload sent over UDP; every field
// is little-endian. A plain record, safe to copy between threads.
struct AudioPacketHeader {
    static constexpr size_t kSize = 8;
    // Payload lengths from this value on are refused by the reader.
    static constexpr int64_t kMaxContentLength = 4096;

    uint16_t contentLength = 0;
    int32_t messageId = 0;  // refused by the reader when negative (top bit set)
    uint16_t packetId = 0;

    // Each value is cut to its field's width.
    static AudioPacketHeader make(int64_t messageId, int64_t packetId, int64_t contentLength);

    std::array<uint8_t, kSize> encode() const;
    // Reads the fields of the first kSize bytes; the caller passes at least that many.
    static AudioPacketHeader decode(const uint8_t* bytes);
    // Whether a reader accepts the header: a length below 4096 and a message id that is
    // not negative.
    bool isAcceptable() const;
};

}  // namespace tovik
