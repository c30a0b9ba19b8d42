#pragma once

#include "media/NetworkUserMessage.h"

namespace tovik {

class TovikClient;

// A text alert to a user ("alert"): the single-line text, the history id as "uid".
class NetworkCallAlert : public NetworkUserMessage {
public:
    // timeSent: server-corrected seconds since 1970.
    NetworkCallAlert(std::shared_ptr<TovikClient> client, std::shared_ptr<User> user, const std::string& message,
                     const std::string& alertId, double timeSent, bool retry);
};

}  // namespace tovik
