#include "media/NetworkLocationUpdate.h"

#include <cmath>

#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "transport/QualityOfService.h"

namespace tovik {

NetworkLocationUpdate::NetworkLocationUpdate(std::shared_ptr<TovikClient> client, const GeoLocation& location)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    setClassName("Tovik_NetworkLocationUpdate");
    const auto qos = this->client() ? this->client()->getQualityOfService() : nullptr;
    setNetworkData(JsonHelper::JSONData(generateMessage(location, qos ? qos->lastResponseTime() : 0))
                       .value_or(std::vector<uint8_t>{}));
}

nlohmann::json NetworkLocationUpdate::generateMessage(const GeoLocation& location, int64_t rttMs) {
    const auto createTime = static_cast<int64_t>(std::floor(location.time));
    TLOG_INFO("[NetworkLocationUpdate] Coordinates ({:f}, {:f}), accuracy {:f}m, altitude {:f}, speed {:f}, heading "
              "{:f}, battery {}, charging status {}, signal strength {:f}, time {}, rtt {} ms",
              location.latitude, location.longitude, location.accuracy, location.altitude, location.speed,
              location.heading, location.batteryLevel, location.chargingStatus, location.signalStrength, createTime,
              rttMs);
    return {{"command", "update_location"},
            {"location",
             {{"latitude", location.latitude},
              {"longitude", location.longitude},
              {"accuracy", location.accuracy},
              {"altitude", location.altitude},
              {"speed", location.speed},
              {"heading", location.heading},
              {"batteryLevel", location.batteryLevel},
              {"chargingStatus", location.chargingStatus},
              {"signalStrength", location.signalStrength},
              {"createTime", createTime},
              {"rtt", rttMs}}}};
}

}  // namespace tovik
