/*
 * Supplies the platform's major version, read once and then kept, and a fixed notification name.
 */
#include "hub/Tovik.h"

#include "kit/device/Device.h"

namespace tovik {

int Tovik::iOsMajorVersion() {
    static const int version = kit::Device::facts().platformMajorVersion;
    return version;
}

std::string Tovik::accountSwitchNotifyName() { return "AccountSwitchNotify"; }

}  // namespace tovik
