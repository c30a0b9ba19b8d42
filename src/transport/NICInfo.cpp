#include "transport/NICInfo.h"

#include "kit/net/Interfaces.h"

namespace tovik {

using kit::net::InterfaceEntry;
using kit::net::InterfaceKind;

std::vector<NICInfo::Pointer> NICInfo::nicInfos() {
    std::vector<Pointer> result;
    auto entries = kit::net::interfaceEntries();
    if (!entries) return result;
    for (const auto& entry : *entries) {
        Pointer info;
        for (const auto& known : result)
            if (known->interfaceName() == entry.name) info = known;
        if (!info) result.push_back(info = std::make_shared<NICInfo>(entry.name));
        switch (entry.family) {
            case InterfaceEntry::Family::IPv4:
                info->nicIPInfos().push_back({entry.address, entry.netmask, entry.broadcast});
                break;
            case InterfaceEntry::Family::IPv6:
                info->nicIPv6Infos().push_back({entry.address, entry.netmask, entry.broadcast});
                break;
            case InterfaceEntry::Family::Link:
                if (!entry.address.empty()) info->setMacAddress(entry.address);
                break;
        }
    }
    return result;
}

std::optional<std::string> NICInfo::getMacAddressWithSeparator(const std::string& separator) const {
    if (!macAddress_ || macAddress_->size() != 12) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < 12; i += 2) {
        if (i) text += separator;
        text += macAddress_->substr(i, 2);
    }
    return text;
}

const std::vector<NICInfo::Pointer>& NICInfoSummary::nicInfos() {
    if (!nicInfos_) nicInfos_ = NICInfo::nicInfos();
    return *nicInfos_;
}

NICInfo::Pointer NICInfoSummary::findNICInfo(const std::string& name) {
    for (const auto& info : nicInfos())
        if (info->interfaceName() == name) return info;
    return nullptr;
}

NICInfo::Pointer NICInfoSummary::primaryNICInfo() {
    for (const auto& info : nicInfos())
        if (kit::net::interfaceKind(info->interfaceName()) != InterfaceKind::Loopback && info->macAddress()) return info;
    return nullptr;
}

NICInfo::Pointer NICInfoSummary::firstOfPrefix(const std::vector<std::string>& prefixes) {
    for (const auto& info : nicInfos())
        for (const auto& prefix : prefixes)
            if (info->interfaceName().rfind(prefix, 0) == 0) return info;
    return nullptr;
}

NICInfo::Pointer NICInfoSummary::wifiNICInfo() {
    for (const auto& info : nicInfos())
        if (kit::net::interfaceKind(info->interfaceName()) == InterfaceKind::WiFi) return info;
    return nullptr;
}

bool NICInfoSummary::isWifiConnected() { return hasIPv4(wifiNICInfo()); }

// Bluetooth networking on Linux is "bnep*".
bool NICInfoSummary::isBluetoothConnected() { return hasIPv4(firstOfPrefix({"bnep"})); }

// A shared connection runs through a bridge, "br*" on Linux.
bool NICInfoSummary::isPersonalHotspotActivated() { return hasIPv4(firstOfPrefix({"br", "bridge"})); }

bool NICInfoSummary::is3GConnected() {
    for (const auto& info : nicInfos())
        if (kit::net::interfaceKind(info->interfaceName()) == InterfaceKind::Cellular) return hasIPv4(info);
    return false;
}

bool NICInfoSummary::isWifiConnectedToNAT() {
    auto wifi = wifiNICInfo();
    if (!wifi) return false;
    for (const auto& address : wifi->nicIPInfos())
        if (address.ip.rfind("192.168", 0) == 0) return true;
    return false;
}

}  // namespace tovik
