#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/location/Location.h"

namespace tovik {

// One position fix with what the tracking reports add to it (device status). A
// plain record: whoever shares one hands it on as a const object.
struct GeoLocation {
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    // Horizontal accuracy in metres; -1 marks the report that location services are off.
    double accuracy = 0;
    double altitude = 0;  // metres
    double heading = 0;   // degrees
    double speed = 0;     // metres per second, negative when not measured
    double signalStrength = -1;
    int32_t batteryLevel = 0;    // percent
    int32_t chargingStatus = 0;  // kit::Device::BatteryState
    // Server-corrected arrival time, seconds since 1970.
    double time = 0;
    // The location services' own date of the fix, seconds since 1970.
    double timestamp = 0;
    // The fix as the services gave it, for reverse geocoding.
    std::optional<kit::Location> rawLocation;

    // This fix is better than `other` when its accuracy, credited with the distance
    // that could have been covered since the older one at the larger speed (at
    // least 1 m/s), is strictly smaller.
    bool isBetterThan(const GeoLocation& other) const;
    std::string description() const;
};

}  // namespace tovik
