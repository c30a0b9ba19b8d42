#include "kit/text/Utf16.h"

namespace tovik::kit::text {
namespace {

bool isContinuationByte(char byte) { return (static_cast<uint8_t>(byte) & 0xc0) == 0x80; }

// The UTF-16 units of the character whose UTF-8 form starts with this byte.
int unitsOfLeadByte(char byte) {
    if (isContinuationByte(byte)) return 0;
    return static_cast<uint8_t>(byte) >= 0xf0 ? 2 : 1;
}

}  // namespace

int64_t utf16Length(std::string_view text) {
    int64_t units = 0;
    for (char byte : text) units += unitsOfLeadByte(byte);
    return units;
}

size_t utf8PrefixOfUtf16Units(std::string_view text, int64_t units) {
    int64_t counted = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int character = unitsOfLeadByte(text[i]);
        if (character > 0 && counted + character > units) return i;
        counted += character;
    }
    return text.size();
}

}  // namespace tovik::kit::text
