#include <gtest/gtest.h>

#include <memory>

#include "foundation/NetworkAddress.h"
#include "support/ThreeWayOrder.h"

namespace tovik {
namespace {

std::shared_ptr<NetworkAddress> listAddress(const char* text, int port, bool tcp) {
    return std::make_shared<NetworkAddress>(text, port, tcp);
}

// The order of address lists, over hosts that differ only in case, equal ports,
// UDP and TLS ones, an empty address and missing ones.
TEST(CompareBlocks, TheAddressListOrderIsAStrictWeakOrder) {
    auto udp = std::make_shared<NetworkAddress>("Relay.example", false);
    auto tls = std::make_shared<NetworkAddress>(*listAddress("relay.example", 443, true), true, std::nullopt);
    EXPECT_TRUE(test::isThreeWayOrder(NetworkAddress::getCompareBlock(),
                                      {listAddress("relay.example", 5000, true), listAddress("RELAY.example", 5000, true),
                                       listAddress("relay.example", 80, true), listAddress("a.example", 5000, true),
                                       udp, tls, std::make_shared<NetworkAddress>(), nullptr, nullptr}));
}

}  // namespace
}  // namespace tovik
