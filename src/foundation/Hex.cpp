#include "foundation/Hex.h"

#include "kit/text/HexDigits.h"

namespace tovik {

std::string Hex::byteToHex(int value) {
    const auto byte = static_cast<uint8_t>(value);
    return kit::text::bytesToHex({&byte, 1});
}

std::string Hex::longToHex(int32_t value) { return longToHex(static_cast<int64_t>(value)); }

std::string Hex::longToHex(int64_t value) {
    auto wide = static_cast<uint64_t>(value);
    std::string text;
    for (int i = 0; i < 8; ++i) text += byteToHex(static_cast<int>((wide >> (8 * i)) & 0xff));
    return text;
}

int Hex::hexToByte(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return 0;
}

int32_t Hex::hexToLong(std::string_view text) {
    uint32_t value = 0;
    for (size_t byte = 0; byte < 4 && 2 * byte < text.size(); ++byte) {
        int high = hexToByte(text[2 * byte]);
        int low = 2 * byte + 1 < text.size() ? hexToByte(text[2 * byte + 1]) : 0;
        value |= static_cast<uint32_t>(high * 16 + low) << (8 * byte);
    }
    return static_cast<int32_t>(value);
}

}  // namespace tovik
