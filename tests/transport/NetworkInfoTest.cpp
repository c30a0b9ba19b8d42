/*
 * Checks which local address, interface details and connection type are derived from the system's
 * interface list and from the reachability status. The tests put their own interface entries,
 * status, radio technology and carrier in place through static setters, and the code under test
 * picks them up when it asks. Network yields one address, NICInfoSummary groups the entries by
 * interface, and NetworkInfoImpl turns status and technology into types and names. The last test
 * lets a thread go on asking while its process exits.
 */
#include "kit/net/Interfaces.h"
#include "kit/net/Reachability.h"
#include "transport/Network.h"
#include "transport/NetworkInfoImpl.h"
#include "transport/NICInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace tovik {
namespace {

using kit::net::InterfaceEntry;
using kit::net::Reachability;
using Family = InterfaceEntry::Family;

// The netmask is the same for every entry, so results in these tests depend on names and addresses
// alone.
InterfaceEntry ipv4(const std::string& name, const std::string& address) {
    return {name, Family::IPv4, address, "255.255.255.0", ""};
}

TEST(NetworkTest, LocalIpAddressPrefersTheWiFiInterfaceOverCellular) {
    struct Case {
        const char* what;
        // No value stands for a list that could not be had, which differs from an empty list; both
        // the missing list and loopback alone give an empty address.
        std::optional<std::vector<InterfaceEntry>> entries;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"wireless and cellular", std::vector{ipv4("lo", "127.0.0.1"), ipv4("wwan0", "10.1.1.1"), ipv4("wlan0", "192.168.1.20")},
         "192.168.1.20"},
        {"wired counts as Wi-Fi", std::vector{ipv4("eth0", "10.0.0.5"), ipv4("rmnet0", "10.9.9.9")}, "10.0.0.5"},
        {"a later one of a kind wins", std::vector{ipv4("wlan0", "192.168.1.2"), ipv4("eth1", "192.168.7.7")}, "192.168.7.7"},
        {"cellular only", std::vector{ipv4("lo", "127.0.0.1"), ipv4("pdp_ip0", "10.2.2.2")}, "10.2.2.2"},
        {"loopback only", std::vector{ipv4("lo", "127.0.0.1")}, ""},
        {"no list", std::nullopt, ""},
    };
    // In the first case the cellular entry precedes the wireless one and still loses: the kind of
    // interface decides first, and the position only between two of one kind.
    for (const auto& c : cases) {
        kit::net::setInterfaceEntriesForTesting(c.entries);
        EXPECT_EQ(Network::getLocalIpAddress(), c.expected) << c.what;
    }
}

TEST(NetworkTest, TheSystemListHasTheLoopbackInterface) {
    NICInfoSummary summary;
    auto loopback = summary.findNICInfo("lo");
    // Stops here if there is no such interface, since the next lines dereference the result. This
    // test reads the machine's own loopback entry.
    ASSERT_TRUE(loopback);
    ASSERT_FALSE(loopback->nicIPInfos().empty());
    EXPECT_EQ(loopback->nicIPInfos()[0].ip, "127.0.0.1");
    EXPECT_EQ(loopback->nicIPInfos()[0].netmask, "255.0.0.0");
}

TEST(NICInfoTest, InterfacesCollectTheirAddressesInSystemOrder) {
    // Six entries give three interfaces, because entries of one name are merged: wlan0 collects
    // its link address, two IPv4 addresses and one IPv6 address.
    kit::net::setInterfaceEntriesForTesting(std::vector<InterfaceEntry>{
        {"lo", Family::Link, "000000000000", "", ""},
        {"wlan0", Family::Link, "0A1B2C3D4E5F", "", ""},
        ipv4("wlan0", "10.192.168.1"),
        {"wlan0", Family::IPv6, "fe80::1", "ffff:ffff:ffff:ffff::", ""},
        ipv4("wlan0", "192.168.1.20"),
        {"tun0", Family::Link, "", "", ""},
    });
    NICInfoSummary summary;
    ASSERT_EQ(summary.nicInfos().size(), 3u);
    auto wifi = summary.findNICInfo("wlan0");
    ASSERT_TRUE(wifi);
    ASSERT_EQ(wifi->nicIPInfos().size(), 2u);
    EXPECT_EQ(wifi->nicIPInfos()[1].ip, "192.168.1.20");
    ASSERT_EQ(wifi->nicIPv6Infos().size(), 1u);
    // The twelve hex digits are split into pairs with the separator between them and none at the
    // ends.
    EXPECT_EQ(wifi->getMacAddressWithSeparator("-"), "0A-1B-2C-3D-4E-5F");
    EXPECT_EQ(wifi->getMacAddressWithSeparator(":"), "0A:1B:2C:3D:4E:5F");
    // An empty link address counts as no MAC address at all.
    EXPECT_FALSE(summary.findNICInfo("tun0")->macAddress());
    // Interface names are matched with their case.
    EXPECT_FALSE(summary.findNICInfo("WLAN0"));
    // The loopback interface stands first in the list but is not taken as the primary one.
    EXPECT_EQ(summary.primaryNICInfo(), wifi);
    EXPECT_TRUE(summary.isWifiConnected());
    EXPECT_TRUE(summary.isWifiConnectedToNAT());
    EXPECT_FALSE(summary.is3GConnected());
    // A snapshot: later changes of the system list are not seen.
    kit::net::setInterfaceEntriesForTesting(std::vector<InterfaceEntry>{});
    EXPECT_EQ(summary.nicInfos().size(), 3u);
}

TEST(NICInfoTest, NatNeedsAnAddressThatBeginsWith192168) {
    // The address contains 192.168 but not at its start, so a plain search for the text would
    // wrongly find NAT.
    kit::net::setInterfaceEntriesForTesting(std::vector{ipv4("wlan0", "10.192.168.1")});
    NICInfoSummary summary;
    EXPECT_TRUE(summary.isWifiConnected());
    EXPECT_FALSE(summary.isWifiConnectedToNAT());
}

TEST(NetworkInfoImplTest, TypeAndNamesFollowReachabilityAndTelephony) {
    struct Case {
        Reachability::Status status;
        std::optional<std::string> technology;
        bool connected;
        bool wifi;
        int32_t type;
        const char* name;
    };
    // A cellular link without a technology, or with one that has no name of its own here, is
    // called 3G; LTE is recognised by its full technology text.
    const std::vector<Case> cases = {
        {Reachability::Status::NotReachable, std::nullopt, false, false, 0, "None"},
        {Reachability::Status::WiFi, std::nullopt, true, true, 1, "WiFi"},
        {Reachability::Status::Cellular, "CTRadioAccessTechnologyLTE", true, false, 2, "LTE"},
        {Reachability::Status::Cellular, std::nullopt, true, false, 2, "3G"},
        {Reachability::Status::Cellular, "HSDPA", true, false, 2, "3G"},
    };
    // Taken once before the loop: the answers must follow each new status, so nothing may be kept
    // from an earlier question.
    auto& info = NetworkInfoImpl::instance();
    for (const auto& c : cases) {
        Reachability::setStatusForTesting(c.status);
        Reachability::setRadioAccessTechnologyForTesting(c.technology);
        EXPECT_EQ(info.isConnected(), c.connected) << c.name;
        EXPECT_EQ(info.isWiFi(), c.wifi) << c.name;
        EXPECT_EQ(info.getType(), c.type) << c.name;
        EXPECT_EQ(info.connectionTypeName(), c.name);
    }
}

TEST(NetworkInfoImplTest, CarrierNamesProviderAndCountry) {
    auto& info = NetworkInfoImpl::instance();
    // Without a carrier there is a fixed text instead of an empty one; with one, name and country
    // are joined by a dash.
    EXPECT_EQ(info.cellularProvider(), "N/A");
    Reachability::setCarrierForTesting(Reachability::Carrier{"Example Mobile", "de"});
    EXPECT_EQ(info.cellularProvider(), "Example Mobile - de");
}

TEST(NetworkInfoImplTest, DefaultReachabilityReadsTheInterfaces) {
    kit::net::setInterfaceEntriesForTesting(std::vector{ipv4("lo", "127.0.0.1")});
    // No status is set in this test, so the interface list decides. Loopback alone is no
    // connection, a cellular interface makes one, and a wired interface next to it counts as
    // Wi-Fi.
    EXPECT_FALSE(NetworkInfoImpl::instance().isConnected());
    kit::net::setInterfaceEntriesForTesting(std::vector{ipv4("lo", "127.0.0.1"), ipv4("wwan0", "10.1.1.1")});
    EXPECT_EQ(NetworkInfoImpl::instance().getType(), NetworkInfoImpl::NetworkTypeCellular);
    kit::net::setInterfaceEntriesForTesting(std::vector{ipv4("wwan0", "10.1.1.1"), ipv4("enp3s0", "10.0.0.2")});
    EXPECT_TRUE(NetworkInfoImpl::instance().isWiFi());
}

// The hub's command thread, which the process does not join, may still ask while the
// process ends.
TEST(NetworkInfoImplTest, StaysUsableFromAThreadThatAsksWhileTheProcessEnds) {
    // Lambdas without captures convert to function pointers, so the detached thread can hold its
    // own copy and needs nothing from this function once it has ended.
    const std::vector<std::pair<const char*, void (*)()>> questions = {
        {"connected", [] { NetworkInfoImpl::instance().isConnected(); }},
        {"connection type", [] { NetworkInfoImpl::instance().connectionTypeName(); }},
    };
    for (const auto& [what, ask] : questions) {
        // The statement runs in a child process, so its std::exit does not end the test run. One
        // question is asked before the thread starts, so what it sets up exists by then. The
        // thread then keeps asking while exit destroys static objects; a crash there would replace
        // the expected exit code 0.
        EXPECT_EXIT(
            {
                Reachability::setStatusForTesting(Reachability::Status::Cellular);
                Reachability::setRadioAccessTechnologyForTesting("CTRadioAccessTechnologyLTE");
                ask();
                std::thread([ask] {
                    for (;;) ask();
                }).detach();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << what;
    }
}

}  // namespace
}  // namespace tovik
