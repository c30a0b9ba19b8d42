// The service alerts already shown, as the hub remembers them.
#include "hub/TovikClient.h"

#include "foundation/PersistentStorageImpl.h"
#include "hub/ServiceAlertsFile.h"
#include "kit/log/Log.h"

#include <algorithm>

namespace tovik {

void TovikClient::getSavedServiceAlerts() {
    std::lock_guard lock(serviceAlertsMutex_);
    arrayServiceAlerts_.clear();
    const std::string text = PersistentStorageImpl::getInstance()->getString(ServiceAlertsFile::kKey);
    if (text.empty()) return;
    arrayServiceAlerts_ = ServiceAlertsFile::parse(text);
    showServiceAlerts(arrayServiceAlerts_);
}

void TovikClient::showServiceAlerts(const std::vector<ServiceAlertEntry>& alerts) {
    for (const auto& alert : alerts) TLOG_INFO("ID: {} ts: {:f}", alert.alertId, alert.ts);
}

nlohmann::json TovikClient::serviceAlertsToJSON() const {
    std::lock_guard lock(serviceAlertsMutex_);
    return ServiceAlertsFile::toJson(arrayServiceAlerts_);
}

void TovikClient::saveServiceAlerts() {
    PersistentStorageImpl::getInstance()->put(ServiceAlertsFile::kKey, serviceAlertsToJSON().dump());
}

bool TovikClient::addServiceAlert(const ServiceAlertEntry& alert) {
    {
        std::lock_guard lock(serviceAlertsMutex_);
        auto& alerts = arrayServiceAlerts_;
        if (std::find(alerts.begin(), alerts.end(), alert) != alerts.end()) return false;
        alerts.insert(std::upper_bound(alerts.begin(), alerts.end(), alert, ServiceAlertEntry::getCompareBlock), alert);
    }
    saveServiceAlerts();
    return true;
}

std::vector<ServiceAlertEntry> TovikClient::serviceAlerts() const {
    std::lock_guard lock(serviceAlertsMutex_);
    return arrayServiceAlerts_;
}

}  // namespace tovik
