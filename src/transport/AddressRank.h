#pragma once

#include <string>
#include <string_view>

namespace tovik {

// The rank of an address: how it reaches its owner. Ranks arrive with the
// server-supplied locations in their text form; 0 when none was given.
class AddressRank {
public:
    static constexpr int Unknown = 0;
    static constexpr int Local = 10;
    static constexpr int FullCone = 15;
    static constexpr int UPNP = 20;
    static constexpr int Relay = 30;
    static constexpr int Public = 40;

    // The decimal integer at the start of the text; 0 for an empty text or none.
    static int fromString(std::string_view text);
    // "Unknown", "Local", "FullCone", "UPNP", "Relay", "Public", else "???".
    static std::string rankToString(int rank);
};

}  // namespace tovik
