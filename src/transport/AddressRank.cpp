#include "transport/AddressRank.h"

#include "foundation/LeadingInteger.h"

namespace tovik {

int AddressRank::fromString(std::string_view text) { return leadingInteger(text).value_or(0); }

std::string AddressRank::rankToString(int rank) {
    switch (rank) {
    case Unknown: return "Unknown";
    case Local: return "Local";
    case FullCone: return "FullCone";
    case UPNP: return "UPNP";
    case Relay: return "Relay";
    case Public: return "Public";
    default: return "???";
    }
}

}  // namespace tovik
