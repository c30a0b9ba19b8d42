/*
 * Reads and writes the remembered service alerts as JSON. Reading tolerates damaged input, cuts
 * the list to the newest and hands it over sorted by identifier; writing keeps the order it is
 * given.
 */
#include "hub/ServiceAlertsFile.h"

#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tovik {

std::vector<ServiceAlertEntry> ServiceAlertsFile::parse(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so ends in the empty result below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) return {};
    const auto list = json.find("alert_list");
    if (list == json.end() || !list->is_array()) return {};
    std::vector<ServiceAlertEntry> alerts;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        ServiceAlertEntry alert;
        if (const auto id = element.find(TovikProtocol::identifier()); id != element.end() && id->is_string())
            alert.alertId = id->get<std::string>();
        if (const auto ts = element.find(TovikProtocol::ts()); ts != element.end() && ts->is_number())
            alert.ts = ts->get<double>();
        alerts.push_back(std::move(alert));
    }
    // Newest first by exact time, a strict order: the cut keeps the ones seen last.
    std::stable_sort(alerts.begin(), alerts.end(), ServiceAlertEntry::getCompareBlockTimeStamp);
    if (alerts.size() > kKeptAlerts) alerts.resize(kKeptAlerts);
    // Must follow the cut: of 150 alerts the 50 oldest are gone by now, whereas cutting after this
    // sort would drop the last identifiers instead.
    std::stable_sort(alerts.begin(), alerts.end(), ServiceAlertEntry::getCompareBlock);
    return alerts;
}

nlohmann::json ServiceAlertsFile::toJson(const std::vector<ServiceAlertEntry>& alerts) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& alert : alerts) {
        if (alert.alertId.empty()) continue;
        list.push_back({{TovikProtocol::identifier(), alert.alertId}, {TovikProtocol::ts(), alert.ts}});
    }
    nlohmann::json stored = nlohmann::json::object();
    // Without the key, parse finds no list and returns no alerts.
    if (!list.empty()) stored["alert_list"] = std::move(list);
    return stored;
}

}  // namespace tovik
