#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::setPushNotificationUsername(const std::string& username) {
    std::lock_guard lock(pushNotificationUsernameMutex_);
    pushNotificationUsername_ = username;
}

std::string TovikClient::pushNotificationUsername() const {
    std::lock_guard lock(pushNotificationUsernameMutex_);
    return pushNotificationUsername_;
}

}  // namespace tovik
