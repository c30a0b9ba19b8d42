#pragma once

#include <nlohmann/json.hpp>

#include "media/GeoLocation.h"
#include "requests/NetworkDialogueSupernodeOverTcp.h"

namespace tovik {

class TovikClient;

// One tracking report to the supernode ("update_location"): the fix with the
// device's battery, charging and signal state and the last round-trip time.
class NetworkLocationUpdate : public NetworkDialogueSupernodeOverTcp {
public:
    NetworkLocationUpdate(std::shared_ptr<TovikClient> client, const GeoLocation& location);

    // The body; rttMs: the last round trip to the server in milliseconds.
    static nlohmann::json generateMessage(const GeoLocation& location, int64_t rttMs);
};

}  // namespace tovik
