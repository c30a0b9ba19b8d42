#pragma once

#include <string>

namespace tovik {

// The device and application facts that go with a problem report, the hardware
// model's name and the operating-system version. No state; any thread.
class SystemInformation {
public:
    SystemInformation() = delete;

    // The report text, 17 lines, each ending in a line feed. It names the device id
    // and nothing else that identifies the user or a secret. The device id and the
    // network come from DeviceFacts; without it those lines end after the colon.
    static std::string dump();
    static std::string getBatteryState(int state);
    // The system name and version joined by one space.
    static std::string getVersion();
    // The first and second numbers of the system version; 0 when missing.
    static int majorVersion();
    static int minorVersion();
    // The hardware identifier ("hw.machine").
    static std::string platform();
    // The model name of the identifier, or the identifier itself.
    static std::string platformString();
    static std::string platformString(const std::string& identifier);
    static bool wifiOnly();
    static bool wifiOnly(const std::string& identifier);
};

}  // namespace tovik
