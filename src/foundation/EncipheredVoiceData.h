#pragma once

#include <cstddef>
#include <cstdint>

namespace tovik {

// The form of every enciphered piece of voice data: the plain text length L
// (1 to 65535) as two bytes, low byte first, then the plain text enciphered block
// by block, its last block completed with zero bytes: 2 + 16 * ceil(L / 16) bytes.
struct EncipheredVoiceData {
    static constexpr size_t kHeaderSize = 2;
    static constexpr size_t kMaxPlainLength = 65535;

    static constexpr size_t cipherLength(size_t plainLength) { return (plainLength + 15) / 16 * 16; }
    static constexpr size_t size(size_t plainLength) { return kHeaderSize + cipherLength(plainLength); }
    static void writeLength(uint8_t* header, size_t plainLength) {
        header[0] = uint8_t(plainLength & 0xFF);
        header[1] = uint8_t(plainLength >> 8);
    }
    static size_t readLength(const uint8_t* header) { return size_t(header[0]) | size_t(header[1]) << 8; }
};

}  // namespace tovik
