#pragma once

#include "kit/location/LocationCoordinate.h"

namespace tovik {

// A location with the time of its last update (seconds since 2001-01-01; 0 for
// never).
struct LocationEntry {
    kit::LocationCoordinate coordinate;
    double updated = 0;
};

}  // namespace tovik
