#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/TrustPki.h"
#include "testnet/Supernode.h"
#include "transport/QAsyncSocket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

namespace tovik {
namespace {

using test::eventually;

TEST(SynchronizerTest, TagsStartAt10001AndOnlyLiveTagsWaitOrTakeResults) {
    Synchronizer synchronizer;
    EXPECT_EQ(synchronizer.nextTag(), 10001);
    long tag = synchronizer.nextTag();
    EXPECT_EQ(tag, 10002);
    synchronizer.wait(0);      // never issued: returns at once
    synchronizer.wait(99999);  // the same
    auto waiter = std::async(std::launch::async, [&] { synchronizer.wait(tag); });
    // Still waiting after 20 ms, which shows that a live tag really blocks until it is signalled.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    synchronizer.signal(tag, 42);
    waiter.get();
    EXPECT_EQ(synchronizer.getResult(tag), 42);
    synchronizer.releaseTag(tag);
    // The result must not be stored: a reader would otherwise get a 7 that belongs to nobody.
    synchronizer.signal(tag, 7);  // a late callback for a released tag
    EXPECT_EQ(synchronizer.getResult(tag), std::nullopt);

    long other = synchronizer.nextTag();
    auto woken = std::async(std::launch::async, [&] { synchronizer.wait(other); });
    // This may run before the other thread has reached its wait, and the wait has to end in either
    // order. No result is stored, so a woken caller tells this from a real signal by the missing
    // value.
    synchronizer.signalAll();
    woken.get();
    EXPECT_EQ(synchronizer.getResult(other), std::nullopt);
}

class QAsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(supernode_.start()); }
    NetworkAddress plain() const { return NetworkAddress("TCP 127.0.0.1:" + std::to_string(supernode_.tcpPort())); }
    testnet::Supernode supernode_;
    // Declared after the supernode and therefore destroyed before it.
    std::shared_ptr<QAsyncSocket> socket_ = QAsyncSocket::create();
};

TEST_F(QAsyncSocketTest, ABlockingReadOnASocketThatNeverConnectedFailsAtOnce) {
    uint8_t buffer[8];
    EXPECT_EQ(socket_->syncRead(buffer, 8), -1);
}

TEST_F(QAsyncSocketTest, ConnectsReadsBlockingAndIsWokenByADisconnect) {
    ASSERT_TRUE(socket_->connectTo(plain()));
    EXPECT_FALSE(socket_->isSecure());
    // connectTo can return before the supernode has taken the connection, and data sent before
    // that would have no pipe to go to.
    ASSERT_TRUE(supernode_.waitUntil([&] { return supernode_.tcpConnections() == 1; }));
    ASSERT_TRUE(supernode_.sendToPipe({'h', 'e', 'l', 'l', 'o'}));
    std::vector<uint8_t> buffer(16);
    // Asks for three of the five bytes; the other two must stay for the next read.
    int64_t count = socket_->syncRead(buffer.data(), 3, 5);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "hel");

    auto blocked = std::async(std::launch::async, [&] {
        socket_->syncRead(buffer.data(), 2, 5);  // takes "lo"
        return socket_->syncRead(buffer.data(), 16, 30);
    });
    // The second read finds nothing left and blocks. The timeout proves it is waiting, so the -1
    // below comes from the disconnect.
    EXPECT_EQ(blocked.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    socket_->disconnect();
    EXPECT_EQ(blocked.get(), -1);
    EXPECT_FALSE(socket_->isConnected());
}

TEST_F(QAsyncSocketTest, BlockingCallsAreRefusedOnTheSocketsOwnQueue) {
    ASSERT_TRUE(socket_->connectTo(plain()));
    kit::log::Capture capture;
    int64_t count = 0;
    // Starts as true so that a refused connect is seen to change it.
    bool connected = true;
    // Both locals are captured by reference and read right after the call, which relies on
    // performBlock returning only when the block has run.
    socket_->performBlock([&] {
        uint8_t buffer[4];
        count = socket_->syncRead(buffer, 4, 5);
        connected = socket_->connectTo(plain());
    });
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(connected);
    EXPECT_TRUE(capture.contains(plain().toString() + " syncRead: refused on the socket's own queue, it would wait for itself"));
}

TEST_F(QAsyncSocketTest, VoipSocketsGetNoDelayAndTheVoiceMarkSurvivesUntilTheConnect) {
    socket_->enableVoIP();
    socket_->enableVoiceTrafficClass(true);  // not connected: only remembered
    kit::log::Capture capture;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(socket_->connectTo(plain()));
    // The line is written by the connect callback, which may still be running when connectTo
    // returns.
    ASSERT_TRUE(eventually([&] { return capture.contains("Set TCP_NODELAY"); }));
    socket_->performBlock([] {});  // the connect callback has finished
    std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("TCP socket changing IP_TOS opt = 184"), std::string::npos) << console;
}

// Throw-away roots and servers as the service's bundled resources, and TLS
// supernodes presenting a server of the pinned root or of a stranger.
class QAsyncSocketTlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pki_.make()); }
    // The name picks the identity the supernode presents: "service" comes from the pinned root,
    // "stranger" from another.
    std::unique_ptr<testnet::Supernode> tlsSupernode(const std::string& server) {
        const auto identity = pki_.identity(server);
        testnet::SupernodeOptions options;
        // Port 0 lets the system choose a free port; secured() later reads the real one from the
        // running supernode.
        options.tlsPort = 0;
        options.certificateChainFile = identity.certificateChainFile;
        options.privateKeyFile = identity.privateKeyFile;
        auto supernode = std::make_unique<testnet::Supernode>(options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(supernode->start());
        return supernode;
    }
    NetworkAddress secured(const testnet::Supernode& supernode) const {
        NetworkAddress plain("TCP 127.0.0.1:" + std::to_string(supernode.tlsPort()));
        // The connection goes to an IP address, so the name to check the certificate against is
        // passed along as the realm.
        return NetworkAddress(plain, true, pki_.serviceName());
    }
    test::TrustPki pki_;
};

TEST_F(QAsyncSocketTlsTest, AServerOfThePinnedRootIsAcceptedAndCarriesData) {
    auto supernode = tlsSupernode("service");
    auto socket = QAsyncSocket::create();
    ASSERT_TRUE(socket->connectTo(secured(*supernode), 5));
    EXPECT_TRUE(socket->isSecure());
    auto snka = testnet::Supernode::textPacket({{"ct", "snka"}, {"un", "alice"}}, "");
    socket->writeData(snka, 5, 0);
    std::vector<uint8_t> buffer(64);
    int64_t count = socket->syncRead(buffer.data(), 64, 5);
    // A failed read gives -1, with which the range for the string below would be invalid.
    ASSERT_GT(count, 0);
    EXPECT_NE(std::string(buffer.begin(), buffer.begin() + count).find("ct:snka"), std::string::npos);
}

TEST_F(QAsyncSocketTlsTest, AServerOfAnotherRootIsRefused) {
    auto supernode = tlsSupernode("stranger");
    auto socket = QAsyncSocket::create();
    // Same steps as in the accepted case except for the server's identity. After the refusal the
    // socket must not be left connected or marked as secure.
    EXPECT_FALSE(socket->connectTo(secured(*supernode), 5));
    EXPECT_FALSE(socket->isConnected());
    EXPECT_FALSE(socket->isSecure());
}

}  // namespace
}  // namespace tovik
