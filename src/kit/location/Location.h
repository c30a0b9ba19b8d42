#pragma once

#include <string>

#include "kit/location/LocationCoordinate.h"

namespace tovik::kit {

// One position fix as the location services deliver it. A negative accuracy marks
// a value that was not measured; a negative course or speed likewise.
struct Location {
    LocationCoordinate coordinate;
    double horizontalAccuracy = -1;  // metres
    double verticalAccuracy = -1;    // metres
    double altitude = 0;             // metres
    double course = -1;              // degrees
    double speed = -1;               // metres per second
    double timestamp = 0;            // seconds since 1970

    bool operator==(const Location&) const = default;
};

// What reverse geocoding found at a position.
struct Placemark {
    std::string name;
    std::string locality;
};

}  // namespace tovik::kit
