#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include "foundation/Constants.h"
#include "kit/log/Log.h"

#include "wire/PacketStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

using testing::bytes;

std::string text(const std::optional<std::vector<uint8_t>>& data) {
    return data ? std::string(data->begin(), data->end()) : std::string("<nil>");
}

TEST(TextPacketHeader, PlainCommand) {
    const auto body = bytes(R"({"command":"wake"})");
    EXPECT_EQ(text(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt)),
              "QM\nct:json\ncl:18\n\n");
    const auto packet = TovikProtocol::getEncryptedPacket(0, body, std::nullopt, "", "", false, std::nullopt, "", -1,
                                                          "", "", "", nullptr, nullptr, false);
    EXPECT_EQ(text(packet), "QM\nct:json\ncl:18\n\n" R"({"command":"wake"})");
    EXPECT_EQ(TovikProtocol::getCommandHeader(std::nullopt, "u", "", "", false, "", std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getEncryptedPacket(0, std::nullopt, "u", "", "", false, std::nullopt, "", -1, "", "", "",
                                                nullptr, nullptr, true),
              std::nullopt);
}

TEST(TextPacketHeader, EveryLineInItsOrder) {
    const auto header = TovikProtocol::getCommandHeader(bytes("0123456789"), "alice", "c1", "r1", false,
                                                        "UDP 192.0.2.1:5000 20", "acme", "S0VZ", 10, 30, 5, "news", 1,
                                                        "j+", "guid-1", 4);
    EXPECT_EQ(text(header),
              "QM\ncmd:upload_image\nct:j+\nid:guid-1\nch:news\nki:1\njl:4\nun:alice\ncid:c1\nrid:r1\n"
              "rt:UDP 192.0.2.1:5000 20\nnw:acme\nkey:S0VZ\nocl:10\nicl:30\ncl:10\n\n");
}

TEST(TextPacketHeader, OptionalLines) {
    struct Case {
        const char* name;
        std::optional<std::vector<uint8_t>> header;
        std::string expected;
    };
    const auto body = bytes("xy");
    const std::vector<Case> cases = {
        {"thumbnail upload", TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, 4, "image/jpeg", "", 0),
         "QM\ncmd:upload_image_thumb\nct:image/jpeg\ncl:2\n\n"},
        {"no image type", TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, -1, "", "", 0),
         "QM\nct:json\ncl:2\n\n"},
        {"user name without ids, signing asked but no key",
         TovikProtocol::getCommandHeader(body, "bob", "", "", true, "", std::nullopt), "QM\nct:json\nun:bob\ncl:2\n\n"},
        {"nil user name drops the whole group",
         TovikProtocol::getCommandHeader(body, std::nullopt, "c1", "r1", true, "UDP 192.0.2.1:1 20", std::nullopt),
         "QM\nct:json\ncl:2\n\n"},
        {"empty user name is still written", TovikProtocol::getCommandHeader(body, "", "c1", "", false, "", ""),
         "QM\nct:json\nun:\ncid:c1\ncl:2\n\n"},
        {"zero and negative sizes give no lines",
         TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt, "", 0, -1, -1, "", 0,
                                         "", "", 0),
         "QM\nct:json\nkey:\ncl:2\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.header), c.expected) << c.name;
}

TEST(TextPacketHeader, ConfiguredNetwork) {
    Constants::setNetworkString("acme");
    const auto body = bytes("{}");
    EXPECT_EQ(text(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt)),
              "QM\nct:json\nnw:acme\ncl:2\n\n");
    EXPECT_EQ(text(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", "")),
              "QM\nct:json\ncl:2\n\n");
    EXPECT_EQ(text(TovikProtocol::getSnKeepAlive("alice")), "QM\nct:snka\nun:alice\ncl:0\nnw:acme\n\n");
}

TEST(TextPacketHeader, SupernodeKeepAliveWithoutNetwork) {
    EXPECT_EQ(text(TovikProtocol::getSnKeepAlive("alice")), "QM\nct:snka\nun:alice\ncl:0\n\n");
    ProtocolParser parser;
    const auto packet = *TovikProtocol::getSnKeepAlive("alice");
    parser.write(packet, 0, static_cast<int64_t>(packet.size()));
    EXPECT_TRUE(parser.isDone());
    EXPECT_EQ(parser.contentType(), ContentTypeSnka);
    EXPECT_EQ(parser.username(), "alice");
}

// No peer-supplied text (host, user name, network, ids) may add header lines.
TEST(TextPacketHeader, ValuesWithControlCharactersAreRefused) {
    kit::log::Capture capture;
    const auto body = bytes("{}");
    const std::string injected = "x\ncl:0\n\nQM";
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, injected, "", "", false, "", std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, "u", injected, "", false, "", std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, "u", "", injected, false, "", std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, "u", "", "", false, injected, std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, "u", "", "", false, "", injected), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, -1, "", injected, 0), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt, std::nullopt, -1,
                                              -1, -1, "", 0, injected, "", 0),
              std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt, std::nullopt, -1,
                                              -1, -1, "", 0, "", injected, 0),
              std::nullopt);
    EXPECT_EQ(TovikProtocol::getSnKeepAlive("alice\r"), std::nullopt);
    Constants::setNetworkString("acme\nun:mallory");
    EXPECT_EQ(TovikProtocol::getSnKeepAlive("alice"), std::nullopt);
    EXPECT_EQ(TovikProtocol::getCommandHeader(body, std::nullopt, "", "", false, "", std::nullopt), std::nullopt);
    EXPECT_TRUE(capture.contains("value holding a control character"));
}

TEST(TextPacketCompression, IclAndRoundTrip) {
    const std::string json = R"({"command":"status_update","pad":")" + std::string(264, 'a') + "\"}";
    ASSERT_EQ(json.size(), 300u);
    const auto packet = TovikProtocol::getEncryptedPacket(0, bytes(json), "alice", "c1", "r1", false, std::nullopt, "",
                                                          -1, "", "", "", nullptr, nullptr, true);
    ASSERT_TRUE(packet);
    EXPECT_NE(text(packet).find("\nicl:300\ncl:"), std::string::npos);
    EXPECT_EQ(text(packet).find("ocl:"), std::string::npos);

    ProtocolParser parser;
    parser.write(*packet, 0, static_cast<int64_t>(packet->size()));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.username(), "alice");
    EXPECT_EQ(parser.getBodyString(), json);
    EXPECT_EQ(parser.getJson()->at("command"), "status_update");
}

TEST(TextPacketCompression, EmptyBodyStaysEmpty) {
    const auto packet = TovikProtocol::getEncryptedPacket(0, std::vector<uint8_t>{}, std::nullopt, "", "", false,
                                                          std::nullopt, "", -1, "", "", "", nullptr, nullptr, true);
    EXPECT_EQ(text(packet), "QM\nct:json\ncl:0\n\n");
}

}  // namespace
}  // namespace tovik
