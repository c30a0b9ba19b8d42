#pragma once

#include "foundation/Text.h"

#include <string>
#include <utility>

namespace tovik {

// A service alert the user has been shown: its identifier and when it was first
// seen, in seconds since 2001-01-01 UTC.
struct ServiceAlertEntry {
    std::string alertId;
    double ts = 0;

    static ServiceAlertEntry initWithId(std::string alertId, double timeStamp) {
        return ServiceAlertEntry{std::move(alertId), timeStamp};
    }

    // The same alert: identifiers equal ignoring case.
    bool operator==(const ServiceAlertEntry& other) const { return text::equalsIgnoreCase(alertId, other.alertId); }

    // By identifier ignoring case.
    static bool getCompareBlock(const ServiceAlertEntry& a, const ServiceAlertEntry& b) {
        return text::compareIgnoreCase(a.alertId, b.alertId) < 0;
    }
    // Newer first, by exact time: a comparison that took times within a second as
    // equal would be no ordering, and a cut after it could drop newer alerts.
    static bool getCompareBlockTimeStamp(const ServiceAlertEntry& a, const ServiceAlertEntry& b) { return a.ts > b.ts; }
};

}  // namespace tovik
