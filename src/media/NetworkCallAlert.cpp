#include "media/NetworkCallAlert.h"

#include "contacts/User.h"

namespace tovik {

namespace {
const NetworkUserMessage::Kind kAlert{"[NCA]", "alert",
                                      [](const User& user) { return user.supportsOfflineAlerts(); }, false};
}  // namespace

NetworkCallAlert::NetworkCallAlert(std::shared_ptr<TovikClient> client, std::shared_ptr<User> user,
                                   const std::string& message, const std::string& alertId, double timeSent,
                                   bool retry)
    : NetworkUserMessage(std::move(client), user, kAlert) {
    setClassName("Tovik_NetworkCallAlert");
    addContexts(retry);
    setBody({{"command", "alert"}, {"message", message}}, user->name().value_or(""), timeSent, alertId);
}

}  // namespace tovik
