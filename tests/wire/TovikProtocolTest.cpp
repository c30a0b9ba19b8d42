#include "wire/AudioPacketHeader.h"
#include "wire/TovikProtocol.h"

#include "foundation/Version.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovik {
namespace {

std::string text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(TovikProtocolVocabulary, WordsKeepTheirBlanksAndPunctuation) {
    EXPECT_EQ(TovikProtocol::upToDate(), "up to date");
    EXPECT_EQ(TovikProtocol::errorChannelNoRecipient(), "no recipient");
    EXPECT_EQ(TovikProtocol::errorCodec(), "unsupported codec");
    EXPECT_EQ(TovikProtocol::platformRadioGw(), "radio gateway");
    EXPECT_EQ(TovikProtocol::contentTypeJsonPlus(), "j+");
    EXPECT_EQ(TovikProtocol::contentTypeJpeg(), "image/jpeg");
    EXPECT_EQ(TovikProtocol::contentTypeAudioSpeex(), "audio/speex");
    EXPECT_EQ(TovikProtocol::httpGet(), "GET");
    EXPECT_EQ(TovikProtocol::snPrefix(), "vozudove");
    EXPECT_EQ(TovikProtocol::lang(), "lang");
}

TEST(TovikProtocolVocabulary, OperationsSharingAWordReturnEqualTexts) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {TovikProtocol::channelBroadcast(), TovikProtocol::errorChannelReadonly()},
        {TovikProtocol::locationId(), TovikProtocol::conversationId()},
        {TovikProtocol::isFor(), TovikProtocol::for0()},
        {TovikProtocol::platformIos(), TovikProtocol::platformName()},
        {TovikProtocol::serverFeatures(), TovikProtocol::supernodeFeatureFlags()},
        {TovikProtocol::timestamp(), TovikProtocol::timeStamp()},
    };
    for (const auto& [a, b] : pairs) EXPECT_EQ(a, b);
    EXPECT_EQ(TovikProtocol::channelBroadcast(), "channel_readonly");
}

TEST(TovikProtocolWords, StatusWords) {
    const std::vector<std::pair<int64_t, std::string>> written = {
        {0, "offline"}, {1, "online"}, {2, "busy"}, {3, "away"},
        {4, "headphones"}, {5, "online"}, {6, "standby"}, {9, "online"}};
    for (const auto& [status, word] : written) EXPECT_EQ(TovikProtocol::getStatusString(status), word) << status;

    const std::vector<std::pair<std::string, int64_t>> read = {
        {"ONLINE", 1}, {"offline", 0}, {"connecting", 0}, {"Standby", 6},
        {"away", 3}, {"busy", 2}, {"headphones", 4}, {"", 0}};
    for (const auto& [word, status] : read) EXPECT_EQ(TovikProtocol::parseStatusString(word), status) << word;
}

TEST(TovikProtocolWords, NilStatusLogsAndReadsOffline) {
    kit::log::Capture capture;
    EXPECT_EQ(TovikProtocol::parseStatusString(std::nullopt), 0);
    EXPECT_TRUE(capture.contains("[QP]parseStatusString value is nil!"));
}

TEST(TovikProtocolWords, PlatformAndCodecWords) {
    const std::vector<std::pair<std::optional<std::string>, int64_t>> platforms = {
        {"desktop", 0x1}, {"Mobile", 0x2}, {"windows", 0x10000}, {"BlackBerry", 0x20000},
        {"android", 0x40000}, {"iOS", 0x80000}, {"Radio Gateway", 0x100000}, {"ipad", 0}, {std::nullopt, 0}};
    for (const auto& [word, bit] : platforms) EXPECT_EQ(TovikProtocol::parsePlatformString(word), bit);

    const std::vector<std::pair<std::optional<std::string>, int64_t>> codecs = {
        {"speex", 1}, {"AMR", 2}, {"OPUS", 4}, {"g711", 0}, {std::nullopt, 0}};
    for (const auto& [word, id] : codecs) EXPECT_EQ(TovikProtocol::parseAudioCodecString(word), id);
}

TEST(TovikProtocolWords, ReplyBodies) {
    EXPECT_EQ(TovikProtocol::getSuccessMessage(), R"({"status":"success"})");
    EXPECT_EQ(TovikProtocol::getErrorMessage("no recipient"), R"({"error":"no recipient"})");
    EXPECT_EQ(TovikProtocol::getErrorMessage(std::nullopt), R"({"error":""})");
    EXPECT_EQ(nlohmann::json::parse(TovikProtocol::getErrorMessage(std::nullopt))["error"], "");
}

TEST(TovikProtocolWords, ImageServersFromJson) {
    using Servers = std::optional<std::vector<std::string>>;
    EXPECT_EQ(TovikProtocol::imageServersFromJson({{"server", "a:1"}, {"alt_server", "b:2"}}),
              Servers({"a:1", "b:2"}));
    EXPECT_EQ(TovikProtocol::imageServersFromJson({{"alt_server", "b:2"}}), Servers({"b:2"}));
    EXPECT_EQ(TovikProtocol::imageServersFromJson({{"server", ""}}), std::nullopt);
    EXPECT_EQ(TovikProtocol::imageServersFromJson({{"server", 7}}), std::nullopt);
    EXPECT_EQ(TovikProtocol::imageServersFromJson(nlohmann::json::array()), std::nullopt);
}

TEST(TovikProtocolWords, ProtocolConstants) {
    EXPECT_EQ(TovikProtocol::maxCommandSize(), 65536);
    EXPECT_EQ(TovikProtocol::currentProtocolVersion(), 2);
    Version::setMesh(true);
    EXPECT_EQ(TovikProtocol::currentProtocolVersion(), 1);
}

TEST(TovikProtocolFixedPackets, UdpAudioHeaderGoldenBytes) {
    EXPECT_EQ(TovikProtocol::getUdpAudioHeaderWithMessageId(1, 2, 300),
              (std::vector<uint8_t>{0x2C, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00}));
    // Values are cut to their fields' widths.
    EXPECT_EQ(TovikProtocol::getUdpAudioHeaderWithMessageId(0x1'0000'0001, 65536, 65536),
              (std::vector<uint8_t>{0, 0, 0x01, 0, 0, 0, 0, 0}));
}

TEST(TovikProtocolFixedPackets, AudioHeaderDecodesWhatItEncodes) {
    struct Case {
        int64_t messageId, packetId, length;
        bool acceptable;
    };
    const std::vector<Case> cases = {
        {1, 2, 300, true}, {7, 65535, 4095, true}, {7, 1, 4096, false}, {0x80000000, 1, 10, false}, {0, 0, 0, true}};
    for (const auto& c : cases) {
        const auto bytes = AudioPacketHeader::make(c.messageId, c.packetId, c.length).encode();
        const auto header = AudioPacketHeader::decode(bytes.data());
        EXPECT_EQ(header.contentLength, c.length & 0xFFFF);
        EXPECT_EQ(header.packetId, c.packetId);
        EXPECT_EQ(header.isAcceptable(), c.acceptable) << c.messageId << " " << c.length;
    }
}

TEST(TovikProtocolFixedPackets, PipeAudioHeader) {
    const auto header = TovikProtocol::getTcpAudioHeaderWithAddressString("TCP 192.0.2.1:5000 20", 7, 3, 60, 120);
    ASSERT_TRUE(header);
    EXPECT_EQ(text(*header), "QM\nto:TCP 192.0.2.1:5000 20\nct:a\nmid:7\npid:3\ndur:60\ncl:120\n\n");
    EXPECT_EQ(TovikProtocol::getTcpAudioHeaderWithAddressString(std::nullopt, 7, 3, 60, 120), std::nullopt);
}

TEST(TovikProtocolFixedPackets, KeepAliveAndConfirmation) {
    EXPECT_EQ(text(TovikProtocol::getRlKeepAlive(std::nullopt)), "RL");
    EXPECT_EQ(text(TovikProtocol::getRlKeepAlive("cookie42")), "RLcookie42");

    const auto confirm = TovikProtocol::getConfirm("c1", "r2");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(text(*confirm), "QM\nct:confirm\ncid:c1\nrid:r2\ncl:0\n\n");
    EXPECT_EQ(TovikProtocol::getConfirm("c1", std::nullopt), std::nullopt);
    EXPECT_EQ(TovikProtocol::getConfirm(std::nullopt, "r2"), std::nullopt);
}

// A peer-supplied id or address must not be able to add header lines.
TEST(TovikProtocolFixedPackets, ValuesWithControlCharactersAreRefused) {
    kit::log::Capture capture;
    EXPECT_EQ(TovikProtocol::getConfirm("c1\ncl:999", "r2"), std::nullopt);
    EXPECT_EQ(TovikProtocol::getConfirm("c1", "r2\r"), std::nullopt);
    EXPECT_EQ(TovikProtocol::getTcpAudioHeaderWithAddressString("host\nun:x", 1, 1, 1, 1), std::nullopt);
    EXPECT_TRUE(capture.contains("refused"));
    EXPECT_TRUE(TovikProtocol::isSafeHeaderValue("Zoë 192.0.2.1:80"));
    EXPECT_FALSE(TovikProtocol::isSafeHeaderValue(std::string("a\0b", 3)));
    EXPECT_FALSE(TovikProtocol::isSafeHeaderValue("a\x7f"));
}

}  // namespace
}  // namespace tovik
