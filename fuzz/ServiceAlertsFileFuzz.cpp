// Feeds arbitrary text to the reader of the stored service alerts and checks what it
// keeps: at most the kept number, ordered by identifier.
#include "hub/ServiceAlertsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tovik::ServiceAlertsFile;
    const auto alerts = ServiceAlertsFile::parse(std::string(reinterpret_cast<const char*>(data), size));
    if (alerts.size() > ServiceAlertsFile::kKeptAlerts) std::abort();
    for (size_t i = 1; i < alerts.size(); ++i) {
        if (tovik::text::compareIgnoreCase(alerts[i - 1].alertId, alerts[i].alertId) > 0) std::abort();
    }
    return 0;
}
