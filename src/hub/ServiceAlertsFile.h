#pragma once

#include "hub/ServiceAlertEntry.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace tovik {

// The stored memory of the service alerts already shown: a JSON object under one
// key of the key-value store, whose "alert_list" holds one {"id", "ts"} object per
// alert.
class ServiceAlertsFile {
public:
    static constexpr const char* kKey = "serviceAlerts.info";
    // At most this many alerts, the ones seen last, are remembered across a restart.
    static constexpr std::size_t kKeptAlerts = 100;

    // The alerts of a stored text, the kKeptAlerts seen last, ordered by identifier
    // ignoring case. An element without "id" gives an empty identifier, one without
    // a numeric "ts" the time 0; a text that is no such object gives none.
    static std::vector<ServiceAlertEntry> parse(const std::string& text);
    // The stored object of the alerts in their order; alerts without identifier are
    // left out, and without any alert it is the empty object.
    static nlohmann::json toJson(const std::vector<ServiceAlertEntry>& alerts);

    ServiceAlertsFile() = delete;
};

}  // namespace tovik
