#include "hub/TovikClient.h"

namespace tovik {

std::shared_ptr<Alerter> TovikClient::alerter() const {
    std::lock_guard lock(alerterMutex_);
    return alerter_;
}

void TovikClient::setAlerter(std::shared_ptr<Alerter> alerter) {
    std::lock_guard lock(alerterMutex_);
    alerter_ = std::move(alerter);
}

}  // namespace tovik
