#include "hub/TovikClient.h"
#include "kit/log/Log.h"

namespace tovik {

// Least form: the profile-server requests come with the sign-in subsystem; until
// then a fetch is only logged.
void TovikClient::getUserProfileMetaData(const std::string& username) {
    TLOG_DEBUG("[TC] getUserProfileMetaData: {}", username);
}

void TovikClient::getChannelProfileMetaData(const std::string& channelName) {
    TLOG_DEBUG("[TC] getChannelProfileMetaData: {}", channelName);
}

}  // namespace tovik
