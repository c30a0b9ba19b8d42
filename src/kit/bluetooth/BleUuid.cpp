/*
 * Converts Bluetooth UUIDs between text and 16 bytes. fromString() expands a short form by writing
 * its two bytes into the base UUID, so afterwards nothing tells it from the long form. toString()
 * decides by the bytes, through isShort(), and so prints a UUID read from a long text on the base
 * as four digits.
 */
#include "kit/bluetooth/BleUuid.h"

#include <cctype>

namespace tovik::kit::bluetooth {
namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB
constexpr std::array<uint8_t, 16> kBase = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                           0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // tolower() is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Hex digit pairs into bytes; NO when a character is no hex digit.
bool readHex(std::string_view digits, uint8_t* out) {
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = hexValue(digits[i]);
        const int low = hexValue(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        out[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace

std::optional<BleUuid> BleUuid::fromString(std::string_view text) {
    BleUuid uuid;
    if (text.size() == 6 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.size() == 4) {
        uuid.bytes_ = kBase;
        // The short value fills bytes 2 and 3: "180F" gives 0x18 and 0x0F.
        if (!readHex(text, &uuid.bytes_[2])) return std::nullopt;
        return uuid;
    }
    if (text.size() != 36) return std::nullopt;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes must stand at these four places and nowhere else, which leaves 32 digits for the
        // 16 bytes.
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace != (text[i] == '-')) return std::nullopt;
        if (!dashPlace) digits += text[i];
    }
    if (!readHex(digits, uuid.bytes_.data())) return std::nullopt;
    return uuid;
}

bool BleUuid::isShort() const {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Bytes 2 and 3 carry the short value itself, so they may differ from the base.
        if ((i == 2 || i == 3)) continue;
        if (bytes_[i] != kBase[i]) return false;
    }
    return true;
}

std::string BleUuid::toString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    auto put = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            text += kDigits[bytes_[i] >> 4];
            text += kDigits[bytes_[i] & 0xF];
        }
    };
    if (isShort()) {
        put(2, 4);
        return text;
    }
    put(0, 4);
    text += '-';
    put(4, 6);
    text += '-';
    put(6, 8);
    text += '-';
    put(8, 10);
    text += '-';
    put(10, 16);
    return text;
}

}  // namespace tovik::kit::bluetooth
