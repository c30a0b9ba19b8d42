#pragma once

#include <cstdint>
#include <vector>

namespace tovik {

// A recorded voice greeting as it is uploaded with the profile: unsigned 16-bit
// little-endian integers, each the low 16 bits of its value.
//   header length H, frame duration (ms), H bytes of codec header, then packet
//   records until the end: length L, packet duration (ms), L bytes.
// There is no count and no terminator.
struct RecordedVoiceData {
    // The 4-byte (length, duration) pair that opens the data and each record.
    static std::vector<std::uint8_t> set(std::int32_t length, std::int32_t duration) {
        return {std::uint8_t(length & 0xFF), std::uint8_t((length >> 8) & 0xFF), std::uint8_t(duration & 0xFF),
                std::uint8_t((duration >> 8) & 0xFF)};
    }
};

}  // namespace tovik
