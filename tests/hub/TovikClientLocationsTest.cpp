#include "hub/TovikClient.h"

#include "kit/log/Log.h"
#include "foundation/NetworkAddress.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

std::shared_ptr<NetworkAddress> at(const std::string& text) { return std::make_shared<NetworkAddress>(text); }

TEST(TovikClientLocations, TheReplyToAddressIsTheSetOneElseTheLastPublicLocationElseNothing) {
    TovikClient client;
    kit::log::Capture capture;
    EXPECT_EQ(client.getReplyToAddress(), std::nullopt);
    EXPECT_TRUE(capture.contains("[QC] getReplyToAddress: Nil!"));

    client.setPublicClientLocations({at("UDP 198.51.100.1:4000 20"), at("UDP 198.51.100.2:4001 20")});
    EXPECT_EQ(client.getReplyToAddress(), at("UDP 198.51.100.2:4001 20")->toString(false));

    client.setReplyToAddress(at("TCP 203.0.113.5:443 30"));
    EXPECT_EQ(client.getReplyToAddress(), at("TCP 203.0.113.5:443 30")->toString(false));
}

}  // namespace
}  // namespace tovik
