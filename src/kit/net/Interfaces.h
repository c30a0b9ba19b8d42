#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovik::kit::net {

// One entry of the system's interface list (getifaddrs), in system order.
struct InterfaceEntry {
    enum class Family { IPv4, IPv6, Link };
    std::string name;
    Family family = Family::IPv4;
    // Numeric text for IPv4 and IPv6 (empty when the system gives none); for a
    // link-layer entry, the six address bytes as 12 upper-case hex digits in
    // `address` (empty when it has no six-byte address).
    std::string address;
    std::string netmask;
    std::string broadcast;  // or the point-to-point destination
};

// The interface list; none when the system cannot give it. Tests may replace it.
std::optional<std::vector<InterfaceEntry>> interfaceEntries();
void setInterfaceEntriesForTesting(std::optional<std::vector<InterfaceEntry>> entries);
void useSystemInterfaceEntries();

// How the client reads an interface on Linux. The phone platform names its Wi-Fi
// "en*" and its cellular data "pdp_ip*"; here wireless "wl*" and wired interfaces
// count as Wi-Fi (both are not cellular), and "wwan*", "rmnet*", "ppp*" and
// "pdp_ip*" as cellular. The loopback interface is neither.
enum class InterfaceKind { Loopback, WiFi, Cellular };
InterfaceKind interfaceKind(const std::string& name);

}  // namespace tovik::kit::net
