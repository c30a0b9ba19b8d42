#pragma once

#include <optional>
#include <string>

namespace tovik::kit {

// The device the client runs on, as the report of problems describes it: names and
// versions from the operating system (uname), a phone-style idiom, and a battery
// that a desktop does not have (state unknown, level -1); and what the screens ask
// of the platform: its major version, where features came with a version (not the
// kernel release, which counts differently), and whether a camera, mail, text
// messages and sharing are there (the desktop's stand-ins are). Tests may set the
// facts. Safe from any thread.
class Device {
public:
    enum BatteryState { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };
    // A platform with every feature the screens look for by version.
    static constexpr int kPlatformMajorVersion = 9;
    static constexpr int kPlatformMinorVersion = 0;

    struct Facts {
        std::string name;              // the host name
        std::string systemName;        // "Linux"
        std::string systemVersion;     // the kernel release, "6.1.0"
        std::string model;             // "Desktop"
        std::string localizedModel;
        std::string machine;           // the hardware identifier, "x86_64"
        int userInterfaceIdiom = 0;    // 0 phone
        bool multitaskingSupported = true;
        int batteryState = Unknown;
        float batteryLevel = -1;
        // The radio's raw signal strength; -1 when there is none (a desktop).
        double signalStrength = -1;
        int platformMajorVersion = kPlatformMajorVersion;
        int platformMinorVersion = kPlatformMinorVersion;
        bool hasCamera = true;
        bool canSendMail = true;
        bool canSendText = true;
        bool canShare = true;
    };

    static Facts facts();
    static void setFacts(const Facts& facts);
    // Battery monitoring on or off; the stand-in only remembers the switch.
    static void setBatteryMonitoringEnabled(bool enabled);
    static bool batteryMonitoringEnabled();

    // The vendor identifier of the device; absent unless set (a desktop has none).
    static std::optional<std::string> identifierForVendor();
    static void setIdentifierForVendor(std::optional<std::string> identifier);
    // The application's bundle identifier, "com.tovik.client" unless set.
    static std::string bundleIdentifier();
    static void setBundleIdentifier(std::string identifier);
};

}  // namespace tovik::kit
