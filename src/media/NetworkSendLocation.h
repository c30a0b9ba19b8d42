#pragma once

#include <cstdint>

#include "media/NetworkUserMessage.h"

namespace tovik {

class TovikClient;

// A location message to a user ("send_location"), always encrypted.
class NetworkSendLocation : public NetworkUserMessage {
public:
    // timeSent: whole server-corrected seconds since 1970.
    NetworkSendLocation(std::shared_ptr<TovikClient> client, std::shared_ptr<User> user, const std::string& locationId,
                        double latitude, double longitude, const std::string& reverseGeocodedLocation,
                        double accuracy, int64_t timeSent, bool retry);
};

}  // namespace tovik
