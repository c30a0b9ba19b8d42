#pragma once

#include "foundation/Text.h"

#include <string>

namespace tovik {

// A service alert the user has been shown: its identifier and when it was first
// seen, in seconds since 2001-01-01 UTC.
struct ServiceAlertEntry {
    std::string alertId;
    double ts = 0;

    // The same alert: identifiers equal ignoring case.
    bool operator==(const ServiceAlertEntry& other) const { return text::equalsIgnoreCase(alertId, other.alertId); }
};

}  // namespace tovik
