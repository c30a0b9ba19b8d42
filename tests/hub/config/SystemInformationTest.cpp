#include <gtest/gtest.h>

#include <sstream>

#include "config/SystemInformation.h"
#include "foundation/Version.h"
#include "hub/ConfigurationSources.h"
#include "kit/storage/Keychain.h"
#include "kit/device/Device.h"
#include "kit/net/Reachability.h"

namespace tovik {
namespace {

kit::Device::Facts phone(const std::string& machine, const std::string& version = "9.3") {
    kit::Device::Facts facts;
    facts.name = "test-device";
    facts.systemName = "iOS";
    facts.systemVersion = version;
    facts.model = "iPhone";
    facts.localizedModel = "iPhone";
    facts.machine = machine;
    facts.batteryState = kit::Device::Full;
    facts.batteryLevel = 0.5;
    return facts;
}

std::vector<std::string> linesOf(const std::string& report) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(SystemInformationTest, ModelNamesAndWifiOnly) {
    struct Case {
        std::string identifier;
        std::string name;
        bool wifiOnly;
    };
    for (const Case& c : {Case{"iPad4,8", "iPad Mini 3", false}, Case{"iPhone99,1", "iPhone99,1", false},
                          Case{"iPad2,4", "iPad 2 (WiFi Rev A)", true}, Case{"iPad5,1", "iPad Mini 4 (Wi-Fi)", false},
                          Case{"x86_64", "Simulator x86_64", false}, Case{"iPod5,1", "iPod Touch 5G", true},
                          Case{"iPhone3,3", "Verizon iPhone 4", false}}) {
        EXPECT_EQ(SystemInformation::platformString(c.identifier), c.name) << c.identifier;
        EXPECT_EQ(SystemInformation::wifiOnly(c.identifier), c.wifiOnly) << c.identifier;
    }
}

TEST(SystemInformationTest, VersionParts) {
    struct Case {
        std::string version;
        int major, minor;
    };
    for (const Case& c : {Case{"9.3", 9, 3}, Case{"10.3.1", 10, 3}, Case{"6", 6, 0}, Case{"6.1.0-18-amd64", 6, 1}}) {
        kit::Device::setFacts(phone("iPhone8,1", c.version));
        EXPECT_EQ(SystemInformation::majorVersion(), c.major) << c.version;
        EXPECT_EQ(SystemInformation::minorVersion(), c.minor) << c.version;
    }
    kit::Device::setFacts(phone("iPhone8,1", "9.3"));
    EXPECT_EQ(SystemInformation::getVersion(), "iOS 9.3");
}

TEST(SystemInformationTest, BatteryStates) {
    const char* names[] = {"Unknown", "Unplugged", "Charging", "Full", "Unknown-"};
    for (int state = 0; state < 5; ++state) EXPECT_EQ(SystemInformation::getBatteryState(state), names[state]);
    EXPECT_EQ(SystemInformation::getBatteryState(-1), "Unknown-");
}

TEST(SystemInformationTest, ReportHasItsSeventeenLines) {
    installConfigurationSources();  // the hub's device id and network
    kit::Device::setFacts(phone("iPad4,8"));
    kit::storage::Keychain::standard().setItem("Tovik Inc", "tovikman", "DEVICE-ID-1");
    kit::net::Reachability::setStatusForTesting(kit::net::Reachability::Status::WiFi);
    std::string report = SystemInformation::dump();
    const std::vector<std::string> lines = linesOf(report);
    ASSERT_EQ(lines.size(), 17u) << report;
    EXPECT_EQ(report.back(), '\n');
    EXPECT_EQ(lines[0], "Manufacturer: Apple");
    EXPECT_EQ(lines[1], "Name: test-device");
    EXPECT_EQ(lines[2], "SystemName:iOS");
    EXPECT_EQ(lines[5], "User Interface Idiom:Phone");
    EXPECT_EQ(lines[6], "HW:iPad Mini 3");
    EXPECT_EQ(lines[7], "System Version: 9.3");
    EXPECT_EQ(lines[8], "Multitasking supported:Yes");
    EXPECT_EQ(lines[9], "Battery State:Full");
    EXPECT_EQ(lines[10], "Battery Level:0.500000");
    EXPECT_TRUE(lines[11].starts_with("Language: "));
    EXPECT_EQ(lines[12], "DID: DEVICE-ID-1");
    EXPECT_EQ(lines[13], "Tovik version: " + Version::getAppVersion() + " - ()");
    EXPECT_EQ(lines[14], "Connection: WiFi");
    EXPECT_EQ(lines[15], "Carrier: N/A");
    EXPECT_TRUE(lines[16].starts_with("Time correction: "));
    EXPECT_FALSE(kit::Device::batteryMonitoringEnabled());
}

TEST(SystemInformationTest, WithoutTheClientsFactsTheirLinesStayEmpty) {
    kit::Device::setFacts(phone("iPad4,8"));
    const std::string report = SystemInformation::dump();
    const std::vector<std::string> lines = linesOf(report);
    ASSERT_EQ(lines.size(), 17u) << report;
    EXPECT_EQ(lines[12], "DID: ");
    EXPECT_EQ(lines[14], "Connection: ");
    EXPECT_EQ(lines[15], "Carrier: ");
}

}  // namespace
}  // namespace tovik
