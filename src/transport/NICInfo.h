#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// One address of an interface, in numeric text form (empty where the system gives none).
struct NICIPInfo {
    std::string ip;
    std::string netmask;
    std::string broadcastIP;
};

// One network interface with its link-layer and IP addresses, in system order.
class NICInfo {
public:
    using Pointer = std::shared_ptr<NICInfo>;

    explicit NICInfo(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}

    // The interfaces now; empty when the list cannot be read.
    static std::vector<Pointer> nicInfos();

    const std::string& interfaceName() const { return interfaceName_; }
    // 12 upper-case hex digits; none when the system gives no link-layer address.
    const std::optional<std::string>& macAddress() const { return macAddress_; }
    void setMacAddress(std::optional<std::string> mac) { macAddress_ = std::move(mac); }
    // The six pairs of the address joined by the separator; none without an address.
    std::optional<std::string> getMacAddressWithSeparator(const std::string& separator) const;
    std::vector<NICIPInfo>& nicIPInfos() { return nicIPInfos_; }
    const std::vector<NICIPInfo>& nicIPInfos() const { return nicIPInfos_; }
    std::vector<NICIPInfo>& nicIPv6Infos() { return nicIPv6Infos_; }
    const std::vector<NICIPInfo>& nicIPv6Infos() const { return nicIPv6Infos_; }

private:
    std::string interfaceName_;
    std::optional<std::string> macAddress_;
    std::vector<NICIPInfo> nicIPInfos_;
    std::vector<NICIPInfo> nicIPv6Infos_;
};

// A snapshot of the interfaces, taken on first use and kept for the object's life.
// The interface checks follow the Linux reading of kit/net/Interfaces.h: the
// Wi-Fi and cellular checks look at the first interface of that kind.
class NICInfoSummary {
public:
    const std::vector<NICInfo::Pointer>& nicInfos();
    NICInfo::Pointer findNICInfo(const std::string& name);
    // The device's own interface (the platform's "en0"): the first non-loopback
    // interface with a link-layer address.
    NICInfo::Pointer primaryNICInfo();

    bool isWifiConnected();
    bool isBluetoothConnected();
    bool isPersonalHotspotActivated();
    bool is3GConnected();
    // An IPv4 address of the Wi-Fi interface begins with "192.168".
    bool isWifiConnectedToNAT();

private:
    NICInfo::Pointer firstOfPrefix(const std::vector<std::string>& prefixes);
    static bool hasIPv4(const NICInfo::Pointer& info) { return info && !info->nicIPInfos().empty(); }
    NICInfo::Pointer wifiNICInfo();

    std::optional<std::vector<NICInfo::Pointer>> nicInfos_;
};

}  // namespace tovik
