#include "kit/device/Device.h"

#include <sys/utsname.h>

#include <atomic>
#include <mutex>
#include <optional>

namespace tovik::kit {

namespace {
struct DeviceState {
    std::mutex mutex;
    std::optional<Device::Facts> facts;
    std::atomic<bool> monitoring{false};
};
DeviceState& state() {
    // Never destroyed: a thread the process does not join (the hub's sign-in) may
    // read the facts while the process ends.
    static auto* s = new DeviceState;
    return *s;
}

Device::Facts systemFacts() {
    Device::Facts facts;
    utsname names{};
    if (uname(&names) == 0) {
        facts.name = names.nodename;
        facts.systemName = names.sysname;
        facts.systemVersion = names.release;
        facts.machine = names.machine;
    }
    facts.model = "Desktop";
    facts.localizedModel = "Desktop";
    return facts;
}
}  // namespace

Device::Facts Device::facts() {
    std::lock_guard lock(state().mutex);
    if (!state().facts) state().facts = systemFacts();
    return *state().facts;
}

void Device::setFacts(const Facts& facts) {
    std::lock_guard lock(state().mutex);
    state().facts = facts;
}

void Device::setBatteryMonitoringEnabled(bool enabled) { state().monitoring = enabled; }

bool Device::batteryMonitoringEnabled() { return state().monitoring; }

}  // namespace tovik::kit
