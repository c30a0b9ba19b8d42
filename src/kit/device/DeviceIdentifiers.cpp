// The identifiers of the device and the application, as settings of the stand-in.
#include "kit/device/Device.h"

#include <mutex>

namespace tovik::kit {

namespace {
struct Identifiers {
    std::mutex mutex;
    std::optional<std::string> vendor;
    std::string bundle = "com.tovik.client";
};
Identifiers& identifiers() {
    static auto* s = new Identifiers;  // lives for the process
    return *s;
}
}  // namespace

std::optional<std::string> Device::identifierForVendor() {
    std::lock_guard lock(identifiers().mutex);
    return identifiers().vendor;
}

void Device::setIdentifierForVendor(std::optional<std::string> identifier) {
    std::lock_guard lock(identifiers().mutex);
    identifiers().vendor = std::move(identifier);
}

std::string Device::bundleIdentifier() {
    std::lock_guard lock(identifiers().mutex);
    return identifiers().bundle;
}

void Device::setBundleIdentifier(std::string identifier) {
    std::lock_guard lock(identifiers().mutex);
    identifiers().bundle = std::move(identifier);
}

}  // namespace tovik::kit
