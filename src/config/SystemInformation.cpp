#include "config/SystemInformation.h"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "config/DeviceFacts.h"
#include "foundation/LocalePreferences.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "kit/device/Device.h"

namespace tovik {

namespace {

struct Model {
    const char* identifier;
    const char* name;
    bool wifiOnly;
};

// In the order the identifier is compared.
constexpr Model kModels[] = {
    {"iPhone1,1", "iPhone 1G", false},
    {"iPhone1,2", "iPhone 3G", false},
    {"iPhone2,1", "iPhone 3GS", false},
    {"iPhone3,1", "iPhone 4", false},
    {"iPhone4,1", "iPhone 4S", false},
    {"iPhone5,1", "iPhone 5 GSM", false},
    {"iPhone5,2", "iPhone 5 GSM+CDMA", false},
    {"iPhone5,3", "iPhone 5c GSM", false},
    {"iPhone5,4", "iPhone 5c Global", false},
    {"iPhone6,1", "iPhone 5s GSM", false},
    {"iPhone6,2", "iPhone 5s Global", false},
    {"iPhone7,1", "iPhone 6 Plus", false},
    {"iPhone7,2", "iPhone 6", false},
    {"iPhone8,1", "iPhone 6s", false},
    {"iPhone8,2", "iPhone 6s Plus", false},
    {"iPhone8,4", "iPhone SE", false},
    {"iPhone9,1", "iPhone 7", false},
    {"iPhone9,3", "iPhone 7", false},
    {"iPhone9,2", "iPhone 7 Plus", false},
    {"iPhone9,4", "iPhone 7 Plus", false},
    {"iPhone3,3", "Verizon iPhone 4", false},
    {"iPod1,1", "iPod Touch 1G", true},
    {"iPod2,1", "iPod Touch 2G", true},
    {"iPod3,1", "iPod Touch 3G", true},
    {"iPod4,1", "iPod Touch 4G", true},
    {"iPod5,1", "iPod Touch 5G", true},
    {"iPad1,1", "iPad 1", true},
    {"iPad2,1", "iPad 2 (WiFi)", true},
    {"iPad2,2", "iPad 2 (GSM)", false},
    {"iPad2,3", "iPad 2 (CDMA)", false},
    {"iPad2,4", "iPad 2 (WiFi Rev A)", true},
    {"iPad2,5", "iPad mini(WiFi)", true},
    {"iPad2,6", "iPad mini(GSM)", false},
    {"iPad2,7", "iPad mini(GSM+CDMA)", false},
    {"iPad3,1", "iPad 3(WiFi)", true},
    {"iPad3,2", "iPad 3(GSM+CDMA)", false},
    {"iPad3,3", "iPad 3(GSM)", false},
    {"iPad3,4", "iPad 4(WiFi)", true},
    {"iPad3,5", "iPad 4(GSM)", false},
    {"iPad3,6", "iPad 4(GSM+CDMA)", false},
    {"iPad4,1", "iPad Air(WiFi)", true},
    {"iPad4,2", "iPad Air (Cellular)", false},
    {"iPad4,3", "iPad Air (China)", false},
    {"iPad4,4", "iPad Mini Retina (WiFi)", true},
    {"iPad4,5", "iPad Mini Retina (Cellular)", false},
    {"iPad4,6", "iPad Mini Retina (China)", false},
    {"iPad4,7", "iPad Mini 3", false},
    {"iPad4,8", "iPad Mini 3", false},
    {"iPad4,9", "iPad Mini 3", false},
    {"iPad5,1", "iPad Mini 4 (Wi-Fi)", false},
    {"iPad5,2", "iPad Mini 4 (Wi-Fi+LTE)", false},
    {"iPad5,3", "iPad Air 2 (Wi-Fi)", false},
    {"iPad5,4", "iPad Air 2 (Wi-Fi+LTE)", false},
    {"iPad6,3", "iPad Pro 9.7 (Wi-Fi)", false},
    {"iPad6,4", "iPad Pro 9.7 (Wi-Fi+LTE)", false},
    {"iPad6,7", "iPad Pro 12.9 (Wi-Fi)", false},
    {"iPad6,8", "iPad Pro 12.9 (Wi-Fi+LTE)", false},
    {"i386", "Simulator i386", false},
    {"x86_64", "Simulator x86_64", false},
};

const Model* findModel(const std::string& identifier) {
    for (const Model& model : kModels) {
        if (identifier == model.identifier) return &model;
    }
    return nullptr;
}

int versionPart(size_t index) {
    std::string version = kit::Device::facts().systemVersion;
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = version.find('.', start);
        if (start == std::string::npos) return 0;
        ++start;
    }
    return std::atoi(version.c_str() + start);
}

}  // namespace

std::string SystemInformation::dump() {
    kit::Device::setBatteryMonitoringEnabled(true);
    kit::Device::Facts device = kit::Device::facts();
    std::string report = "Manufacturer: Apple\n";
    report += fmt::format("Name: {}\nSystemName:{}\nModel:{}\nLocalized Model:{}\nUser Interface Idiom:{}\nHW:{}\n",
                          device.name, device.systemName, device.model, device.localizedModel,
                          device.userInterfaceIdiom == 0 ? "Phone" : "Pad", platformString());
    report += fmt::format("System Version: {}\nMultitasking supported:{}\nBattery State:{}\nBattery Level:{:f}\n",
                          device.systemVersion, device.multitaskingSupported ? "Yes" : "No",
                          getBatteryState(device.batteryState), device.batteryLevel);
    auto language = LocalePreferences::preferredLanguage(LocalePreferences::processEnvironment());
    report += fmt::format("Language: {}\n", language.value_or(""));
    const auto facts = DeviceFacts::installed();
    report += fmt::format("DID: {}\n", facts ? facts->deviceId() : "");
    // The build has one version number and no separate build number.
    report += fmt::format("{} version: {} - ({})\n", "Tovik", Version::getAppVersion(), "");
    report += fmt::format("Connection: {}\nCarrier: {}\n", facts ? facts->connectionTypeName() : "",
                          facts ? facts->cellularProvider() : "");
    report += fmt::format("Time correction: {:f}\n", TimeHelper::getTimeCorrection());
    kit::Device::setBatteryMonitoringEnabled(false);
    return report;
}

std::string SystemInformation::getBatteryState(int state) {
    switch (state) {
        case kit::Device::Unknown: return "Unknown";
        case kit::Device::Unplugged: return "Unplugged";
        case kit::Device::Charging: return "Charging";
        case kit::Device::Full: return "Full";
        default: return "Unknown-";
    }
}

std::string SystemInformation::getVersion() {
    kit::Device::Facts device = kit::Device::facts();
    return fmt::format("{} {}", device.systemName, device.systemVersion);
}

int SystemInformation::majorVersion() { return versionPart(0); }

int SystemInformation::minorVersion() { return versionPart(1); }

std::string SystemInformation::platform() { return kit::Device::facts().machine; }

std::string SystemInformation::platformString() { return platformString(platform()); }

std::string SystemInformation::platformString(const std::string& identifier) {
    const Model* model = findModel(identifier);
    return model != nullptr ? model->name : identifier;
}

bool SystemInformation::wifiOnly() { return wifiOnly(platform()); }

bool SystemInformation::wifiOnly(const std::string& identifier) {
    const Model* model = findModel(identifier);
    return model != nullptr && model->wifiOnly;
}

}  // namespace tovik
