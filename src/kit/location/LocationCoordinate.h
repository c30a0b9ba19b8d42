#pragma once

namespace tovik::kit {

// A point on the earth in degrees (WGS 84).
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LocationCoordinate&) const = default;
};

}  // namespace tovik::kit
