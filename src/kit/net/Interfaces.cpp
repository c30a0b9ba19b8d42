/*
 * Lists the network interfaces through getifaddrs, or hands back the answer a test has set, and
 * sorts interface names into kinds. Nothing is cached: without a set answer, each call asks the
 * system anew, after the lock on the override is released.
 */
#include "kit/net/Interfaces.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <mutex>

namespace tovik::kit::net {

namespace {

std::mutex overrideMutex;
// The outer optional says whether an answer is set, the inner one is that answer. An outer value
// holding an empty inner one plays a system that cannot give its list.
std::optional<std::optional<std::vector<InterfaceEntry>>> overrideEntries;

std::string numericText(const sockaddr* address) {
    if (!address) return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) return text;
    } else if (address->sa_family == AF_INET6) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof(text))) return text;
    }
    return {};
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::optional<std::vector<InterfaceEntry>> systemEntries() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::vector<InterfaceEntry> entries;
    for (ifaddrs* item = list; item; item = item->ifa_next) {
        // An interface without an address has a null ifa_addr, and the family below is read
        // through it.
        if (!item->ifa_addr || !item->ifa_name) continue;
        InterfaceEntry entry;
        entry.name = item->ifa_name;
        const int family = item->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            entry.family = family == AF_INET ? InterfaceEntry::Family::IPv4 : InterfaceEntry::Family::IPv6;
            entry.address = numericText(item->ifa_addr);
            // The netmask may be null, which numericText() turns into an empty text.
            entry.netmask = numericText(item->ifa_netmask);
            // ifa_broadaddr and ifa_dstaddr share one field; the flags say which it is.
            entry.broadcast = numericText(item->ifa_ifu.ifu_broadaddr);
        } else if (family == AF_PACKET) {
            entry.family = InterfaceEntry::Family::Link;
            auto* link = reinterpret_cast<const sockaddr_ll*>(item->ifa_addr);
            // A link address of another length leaves the text empty, but the entry is still
            // listed. The bytes 2, 0, 0, 0, 0, 1 give "020000000001".
            if (link->sll_halen == 6) {
                const unsigned char* b = link->sll_addr;
                entry.address = fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", b[0], b[1], b[2], b[3], b[4], b[5]);
            }
        } else {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // The entries hold their own copies of every text, so nothing points into the list any more.
    freeifaddrs(list);
    return entries;
}

}  // namespace

std::optional<std::vector<InterfaceEntry>> interfaceEntries() {
    {
        std::lock_guard lock(overrideMutex);
        if (overrideEntries) return *overrideEntries;
    }
    return systemEntries();
}

void setInterfaceEntriesForTesting(std::optional<std::vector<InterfaceEntry>> entries) {
    std::lock_guard lock(overrideMutex);
    // An empty argument is stored as a set answer of "no list"; only useSystemInterfaceEntries()
    // goes back to the system.
    overrideEntries = std::move(entries);
}

void useSystemInterfaceEntries() {
    std::lock_guard lock(overrideMutex);
    overrideEntries.reset();
}

InterfaceKind interfaceKind(const std::string& name) {
    // "lo" must match whole, so that a name that merely begins with it, such as "lowpan0", is not
    // taken for loopback.
    if (name == "lo" || startsWith(name, "lo0")) return InterfaceKind::Loopback;
    if (startsWith(name, "wwan") || startsWith(name, "rmnet") || startsWith(name, "ppp") || startsWith(name, "pdp_ip"))
        return InterfaceKind::Cellular;
    // Every name not matched above ends here, so "eth0" and "wlan0" do, but also "tun0" or "br0".
    return InterfaceKind::WiFi;
}

}  // namespace tovik::kit::net
