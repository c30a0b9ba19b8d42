// Which bodies the test network's supernode opens: its own, never one enciphered
// for a peer, even when the process's client key would open it.
#include "testnet/Supernode.h"

#include "foundation/RsaKeysImpl.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "support/Eventually.h"

#include "wire/FixedKeyPair.h"

#include <asio.hpp>
#include <gtest/gtest.h>

namespace tovik::testnet {
namespace {

class SupernodeBodiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        supernode_.setKeyPair(own_);
        ASSERT_TRUE(supernode_.start());
    }
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    void send(const std::string& body, const std::shared_ptr<RsaKeyPairImpl>& to) {
        const auto packet = TovikProtocol::getEncryptedPacket(0, std::vector<uint8_t>(body.begin(), body.end()), "ann",
                                                              "c1", "r1", false, "", "", -1, "", "", "",
                                                              to->getKeyPublic(), nullptr, false);
        ASSERT_TRUE(packet);
        asio::io_context context;
        asio::ip::udp::socket socket(context, asio::ip::udp::v4());
        socket.send_to(asio::buffer(*packet),
                       {asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(supernode_.udpPort())});
    }

    const std::shared_ptr<RsaKeyPairImpl> own_ = std::make_shared<RsaKeyPairImpl>(1024);
    const std::shared_ptr<RsaKeyPairImpl> peer_ = std::make_shared<RsaKeyPairImpl>(1024);
    Supernode supernode_;
};

TEST_F(SupernodeBodiesTest, APeersBodyStaysClosedWithoutAFailedDecipheringAndItsOwnIsRead) {
    // In a test the client's key shares the process: the supernode must not use it.
    ClientKeyPairSource::install(std::make_shared<testing::FixedKeyPair>(peer_));
    kit::log::Capture lines;
    send(R"({"command":"for the peer"})", peer_);
    send(R"({"command":"for the supernode"})", own_);
    ASSERT_TRUE(test::eventually([&] { return supernode_.requests().size() == 2; }));
    const auto requests = supernode_.requests();
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].packet.empty()) << "the packet itself is kept for the peer";
    EXPECT_EQ(requests[1].body, R"({"command":"for the supernode"})");
    EXPECT_FALSE(lines.contains("[PP] ExtCon: Failed to decrypt data"));
}

}  // namespace
}  // namespace tovik::testnet
