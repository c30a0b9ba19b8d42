#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik::kit::bluetooth {

// A Bluetooth UUID. A 16-bit UUID ("180F", "0x180f") stands for its 128-bit form on
// the Bluetooth base UUID, so the two compare equal.
class BleUuid {
public:
    // Four hex digits with or without "0x", or the 36-character form with dashes;
    // nothing for any other text.
    static std::optional<BleUuid> fromString(std::string_view text);

    // Four upper-case hex digits for a UUID on the base, else the 36-character form.
    std::string toString() const;
    bool isShort() const;

    bool operator==(const BleUuid& other) const { return bytes_ == other.bytes_; }
    bool operator!=(const BleUuid& other) const { return !(*this == other); }

private:
    std::array<uint8_t, 16> bytes_{};
};

}  // namespace tovik::kit::bluetooth
