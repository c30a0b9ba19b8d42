/*
 * Drives the packet parser through its edge cases: header lines, the eight-byte audio header, body
 * extraction, and streams that hold several packets. The usual path is to write bytes, check
 * isDone, isFailed and getMissingLength, read the body, and then call nextPacket, which drops the
 * finished packet and starts on the bytes behind it. A compressed body is inflated when it is
 * first accessed, so lengths read before and after that access can differ. The edition flag and
 * the manual clock live outside the parser and are set ahead of the parsing they affect.
 */
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/ZlibStream.h"

#include "foundation/Version.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/BlockingStreamReader.h"

#include "wire/PacketStreams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace tovik {
namespace {

using testing::bytes;
using testing::concat;

// Offers the whole buffer in one call, however little getMissingLength asks for, so the parser has
// to keep what lies behind the first packet for nextPacket.
void writeAll(ProtocolParser& parser, const std::vector<uint8_t>& data) {
    parser.write(data, 0, static_cast<int64_t>(data.size()));
}

// Feeds the way the transport feeds its pipe: as many bytes as the parser asks for.
void feedAsAsked(ProtocolParser& parser, const std::vector<uint8_t>& data, size_t& position) {
    // getMissingLength is 0 for a finished and for a failed packet, and either ends the loop. The
    // caller must then call nextPacket before feeding on; position tells where the next packet
    // starts.
    while (position < data.size() && parser.getMissingLength() > 0) {
        // While the header is open the parser asks for one byte, so nothing of the next packet is
        // taken. Afterwards it asks for the whole rest of the body, which the end of the data may
        // cut short.
        const auto count = std::min<int64_t>(parser.getMissingLength(), static_cast<int64_t>(data.size() - position));
        parser.write(data, static_cast<int64_t>(position), count);
        position += static_cast<size_t>(count);
    }
}

// A text packet whose body is deflated, announced with "icl".
std::vector<uint8_t> compressedPacket(const std::string& body, const std::string& extraHeader = "") {
    // "cl" must carry the deflated size, since that many bytes follow the blank line, while "icl"
    // carries the size after inflation. Lines in extraHeader have to end with a newline, or they
    // would merge with "icl".
    const auto deflated = ZlibStream::deflate(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    return concat(bytes("QM\nct:json\n" + extraHeader + "icl:" + std::to_string(body.size()) +
                        "\ncl:" + std::to_string(deflated.size()) + "\n\n"),
                  deflated);
}

// One header and the state it must leave. contentType is compared only when failed is false, so
// its value in a refused case has no effect.
struct HeaderCase {
    const char* name;
    std::string packet;
    bool done;
    bool failed;
    ContentType contentType;
};

// A "cl" line with no value is refused, whereas one without digits counts as 0 and ends the packet
// at once. A repeated line replaces the earlier one, so "cl:9" followed by "cl:0" waits for no
// body. Type names are case-sensitive: "JSON" passes as a packet but yields no type.
TEST(ProtocolParserHeader, EdgeCases) {
    const std::vector<HeaderCase> cases = {
        {"no header lines", "QM\n\n", false, true, ContentTypeNone},
        {"empty cl", "QM\ncl:\n\n", false, true, ContentTypeNone},
        {"cl 0 completes at once", "QM\ncl:0\n\n", true, false, ContentTypeNone},
        {"cl without digits reads 0", "QM\ncl:abc\n\n", true, false, ContentTypeNone},
        {"negative cl", "QM\nct:json\ncl:-1\n\n", false, true, ContentTypeJson},
        {"no cl at all", "QM\nct:json\n\n", false, true, ContentTypeNone},
        {"capitalised JSON", "QM\nct:JSON\ncl:2\n\n{}", true, false, ContentTypeNone},
        {"any order, blanks before digits", "QM\ncl: 2\nct:snka\n\n{}", true, false, ContentTypeSnka},
        {"last cl wins", "QM\ncl:9\ncl:0\nct:confirm\n\n", true, false, ContentTypeConfirm},
        {"image", "QM\nct:image/jpeg\ncl:1\n\nx", true, false, ContentTypeJpeg},
        {"header still open", "QM\nct:json\ncl:2\n", false, false, ContentTypeNone},
    };
    for (const auto& c : cases) {
        ProtocolParser parser;
        writeAll(parser, bytes(c.packet));
        EXPECT_EQ(parser.isDone(), c.done) << c.name;
        EXPECT_EQ(parser.isFailed(), c.failed) << c.name;
        if (!c.failed) {
            EXPECT_EQ(parser.contentType(), c.contentType) << c.name;
        }
        // An open header asks for one more byte because its end cannot be known in advance. Only
        // the last case, which lacks the blank line, expects 1.
        EXPECT_EQ(parser.getMissingLength(), (c.done || c.failed) ? 0 : 1) << c.name;
    }
}

// The repeated "un" and "rt" lines check that the later value stands, even after an empty one. The
// line without a colon must be skipped without failing the packet.
TEST(ProtocolParserHeader, ReadsTheKnownKeys) {
    ProtocolParser parser;
    writeAll(parser, bytes("QM\ncmd:upload_image\nun:alice\nun:bob\nrt:\nrt:UDP 192.0.2.1:5000 20\nto:a,b\nka:1\n"
                           "res:ok\ncid:c7\nrid:r9\nmid:-5\npid:65535\ndur:60\nsign:c2ln\nnw:acme\nnoColonLine\n"
                           "ct:a\ncl:3\n\nabc"));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.username(), "bob");
    EXPECT_EQ(parser.replyTo(), "UDP 192.0.2.1:5000 20");
    EXPECT_EQ(parser.to(), "a,b");
    EXPECT_TRUE(parser.keepAlive());
    EXPECT_EQ(parser.result(), "ok");
    EXPECT_EQ(parser.connectionId(), "c7");
    EXPECT_EQ(parser.confirmationId(), "r9");
    EXPECT_EQ(parser.messageId(), -5);
    EXPECT_EQ(parser.packetId(), 65535);
    EXPECT_EQ(parser.duration(), 60);
    EXPECT_EQ(parser.signature(), "c2ln");
    EXPECT_EQ(parser.network(), "");  // consumer edition
    EXPECT_EQ(parser.contentType(), ContentTypeAudio);
    EXPECT_EQ(parser.getBodyString(), "abc");
}

TEST(ProtocolParserHeader, NetworkIsReadInTheEnterpriseEditionOnly) {
    // With this flag on, the same "nw" line that left the network empty in the test above is kept.
    Version::setMesh(true);
    ProtocolParser parser;
    writeAll(parser, bytes("QM\nct:snka\nun:u\ncl:0\nnw:acme\n\n"));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.network(), "acme");
}

TEST(ProtocolParserHeader, ContentLengthAboveTheLimitIsRefused) {
    kit::log::Capture capture;
    ProtocolParser refused;
    // One byte above the limit fails on the header alone, so an oversized body is never waited
    // for.
    writeAll(refused, bytes("QM\ncl:" + std::to_string(ProtocolParser::kMaxContentLength + 1) + "\n\n"));
    EXPECT_TRUE(refused.isFailed());
    EXPECT_EQ(refused.getMissingLength(), 0);
    EXPECT_TRUE(capture.contains("above the limit"));
    // A length beyond any integer saturates and is refused the same way.
    ProtocolParser huge;
    writeAll(huge, bytes("QM\ncl:99999999999999999999999\n\n"));
    EXPECT_TRUE(huge.isFailed());

    ProtocolParser accepted;
    writeAll(accepted, bytes("QM\ncl:" + std::to_string(ProtocolParser::kMaxContentLength) + "\n\n"));
    EXPECT_FALSE(accepted.isFailed());
    // At the limit itself the header passes, and as no body byte has been written yet, the whole
    // limit is still missing.
    EXPECT_EQ(accepted.getMissingLength(), ProtocolParser::kMaxContentLength);
    // After a refusal the parser is reset by nextPacket and takes new packets.
    EXPECT_FALSE(refused.nextPacket());
    writeAll(refused, bytes("QM\ncl:0\n\n"));
    EXPECT_TRUE(refused.isDone());
}

TEST(ProtocolParserHeader, HeaderThatNeverEndsIsRefused) {
    ProtocolParser parser;
    const auto line = bytes("QM\nto:" + std::string(100, 'x'));
    writeAll(parser, line);
    const std::vector<uint8_t> more(1000, 'y');
    // The first write gives 106 bytes, and up to 70 more of 1000 bring the header to at most 70106
    // without a newline. The parser therefore has to give up on size alone, somewhere at or below
    // that total.
    for (int i = 0; i < 70 && !parser.isFailed(); ++i) writeAll(parser, more);
    EXPECT_TRUE(parser.isFailed());
    EXPECT_EQ(parser.getMissingLength(), 0);
}

// The pipe is fed one byte at a time until the header is known.
TEST(ProtocolParserHeader, LongHeaderFedByteByByte) {
    // This header is 30021 bytes long, each asked for singly, and must still be accepted. Together
    // with the test above it brackets the limit on header size.
    const std::string routing(30000, 'r');
    const auto packet = bytes("QM\nto:" + routing + "\nct:json\ncl:2\n\n{}");
    ProtocolParser parser;
    size_t position = 0;
    feedAsAsked(parser, packet, position);
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(position, packet.size());
    EXPECT_EQ(parser.to(), routing);
    EXPECT_THAT(parser.getJson(), ::testing::Pointee(nlohmann::json::object()));
}

TEST(ProtocolParserHeader, BadSliceIsRefusedAndChangesNothing) {
    kit::log::Capture capture;
    ProtocolParser parser;
    const auto data = bytes("QM\ncl:0\n\n");
    // The slices are a negative offset, a negative count, a range ending at 14 in a buffer of 9
    // bytes, and one byte from an empty buffer.
    parser.write(data, -1, 2);
    parser.write(data, 0, -2);
    parser.write(data, 5, static_cast<int64_t>(data.size()));
    parser.write(std::vector<uint8_t>{}, 0, 1);
    // A count of 0 shows that a bad slice is dropped whole: even the four bytes of the third one
    // that do exist were not taken.
    EXPECT_EQ(parser.written(), 0);
    EXPECT_TRUE(capture.contains("[PP] write: An attempt to write invalid data"));
    writeAll(parser, data);
    EXPECT_TRUE(parser.isDone());
}

struct AudioCase {
    const char* name;
    std::vector<uint8_t> header;
    bool accepted;
};

TEST(ProtocolParserAudio, HeaderEdges) {
    // The arguments are message id, packet id and body length. 4095 is the greatest length
    // accepted, and a message id with its top bit set is refused.
    const std::vector<AudioCase> cases = {
        {"length 4095", TovikProtocol::getUdpAudioHeaderWithMessageId(9, 1, 4095), true},
        {"length 4096", TovikProtocol::getUdpAudioHeaderWithMessageId(9, 1, 4096), false},
        {"top-bit message id", TovikProtocol::getUdpAudioHeaderWithMessageId(0x80000001, 1, 10), false},
        {"packet id 65535", TovikProtocol::getUdpAudioHeaderWithMessageId(9, 65535, 10), true},
    };
    for (const auto& c : cases) {
        kit::log::Capture capture;
        ProtocolParser parser;
        writeAll(parser, c.header);
        EXPECT_EQ(parser.isFailed(), !c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_TRUE(capture.contains("[PP] Parse - Failed to parse audio packet header")) << c.name;
            continue;
        }
        EXPECT_EQ(parser.contentType(), ContentTypeAudio);
        EXPECT_EQ(parser.contentOffset(), 8);
        // Only the header was written, so the full body is missing: 4095 bytes in the first case,
        // 10 in the last.
        EXPECT_EQ(parser.getMissingLength(), parser.contentLength()) << c.name;
    }
}

TEST(ProtocolParserAudio, WaitsForTheWholeHeaderThenTheBody) {
    auto packet = TovikProtocol::getUdpAudioHeaderWithMessageId(1, 2, 3);
    packet.insert(packet.end(), {7, 8, 9});
    ProtocolParser parser;
    // Seven bytes leave the header one short, so the parser asks for 1. The eighth reveals the
    // body length of 3, and only the last write finishes the packet.
    parser.write(packet, 0, 7);
    EXPECT_EQ(parser.getMissingLength(), 1);
    parser.write(packet, 7, 1);
    EXPECT_EQ(parser.getMissingLength(), 3);
    parser.write(packet, 8, 3);
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.messageId(), 1);
    EXPECT_EQ(parser.packetId(), 2);
    EXPECT_EQ(parser.getBodyCopy(), (std::vector<uint8_t>{7, 8, 9}));
}

// A refused header names lengths, never the peer's bytes.
TEST(ProtocolParserAudio, RefusalDoesNotLogTheReceivedBytes) {
    kit::log::Capture capture;
    ProtocolParser parser;
    // Readable text is used so that a plain search of the captured lines would find any of it that
    // reached the log.
    writeAll(parser, bytes("secret-bytes-xyz"));
    ASSERT_TRUE(parser.isFailed());
    for (const auto& line : capture.texts()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(ProtocolParserStream, NextPacketKeepsTheFollowingBytes) {
    const auto first = concat(bytes("QM\nct:json\ncl:100\n\n"), std::vector<uint8_t>(100, ' '));
    const auto second = bytes("QM\nct:confirm\ncid:1\nrid:2\ncl:0\n\n");
    const auto all = concat(first, second);
    ProtocolParser parser;
    // The first packet has 19 header and 100 body bytes, so this write carries 119 + 20 = 139
    // bytes and ends inside the second packet's 32-byte header.
    parser.write(all, 0, static_cast<int64_t>(first.size() + 20));
    ASSERT_TRUE(parser.isDone());
    // False means that no complete packet is waiting, not that the buffer is empty: 20 bytes are
    // kept here, while the last call below returns false with none left.
    EXPECT_FALSE(parser.nextPacket());
    EXPECT_EQ(parser.written(), 20);
    EXPECT_EQ(parser.getMissingLength(), 1);
    parser.write(all, static_cast<int64_t>(first.size() + 20), static_cast<int64_t>(second.size() - 20));
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.contentType(), ContentTypeConfirm);
    EXPECT_EQ(parser.confirmationId(), "2");
    EXPECT_FALSE(parser.nextPacket());
    EXPECT_EQ(parser.written(), 0);
}

TEST(ProtocolParserStream, SeveralPacketsInOneBuffer) {
    // The packets follow each other without a separator. The audio packet announces a body of 0
    // bytes, so it is complete with its header.
    const auto packets = concat(concat(bytes("QM\nct:json\ncl:7\n\n{\"a\":1}"), compressedPacket(R"({"b":2})")),
                                TovikProtocol::getUdpAudioHeaderWithMessageId(5, 6, 0));
    ProtocolParser parser;
    writeAll(parser, packets);
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.getJson()->at("a"), 1);
    ASSERT_TRUE(parser.nextPacket());
    EXPECT_EQ(parser.getJson()->at("b"), 2);
    ASSERT_TRUE(parser.nextPacket());
    EXPECT_EQ(parser.messageId(), 5);
    EXPECT_FALSE(parser.nextPacket());
}

TEST(ProtocolParserStream, ChunkedFeedingGivesTheSameBodies) {
    const std::string body = R"({"command":"status_update","status":"online","pad":")" + std::string(700, 'p') + "\"}";
    const auto packets = concat(compressedPacket(body, "un:alice\n"), bytes("QM\nct:snka\ncl:0\n\n"));
    for (size_t chunk : {1u, 2u, 7u, 64u, 1000u}) {
        ProtocolParser parser;
        std::vector<std::string> bodies;
        testing::feedInChunks(parser, packets, chunk, [&](ProtocolParser& packet) {
            bodies.push_back(packet.getBodyString().value_or("<none>"));
        });
        EXPECT_EQ(bodies, (std::vector<std::string>{body, "<none>"})) << chunk;
    }
}

// What the pipe's packets give when cut into chunks of the size and taken with
// writeFrom as the transport takes them, or, with chunk 0, asked for a header byte
// at a time: each packet's kind, body and the bytes it held, then "failed" if the
// stream broke.
std::vector<std::string> packetsOf(const std::vector<uint8_t>& stream, size_t chunk) {
    ProtocolParser parser;
    std::vector<std::string> seen;
    size_t position = 0;
    while (position < stream.size() && !parser.isFailed()) {
        if (chunk == 0) {
            feedAsAsked(parser, stream, position);
        } else {
            // Cuts stay at multiples of chunk even when a packet ends between them. With chunk 7
            // and position 5, end is (5 / 7 + 1) * 7 = 7, so only 2 bytes are offered before the
            // next cut.
            const size_t end = std::min(stream.size(), (position / chunk + 1) * chunk);
            const size_t taken = parser.writeFrom(stream.data() + position, end - position);
            position += taken;
            // A call that takes nothing and finishes nothing would be repeated with the same bytes
            // forever, so the loop leaves.
            if (taken == 0 && !parser.isDone()) break;
        }
        if (!parser.isDone()) continue;
        seen.push_back(std::to_string(int(parser.contentType())) + ":" + std::to_string(parser.written()) + ":" +
                       parser.getBodyString().value_or("<none>"));
        // Both ways of feeding stop at the packet's end, so no further packet can be waiting and
        // the result is not needed; the call only readies the parser.
        parser.nextPacket();
    }
    if (parser.isFailed()) seen.push_back("failed");
    return seen;
}

// The transport took a packet's header from the pipe's bytes one byte a write, with
// a lock and a look at the header each, 45 times a reply. writeFrom takes the header
// to its end and the body at once, and exactly the packet's bytes: cut anywhere, the
// stream gives the packets that feeding a byte at a time gives.
TEST(ProtocolParserStream, WriteFromTakesEachPacketExactlyWhereverTheStreamIsCut) {
    const auto packets = concat(concat(concat(bytes("QM\nct:json\ncid:1\nrid:2\ncl:7\n\n{\"a\":1}"),
                                              bytes("QM\nct:confirm\ncid:1\nrid:2\ncl:0\n\n")),
                                       concat(TovikProtocol::getUdpAudioHeaderWithMessageId(5, 6, 3), {7, 8, 9})),
                                concat(compressedPacket(R"({"b":2})"), bytes("QM\nct:snka\ncl:0\n\n")));
    // Feeding a byte at a time serves as the reference. The count of 5 guards the reference
    // itself, since two equally short results would compare equal.
    const auto expected = packetsOf(packets, 0);
    ASSERT_EQ(expected.size(), 5u);
    for (size_t chunk = 1; chunk <= packets.size(); ++chunk) EXPECT_EQ(packetsOf(packets, chunk), expected) << chunk;
    // A broken stream fails the same way.
    const auto broken = concat(bytes("QM\nct:json\ncl:2\n\n{}"), bytes("QM\nno length\n\n{}"));
    const auto failed = packetsOf(broken, 0);
    ASSERT_EQ(failed.back(), "failed");
    // The first packet is 19 bytes long, so 19 cuts exactly at its end, 20 one byte behind it, and
    // 100 exceeds the stream's 35 bytes.
    for (size_t chunk : {1u, 5u, 19u, 20u, 100u}) EXPECT_EQ(packetsOf(broken, chunk), failed) << chunk;
}

TEST(ProtocolParserInflate, InflatedBodyMovesTheFollowingPacket) {
    const std::string body(3000, 'z');  // compresses far below its length
    // The second packet already lies behind the deflated body when that body grows to 3000 bytes.
    // nextPacket must then skip the new length, not the "cl" of the header.
    const auto packets = concat(compressedPacket(body), bytes("QM\nct:json\ncl:2\n\n[]"));
    ProtocolParser parser;
    writeAll(parser, packets);
    ASSERT_TRUE(parser.isDone());
    EXPECT_EQ(parser.getBodyString(), body);
    EXPECT_EQ(parser.contentLength(), 3000);
    // A size of 0 marks the body as plain, so a second read does not try to inflate it again.
    EXPECT_EQ(parser.inflatedDataSize(), 0);
    EXPECT_EQ(parser.getBodyString(), body);  // extracted once, read again
    ASSERT_TRUE(parser.nextPacket());
    EXPECT_THAT(parser.getJson(), ::testing::Pointee(nlohmann::json::array()));
}

struct InflateCase {
    const char* name;
    int64_t bodySize;
    int64_t announced;  // "icl"
    bool accepted;
    const char* log;
};

TEST(ProtocolParserInflate, AnnouncedLengthEdges) {
    // The announced size must match the real one in both directions, and 1048576 is the greatest
    // accepted. The packet is done in each case, because a refusal concerns only the body.
    const std::vector<InflateCase> cases = {
        {"exactly 1 MiB", 1048576, 1048576, true, nullptr},
        {"above 1 MiB", 1048577, 1048577, false, "[PP] ExtCon: Wrong inflated data size"},
        {"stream longer than announced", 100000, 10, false, "[PP] ExtCon: Failed to decompress data"},
        {"stream shorter than announced", 10, 100, false, "[PP] ExtCon: Failed to decompress data"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> plain(static_cast<size_t>(c.bodySize), 'q');
        const auto deflated = ZlibStream::deflate(plain.data(), plain.size());
        const auto packet = concat(bytes("QM\nct:json\nicl:" + std::to_string(c.announced) +
                                         "\ncl:" + std::to_string(deflated.size()) + "\n\n"),
                                   deflated);
        kit::log::Capture capture;
        ProtocolParser parser;
        writeAll(parser, packet);
        ASSERT_TRUE(parser.isDone()) << c.name;
        const auto body = parser.getBodyCopy();
        ASSERT_TRUE(body) << c.name;
        if (c.accepted) {
            EXPECT_EQ(*body, plain) << c.name;
        } else {
            EXPECT_EQ(*body, deflated) << c.name;  // left compressed
            // The announced size stays set, so the body still counts as compressed.
            EXPECT_EQ(parser.inflatedDataSize(), c.announced) << c.name;
            EXPECT_TRUE(capture.contains(c.log)) << c.name;
        }
    }
}

TEST(ProtocolParserInflate, BrokenStreamIsLeftAsReceived) {
    kit::log::Capture capture;
    ProtocolParser parser;
    // Four body bytes satisfy "cl", so the packet completes and only inflation fails. The caller
    // gets the received bytes as text, with the log as the sign of the failure.
    writeAll(parser, bytes("QM\nct:json\nicl:10\ncl:4\n\nabcd"));
    EXPECT_EQ(parser.getBodyString(), "abcd");
    EXPECT_TRUE(capture.contains("[PP] ExtCon: Failed to decompress data"));
}

TEST(ProtocolParserBody, EmptyBodyGivesNoText) {
    kit::log::Capture capture;
    ProtocolParser parser;
    writeAll(parser, bytes("QM\nct:json\ncl:0\n\n"));
    // An empty body is no packet error, yet it gives no value instead of an empty string, so
    // callers must check before using it.
    EXPECT_EQ(parser.getBodyString(), std::nullopt);
    EXPECT_EQ(parser.getJson(), nullptr);
    EXPECT_TRUE(capture.contains("[PP] getBodyString: Failed to convert body data to string"));
}

TEST(ProtocolParserBody, JsonOnlyForJsonPackets) {
    // getJson gives null for three reasons: another content type even though the body is valid
    // JSON, a body that does not parse, and a bare number.
    ProtocolParser notJson;
    writeAll(notJson, bytes("QM\nct:snka\ncl:2\n\n{}"));
    EXPECT_EQ(notJson.getJson(), nullptr);
    ProtocolParser broken;
    writeAll(broken, bytes("QM\nct:json\ncl:2\n\n{x"));
    EXPECT_EQ(broken.getJson(), nullptr);
    ProtocolParser scalar;
    writeAll(scalar, bytes("QM\nct:json\ncl:2\n\n42"));
    EXPECT_EQ(scalar.getJson(), nullptr);
}

TEST(ProtocolParserBody, CopyHoldsThePlainBody) {
    ProtocolParser parser;
    parser.setViaTcpPipe(true);
    writeAll(parser, compressedPacket(R"({"command":"wake"})", "un:alice\ncid:c1\n"));
    // No body access came before this, so copying has to inflate the body itself. The copy is done
    // although written is 0, as it was never fed any stream bytes.
    const auto copy = parser.copyProtocolParser();
    EXPECT_TRUE(copy->isDone());
    EXPECT_TRUE(copy->viaTcpPipe());
    EXPECT_EQ(copy->username(), "alice");
    EXPECT_EQ(copy->connectionId(), "c1");
    EXPECT_EQ(copy->written(), 0);
    EXPECT_EQ(copy->getJson()->at("command"), "wake");
    EXPECT_EQ(copy->getDataCopy(), parser.getDataCopy());
}

TEST(ProtocolParserBody, RawDataStringShowsWhatWasWritten) {
    ProtocolParser parser;
    EXPECT_EQ(parser.getRawDataString(), std::nullopt);
    writeAll(parser, bytes("QM\nct:json\n"));
    EXPECT_EQ(parser.getRawDataString(), "QM\nct:json\n");
}

// A socket stand-in that hands out prepared reads; an empty read moves the clock on.
class ScriptedReader : public BlockingStreamReader {
public:
    // Once the reads run out, each syncRead returns afterwards: -1 acts as an error, 0 as a read
    // that brought nothing.
    explicit ScriptedReader(std::deque<std::vector<uint8_t>> reads, int64_t afterwards)
        : reads_(std::move(reads)), afterwards_(afterwards) {}
    int64_t syncRead(uint8_t* buffer, size_t maxLength) override {
        ++calls;
        if (reads_.empty()) {
            // Time moves only here, so a deadline can pass without real waiting.
            if (afterwards_ == 0) kit::Clock::advance(20);
            return afterwards_;
        }
        auto next = std::move(reads_.front());
        reads_.pop_front();
        EXPECT_LE(next.size(), maxLength);
        std::copy(next.begin(), next.end(), buffer);
        return static_cast<int64_t>(next.size());
    }
    int calls = 0;

private:
    std::deque<std::vector<uint8_t>> reads_;
    int64_t afterwards_;
};

TEST(ProtocolParserStream, ReadFromStream) {
    kit::Clock::useManualTime(1000);
    // The line breaks in this raw string belong to the packet, so indenting its lines would change
    // the header.
    const auto packet = bytes(R"(QM
ct:json
cl:9

{"a":"b"})");
    {
        // The second read holds 21 bytes, although the parser asks for only 1 while its header is
        // open. readFromStream has to offer a larger buffer for two calls to suffice.
        ScriptedReader reader({{packet.begin(), packet.begin() + 5}, {packet.begin() + 5, packet.end()}}, -1);
        ProtocolParser parser;
        EXPECT_TRUE(ProtocolParser::readFromStream(reader, parser, 30));
        EXPECT_TRUE(parser.isDone());
        EXPECT_EQ(reader.calls, 2);
        EXPECT_TRUE(ProtocolParser::readFromStream(reader, parser, 30));  // needs nothing more
        EXPECT_EQ(reader.calls, 2);
    }
    {
        ScriptedReader reader({{packet.begin(), packet.begin() + 5}}, -1);
        ProtocolParser parser;
        // True means only that some bytes arrived, so a caller must still check isDone.
        EXPECT_TRUE(ProtocolParser::readFromStream(reader, parser, 30));  // error after some bytes
        EXPECT_FALSE(parser.isDone());
    }
    {
        ScriptedReader reader({}, -1);
        ProtocolParser parser;
        EXPECT_FALSE(ProtocolParser::readFromStream(reader, parser, 30));  // error before any byte
    }
    {
        ScriptedReader reader({{packet.begin(), packet.begin() + 5}}, 0);
        ProtocolParser parser;
        EXPECT_FALSE(ProtocolParser::readFromStream(reader, parser, 30));  // deadline passed
        // Call 1 brings 5 bytes at time 1000, and calls 2 and 3 move the clock to 1020 and 1040.
        // The deadline of 1030 has passed only after the third.
        EXPECT_EQ(reader.calls, 3);
    }
}

}  // namespace
}  // namespace tovik
