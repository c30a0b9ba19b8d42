// The push stand-ins' loopback address: the token that names a port, the datagram
// a push travels in, and the listener that takes only its own token's pushes.
#include "kit/push/DeviceToken.h"
#include "kit/push/LoopbackPush.h"
#include "kit/push/PushRegistry.h"
#include "kit/runloop/RunLoop.h"
#include "kit/text/HexDigits.h"
#include "support/Eventually.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace tovik::kit::push {
namespace {

using test::eventually;

// A failed ASSERT leaves only this helper; the calling test goes on.
void sendToLoopback(int port, const std::vector<uint8_t>& datagram) {
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* address = reinterpret_cast<const sockaddr*>(&to);
    // A datagram is sent whole or not at all. An unconnected UDP socket does not report a missing
    // receiver here, so sending to a closed port passes too.
    EXPECT_EQ(sendto(descriptor, datagram.data(), datagram.size(), 0, address, sizeof to),
              static_cast<ssize_t>(datagram.size()));
    close(descriptor);
}

TEST(LoopbackPushTest, ATokenNamesItsPortAndIsOtherwiseRandom) {
    const auto first = LoopbackPush::tokenForPort(40123);
    const auto second = LoopbackPush::tokenForPort(40123);
    ASSERT_EQ(first.size(), LoopbackPush::kTokenBytes);
    // Same port, different tokens: the bytes that do not carry the port must vary between calls.
    EXPECT_NE(first, second);
    EXPECT_EQ(LoopbackPush::portOf(text::bytesToHex(first)), 40123);
    // The highest port sets all 16 bits, so a decoding that narrowed or sign-extended the value
    // would show.
    EXPECT_EQ(LoopbackPush::portOf(text::bytesToHex(LoopbackPush::tokenForPort(65535))), 65535);
}

TEST(LoopbackPushTest, TextsThatAreNoTokenNameNoPort) {
    const std::string good = text::bytesToHex(LoopbackPush::tokenForPort(5000));
    std::string upper = good;
    upper[10] = 'A';
    // In turn: nothing, one byte too few, one byte too many, an upper-case digit, characters
    // outside hex, and a well-formed token whose port is 0.
    for (const std::string& text : {std::string(), good.substr(2), good + "00", upper, std::string(64, 'g'),
                                    text::bytesToHex(LoopbackPush::tokenForPort(0))}) {
        EXPECT_FALSE(LoopbackPush::portOf(text)) << text;
    }
}

TEST(LoopbackPushTest, ADatagramYieldsItsPayloadOnlyToItsOwnToken) {
    const std::string token(64, 'a');
    const nlohmann::json payload = {{"command", "check_user"}};
    // The two functions are inverses as long as the token matches.
    EXPECT_EQ(LoopbackPush::payloadOf(LoopbackPush::datagram(token, payload), token), payload);
    // Makes raw datagrams for bodies that LoopbackPush::datagram() would not build, such as one
    // without a token.
    const auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    const struct {
        const char* name;
        std::vector<uint8_t> datagram;
    } refused[] = {
        {"another token", LoopbackPush::datagram(std::string(64, 'b'), payload)},
        {"a shorter token", LoopbackPush::datagram(std::string(63, 'a'), payload)},
        {"a payload that is no object", LoopbackPush::datagram(token, nlohmann::json::array({1}))},
        {"no token", bytes(R"({"payload":{}})")},
        {"a token that is no text", bytes(R"({"token":1,"payload":{}})")},
        {"no JSON", bytes("check_user")},
        {"nothing", {}},
    };
    // Refusal is an empty answer, not an exception, even for bytes that do not parse as JSON.
    for (const auto& entry : refused) EXPECT_FALSE(LoopbackPush::payloadOf(entry.datagram, token)) << entry.name;
    // The tokens on both sides are equal here and the push is still refused, so a receiver with an
    // empty token takes nothing.
    EXPECT_FALSE(LoopbackPush::payloadOf(LoopbackPush::datagram("", payload), "")) << "an empty token";
}

// Collects payloads without the test pumping a run loop, so the callback may run on another
// thread, and both methods take the mutex.
class DeliveredPushes {
public:
    // The callback refers to this object, which must therefore outlive the DeviceToken it is given
    // to. The tests declare it first, so it is destroyed last.
    LoopbackPushListener::Deliver deliver() {
        return [this](const nlohmann::json& payload) {
            std::lock_guard lock(mutex_);
            payloads_.push_back(payload);
        };
    }
    std::vector<nlohmann::json> payloads() {
        // Returns a copy, so that the caller can compare it after the lock is gone.
        std::lock_guard lock(mutex_);
        return payloads_;
    }

private:
    std::mutex mutex_;
    std::vector<nlohmann::json> payloads_;
};

TEST(LoopbackPushTest, TheListenerTakesThePushesSentToItsTokenOnly) {
    DeliveredPushes delivered;
    DeviceToken device(delivered.deliver());
    const std::string token = text::bytesToHex(device.get());
    // Asking again must not make a new token, since senders already address the first one.
    EXPECT_EQ(text::bytesToHex(device.get()), token);
    const auto port = LoopbackPush::portOf(token);
    ASSERT_TRUE(port);
    // The two datagrams to be refused go ahead of the good one. Once the good one has been
    // delivered, an exact comparison with a single payload shows that neither of them was.
    sendToLoopback(*port, LoopbackPush::datagram(std::string(64, 'c'), {{"command", "forged"}}));
    sendToLoopback(*port, {'{', '['});
    sendToLoopback(*port, LoopbackPush::datagram(token, {{"command", "check_user"}}));
    ASSERT_TRUE(eventually([&] { return !delivered.payloads().empty(); }));
    EXPECT_EQ(delivered.payloads(), std::vector<nlohmann::json>({{{"command", "check_user"}}}));
}

TEST(LoopbackPushTest, ASetTokenClosesTheListener) {
    DeliveredPushes delivered;
    DeviceToken device(delivered.deliver());
    const std::string token = text::bytesToHex(device.get());
    device.set({0x01, 0x02});
    // A token that was set is returned as given, even though these two bytes name no port.
    EXPECT_EQ(device.get(), std::vector<uint8_t>({0x01, 0x02}));
    // A datagram to the closed port goes nowhere; the one after it shows none came.
    sendToLoopback(*LoopbackPush::portOf(token), LoopbackPush::datagram(token, {{"command", "check_user"}}));
    // Uses the same recorder as the first device, so a push that still got through to the old
    // token would appear beside {"n": 2}.
    DeviceToken other(delivered.deliver());
    const std::string otherToken = text::bytesToHex(other.get());
    sendToLoopback(*LoopbackPush::portOf(otherToken), LoopbackPush::datagram(otherToken, {{"n", 2}}));
    ASSERT_TRUE(eventually([&] { return !delivered.payloads().empty(); }));
    EXPECT_EQ(delivered.payloads(), std::vector<nlohmann::json>({{{"n", 2}}}));
}

TEST(LoopbackPushTest, TheRegistrysTokenBringsAWakeUpPushToItsHandlerOnTheMainThread) {
    // Needs no mutex: both handlers run on the main run loop, which this thread pumps itself.
    std::vector<uint8_t> token;
    std::vector<nlohmann::json> payloads;
    PushRegistry::registerVoIP({[&](const std::vector<uint8_t>& given) { token = given; },
                                [&](const nlohmann::json& payload) { payloads.push_back(payload); }});
    // The token is handed over through the main run loop, so it is still empty until the loop is
    // pumped.
    RunLoop::main()->runUntilIdle();
    const std::string hex = text::bytesToHex(token);
    ASSERT_TRUE(LoopbackPush::portOf(hex));
    sendToLoopback(*LoopbackPush::portOf(hex), LoopbackPush::datagram(hex, {{"command", "check_user"}}));
    // Each look pumps the loop first, because a received push waits there for its handler; polling
    // alone would never see it.
    ASSERT_TRUE(eventually([&] {
        RunLoop::main()->runUntilIdle();
        return !payloads.empty();
    }));
    EXPECT_EQ(payloads.front(), nlohmann::json({{"command", "check_user"}}));
}

}  // namespace
}  // namespace tovik::kit::push
