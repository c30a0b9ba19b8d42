#pragma once

#include <optional>

#include "kit/location/LocationCoordinate.h"

namespace tovik {

// A location with the time of its last update (seconds since 1970); empty when no
// location is known.
struct LocationEntry {
    LocationEntry() = default;
    LocationEntry(kit::LocationCoordinate where, double time) : location(where), lastUpdate(time) {}

    std::optional<kit::LocationCoordinate> location;
    double lastUpdate = 0;
};

}  // namespace tovik
