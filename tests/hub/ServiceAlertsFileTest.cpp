// The stored memory of the service alerts already shown.
#include "hub/ServiceAlertsFile.h"

#include "foundation/PersistentStorageImpl.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovik {
namespace {

std::vector<std::string> ids(const std::vector<ServiceAlertEntry>& alerts) {
    std::vector<std::string> result;
    for (const auto& alert : alerts) result.push_back(alert.alertId);
    return result;
}

TEST(ServiceAlertsFile, KeepsTheHundredSeenLastOrderedByIdentifier) {
    nlohmann::json list = nlohmann::json::array();
    // a000 is seen first, a149 last; stored in an order of neither.
    for (int i = 149; i >= 0; i -= 2) list.push_back({{"id", "a" + std::to_string(1000 + i).substr(1)}, {"ts", 100.0 + i}});
    for (int i = 0; i < 150; i += 2) list.push_back({{"id", "A" + std::to_string(1000 + i).substr(1)}, {"ts", 100.0 + i}});
    const auto alerts = ServiceAlertsFile::parse(nlohmann::json{{"alert_list", list}}.dump());
    ASSERT_EQ(alerts.size(), 100u);
    for (size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].ts, 150.0 + static_cast<double>(i)) << i;
        EXPECT_TRUE(text::equalsIgnoreCase(alerts[i].alertId, "a" + std::to_string(1050 + i).substr(1))) << i;
    }
}

TEST(ServiceAlertsFile, MissingIdentifierOrTimeAndTextsThatAreNoList) {
    const auto alerts = ServiceAlertsFile::parse(
        R"({"alert_list":[{"id":"b","ts":5.5},{"ts":7},{"id":"a"},{"id":"c","ts":"9"},3,"x",{"id":4,"ts":1}]})");
    ASSERT_EQ(alerts.size(), 5u);
    EXPECT_EQ(ids(alerts), (std::vector<std::string>{"", "", "a", "b", "c"}));
    EXPECT_EQ(alerts[2].ts, 0);  // no time
    EXPECT_EQ(alerts[3].ts, 5.5);
    EXPECT_EQ(alerts[4].ts, 0);  // a time that is no number

    for (const char* text : {"", "not json", "[]", "{}", R"({"alert_list":{}})", R"({"alert_list":null})",
                             R"({"alert_list":[1,2]})", R"("alert_list")"}) {
        EXPECT_TRUE(ServiceAlertsFile::parse(text).empty()) << text;
    }
}

TEST(ServiceAlertsFile, TheOneWithoutTimeIsForgottenFirst) {
    nlohmann::json list = {{{"id", "untimed"}}};
    for (int i = 0; i < 100; ++i) list.push_back({{"id", "n" + std::to_string(i)}, {"ts", 1.0 + i}});
    const auto alerts = ServiceAlertsFile::parse(nlohmann::json{{"alert_list", list}}.dump());
    ASSERT_EQ(alerts.size(), 100u);
    for (const auto& alert : alerts) EXPECT_NE(alert.alertId, "untimed");
}

TEST(ServiceAlertEntry, TheSameAlertIgnoringCase) {
    EXPECT_EQ((ServiceAlertEntry{"Maint-1", 1}), (ServiceAlertEntry{"mAINT-1", 2}));
    EXPECT_FALSE((ServiceAlertEntry{"maint-1", 1}) == (ServiceAlertEntry{"maint-2", 1}));
}

TEST(ServiceAlertsFile, TheHubLoadsTheStoredAlertsAsItIsMade) {
    PersistentStorageImpl::getInstance()->put(std::string(ServiceAlertsFile::kKey),
                                              std::string(R"({"alert_list":[{"id":"z","ts":2},{"id":"y","ts":1}]})"));
    kit::log::Capture capture;
    const auto hub = std::make_shared<TovikClient>("device-1");
    EXPECT_EQ(ids(hub->serviceAlerts()), (std::vector<std::string>{"y", "z"}));
    EXPECT_TRUE(capture.contains("ID: y ts: 1.000000"));

    PersistentStorageImpl::getInstance()->put(std::string(ServiceAlertsFile::kKey), std::string("broken"));
    hub->getSavedServiceAlerts();
    EXPECT_TRUE(hub->serviceAlerts().empty());
}

TEST(ServiceAlertsFile, TheStoredFormLeavesOutAlertsWithoutIdentifier) {
    EXPECT_EQ(ServiceAlertsFile::toJson({}), nlohmann::json::object());
    EXPECT_EQ(ServiceAlertsFile::toJson({{"", 3}}), nlohmann::json::object());
    EXPECT_EQ(ServiceAlertsFile::toJson({{"b", 2.5}, {"", 3}, {"a", 1}}),
              (nlohmann::json{{"alert_list", {{{"id", "b"}, {"ts", 2.5}}, {{"id", "a"}, {"ts", 1.0}}}}}));
}

TEST(ServiceAlertsFile, AnAlertIsRememberedOnceAndSurvivesTheNextLoad) {
    const auto hub = std::make_shared<TovikClient>("device-1");
    hub->saveServiceAlerts();
    EXPECT_EQ(PersistentStorageImpl::getInstance()->getString(ServiceAlertsFile::kKey), "{}");

    EXPECT_TRUE(hub->addServiceAlert({"maint-2", 20}));
    EXPECT_TRUE(hub->addServiceAlert({"Maint-1", 10}));
    EXPECT_FALSE(hub->addServiceAlert({"MAINT-2", 30}));
    EXPECT_EQ(ids(hub->serviceAlerts()), (std::vector<std::string>{"Maint-1", "maint-2"}));

    hub->getSavedServiceAlerts();
    const auto alerts = hub->serviceAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alertId, "Maint-1");
    EXPECT_EQ(alerts[1].ts, 20);
}

}  // namespace
}  // namespace tovik
