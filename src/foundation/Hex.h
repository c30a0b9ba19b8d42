#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovik {

// Hex forms of bytes and 32-bit integers; any thread may call them at once.
class Hex {
public:
    // Two lower-case hex digits of the value's low byte, high digit first.
    static std::string byteToHex(int value);
    // 16 hex digits: the value widened with its sign to eight bytes, low byte first.
    static std::string longToHex(int32_t value);
    // 16 hex digits of all eight bytes, low byte first; the same text as the 32-bit
    // form for every value that fits 32 bits.
    static std::string longToHex(int64_t value);
    // 0-15 for a hex digit of either case, 0 for anything else.
    static int hexToByte(char digit);
    // The inverse of longToHex: pairs of digits, lowest byte first; only the first
    // four bytes make up the result; a lone last digit is its byte's high digit.
    static int32_t hexToLong(std::string_view text);
};

}  // namespace tovik
