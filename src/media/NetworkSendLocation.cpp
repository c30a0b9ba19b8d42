/*
 * Builds the request that sends a position to a user: the base class picks the key and the
 * destinations, and the constructor adds the location fields.
 */
#include "media/NetworkSendLocation.h"

#include "contacts/User.h"

namespace tovik {

namespace {
// The base class keeps a reference to this object and not a copy, so it has to outlive the
// requests made with it.
const NetworkUserMessage::Kind kLocation{"[NSL]", "location",
                                         [](const User& user) { return user.supportsSendLocation(); }, true};
}  // namespace

NetworkSendLocation::NetworkSendLocation(std::shared_ptr<TovikClient> client, std::shared_ptr<User> user,
                                         const std::string& locationId, double latitude, double longitude,
                                         const std::string& reverseGeocodedLocation, double accuracy,
                                         int64_t timeSent, bool retry)
    : NetworkUserMessage(std::move(client), user, kLocation) {
    setClassName("Tovik_NetworkSendLocation");
    // Must come before setBody, which names the time field after the supernode encoding that this
    // call may switch on.
    addContexts(retry);
    setBody({{"command", "send_location"},
             {"latitude", latitude},
             {"longitude", longitude},
             {"rgl", reverseGeocodedLocation},
             {"acc", accuracy}},
            user->name().value_or(""), static_cast<double>(timeSent), locationId);
}

}  // namespace tovik
