// The service alerts already shown, as the hub remembers them.
#include "hub/TovikClient.h"

#include "foundation/PersistentStorageImpl.h"
#include "hub/ServiceAlertsFile.h"
#include "kit/log/Log.h"

namespace tovik {

void TovikClient::getSavedServiceAlerts() {
    std::lock_guard lock(serviceAlertsMutex_);
    arrayServiceAlerts_.clear();
    const std::string text = PersistentStorageImpl::getInstance()->getString(ServiceAlertsFile::kKey);
    if (text.empty()) return;
    arrayServiceAlerts_ = ServiceAlertsFile::parse(text);
    for (const auto& alert : arrayServiceAlerts_) TLOG_INFO("ID: {} ts: {:f}", alert.alertId, alert.ts);
}

std::vector<ServiceAlertEntry> TovikClient::serviceAlerts() const {
    std::lock_guard lock(serviceAlertsMutex_);
    return arrayServiceAlerts_;
}

}  // namespace tovik
