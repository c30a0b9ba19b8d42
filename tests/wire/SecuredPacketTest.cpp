// Text packets with enciphered, compressed and signed bodies, built and read back.
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/ZlibStream.h"

#include "wire/ContactSignerLookup.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/Version.h"
#include "wire/ClientKeyPairSource.h"
#include "kit/log/Log.h"
#include "wire/CurrentSupernode.h"

#include "wire/PacketStreams.h"

#include "FixedKeyPair.h"
#include "support/FixedSupernode.h"
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tovik {
namespace {

using testing::bytes;

std::string text(const std::vector<uint8_t>& data) {
    return std::string(data.begin(), data.end());
}

using testing::FixedKeyPair;

// Each test gets a fresh RSA pair, installed as the client's own. Bodies are enciphered for its
// public half, so the parser can read them only while the pair is installed. The same pair signs,
// which is why the tests verify with its public key.
class SecuredPacket : public ::testing::Test {
protected:
    void SetUp() override {
        pair_ = std::make_shared<RsaKeyPairImpl>(1024);
        ASSERT_TRUE(pair_->isValid());
        ClientKeyPairSource::install(std::make_shared<FixedKeyPair>(pair_));
    }
    // The installed source is not part of the fixture and would outlive it, so it is taken out for
    // the next test.
    void TearDown() override { ClientKeyPairSource::install(nullptr); }

    // A packet from "alice" to the holder of our own key pair.
    std::vector<uint8_t> build(const std::string& body, bool compress, bool sign = true,
                               const std::shared_ptr<AesKey>& blockKey = nullptr) {
        auto packet = TovikProtocol::getEncryptedPacket(0, bytes(body), "alice", "c1", "r1", sign, std::nullopt, "", -1,
                                                        "", "", "", pair_->getKeyPublic(), blockKey, compress);
        EXPECT_TRUE(packet);
        // A failed build is recorded above and gives an empty packet, so the test goes on and
        // fails without dereferencing a missing value.
        return packet.value_or(std::vector<uint8_t>{});
    }

    static std::unique_ptr<ProtocolParser> parse(const std::vector<uint8_t>& packet) {
        auto parser = std::make_unique<ProtocolParser>();
        parser->write(packet, 0, static_cast<int64_t>(packet.size()));
        // Done means only that all the bytes announced by "cl" have arrived. Deciphering waits
        // until the body is accessed, so broken bodies pass here too.
        EXPECT_TRUE(parser->isDone());
        return parser;
    }

    // A packet whose header is written by hand around an enciphered body.
    std::vector<uint8_t> handMade(const std::string& extraHeader, const std::vector<uint8_t>& body) {
        // "cl" is taken from the real body, so the packet always completes and only the lines in
        // extraHeader can be wrong. Each of those must end with a newline.
        const auto header = "QM\nct:json\nun:alice\n" + extraHeader + "cl:" + std::to_string(body.size()) + "\n\n";
        auto packet = bytes(header);
        packet.insert(packet.end(), body.begin(), body.end());
        return packet;
    }

    // Gives the value of a "key" line: the block key enciphered for our public key, then written
    // as Base64 so that it fits in a text header.
    std::string wrappedKey(const std::vector<uint8_t>& keyBytes) {
        return CryptoImpl::instance()->encodeBase64(*pair_->getKeyPublic()->encrypt(keyBytes));
    }

    std::shared_ptr<RsaKeyPairImpl> pair_;
};

TEST_F(SecuredPacket, EncipheredLengths) {
    struct Case {
        size_t plain;
        std::string ocl, cl;
    };
    // Enciphering fills whole blocks of 16: 37 bytes need three, hence 48, while 32 fill two
    // exactly and gain none. "ocl" keeps the plain length so that the 11 filler bytes can be cut
    // off. The newline before "cl" keeps the search from matching the end of "ocl".
    for (const auto& c : {Case{37, "\nocl:37\n", "\ncl:48\n"}, Case{32, "\nocl:32\n", "\ncl:32\n"}}) {
        const auto packet = text(build(std::string(c.plain, 'b'), false, false));
        EXPECT_NE(packet.find(c.ocl), std::string::npos) << packet;
        EXPECT_NE(packet.find(c.cl), std::string::npos) << packet;
        EXPECT_NE(packet.find("\nkey:"), std::string::npos);
        EXPECT_EQ(packet.find("\nicl:"), std::string::npos);
    }
}

TEST_F(SecuredPacket, CompressedEncipheredAndSignedRoundTrip) {
    // The sender compresses, enciphers and then signs, so the reader verifies first, deciphers
    // next and inflates last. The 2000 equal letters make sure that compression pays.
    const std::string json = R"({"command":"message","text":")" + std::string(2000, 'm') + "\"}";
    const auto packet = build(json, true);
    const auto parser = parse(packet);
    EXPECT_EQ(parser->inflatedDataSize(), static_cast<int64_t>(json.size()));
    EXPECT_GT(parser->decryptedDataSize(), 0);
    EXPECT_LT(parser->decryptedDataSize(), parser->contentLength());  // ocl: the compressed length
    EXPECT_EQ(parser->contentLength() % 16, 0);

    // The signature covers the body as sent, enciphered.
    const auto sent = std::vector<uint8_t>(packet.end() - parser->contentLength(), packet.end());
    EXPECT_TRUE(pair_->getKeyPublic()->verify(sent, 0, static_cast<int64_t>(sent.size()), parser->signature()));

    EXPECT_TRUE(parser->verifySignature(pair_->getKeyPublic()));
    EXPECT_EQ(parser->getBodyString(), json);
    EXPECT_TRUE(parser->verifySignature(pair_->getKeyPublic()));  // same answer after extraction
    // Each finished step clears its marker: the key and "ocl" size after deciphering, the "icl"
    // size after inflation. Without this the next read would repeat a step on plain bytes.
    EXPECT_EQ(parser->cryptKey(), "");
    EXPECT_EQ(parser->decryptedDataSize(), 0);
    EXPECT_EQ(parser->inflatedDataSize(), 0);
    EXPECT_EQ(parser->getBodyString(), json);  // read again, not deciphered again
    EXPECT_EQ(parser->getJson()->at("command"), "message");
}

TEST_F(SecuredPacket, RoundTripInChunksWithFollowingPackets) {
    const std::string first = R"({"n":1})";
    const std::string second = R"({"n":2,"pad":")" + std::string(900, 'p') + "\"}";
    auto stream = build(first, false);
    const auto more = build(second, true);
    stream.insert(stream.end(), more.begin(), more.end());
    for (size_t chunk : {1u, 3u, 16u, 100u, 5000u}) {
        ProtocolParser parser;
        std::vector<std::string> bodies;
        testing::feedInChunks(parser, stream, chunk, [&](ProtocolParser& packet) {
            // The signature is checked before the body is read, while the packet still holds the
            // enciphered bytes that were signed.
            EXPECT_TRUE(packet.verifySignature(pair_->getKeyPublic()));
            bodies.push_back(packet.getBodyString().value_or("<nil>"));
        });
        EXPECT_EQ(bodies, (std::vector<std::string>{first, second})) << chunk;
    }
}

TEST_F(SecuredPacket, GivenBlockKeyIsUsed) {
    const auto blockKey = std::make_shared<AesKeyImpl>(std::vector<uint8_t>(32, 7));
    const auto packet = build("0123456789abcdef", false, false, blockKey);
    // Sixteen characters fill exactly one block, so the last 16 bytes of this unsigned packet are
    // the whole body.
    const auto body = std::vector<uint8_t>(packet.end() - 16, packet.end());
    EXPECT_EQ(body, *blockKey->encrypt(bytes("0123456789abcdef")));
    EXPECT_EQ(parse(packet)->getBodyString(), "0123456789abcdef");
}

TEST_F(SecuredPacket, CopyReadsWithoutTheKey) {
    const auto parser = parse(build(R"({"command":"wake"})", true));
    // Copying deciphers and inflates the body, so it must happen while the key pair is installed.
    // The copy then needs no key, and it can still answer for the signature.
    const auto copy = parser->copyProtocolParser();
    ClientKeyPairSource::install(nullptr);
    EXPECT_EQ(copy->getJson()->at("command"), "wake");
    EXPECT_TRUE(copy->verifySignature(pair_->getKeyPublic()));
}

TEST_F(SecuredPacket, TamperedBodyFailsVerification) {
    auto packet = build(R"({"command":"wake"})", false);
    // Flipping one bit of the last body byte leaves the header intact, so the packet parses and
    // only verification can notice the change.
    packet.back() ^= 0x01;
    const auto parser = parse(packet);
    EXPECT_FALSE(parser->verifySignature(pair_->getKeyPublic()));
    EXPECT_FALSE(parser->verifySignature(nullptr));
    const auto other = std::make_shared<RsaKeyPairImpl>(1024);
    EXPECT_FALSE(parse(build("{}", false))->verifySignature(other->getKeyPublic()));
}

TEST_F(SecuredPacket, WithoutAKeyPairTheBodyStaysEnciphered) {
    const auto packet = build(R"({"command":"wake"})", false, false);
    // Only the installed source goes; the packet was already enciphered for the pair, so the
    // parser holds a "key" line it cannot open.
    ClientKeyPairSource::install(nullptr);
    kit::log::Capture capture;
    const auto parser = parse(packet);
    EXPECT_EQ(parser->getJson(), nullptr);
    EXPECT_TRUE(capture.contains("[PP] ExtCon: Failed to decrypt data"));
    EXPECT_NE(parser->cryptKey(), "");  // a later access tries again
    // The 18 characters of JSON were enciphered into two blocks, and 32 shows that the body was
    // left as received.
    EXPECT_EQ(parser->dataSize(), 32);
}

// Describes one header and body that contradict each other. A keyLength of 0 means that no wrapped
// key is sent, only a short placeholder text, and an ocl of 0 leaves that line out.
struct BrokenCase {
    const char* name;
    size_t keyLength;   // bytes wrapped in the "key" line
    size_t bodyLength;  // "cl"
    int64_t ocl;
    const char* log;
};

TEST_F(SecuredPacket, BrokenEncipheredBodiesAreRefused) {
    // Each case breaks one thing. AES takes keys of 16, 24 or 32 bytes, so 20 fails; 37 is no
    // multiple of 16; and a plain length of 33 cannot come out of 32 bytes.
    const std::vector<BrokenCase> cases = {
        {"key of 20 bytes", 20, 32, 20, "[PP] ExtCon: Failed to decrypt data"},
        {"key of 0 bytes", 0, 32, 20, "[PP] ExtCon: Failed to decrypt data"},
        {"body not whole blocks", 32, 37, 30, "[PP] ExtCon: Failed to decrypt data"},
        {"ocl above cl", 32, 32, 33, "[PP] ExtCon: Wrong decrypted data size"},
        {"ocl missing", 32, 32, 0, "[PP] ExtCon: Unknown decrypted data size"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> body(c.bodyLength, 0xAB);
        const auto keyText = c.keyLength ? wrappedKey(std::vector<uint8_t>(c.keyLength, 1)) : std::string("AAAA");
        const auto extra = "key:" + keyText + "\n" + (c.ocl > 0 ? "ocl:" + std::to_string(c.ocl) + "\n" : "");
        kit::log::Capture capture;
        const auto parser = parse(handMade(extra, body));
        // A refused body is handed back unchanged, so a caller cannot tell from the return value
        // alone that deciphering failed.
        EXPECT_EQ(parser->getBodyCopy(), body) << c.name;
        EXPECT_TRUE(capture.contains(c.log)) << c.name;
    }
}

// Inflation stops after deciphering: a later access must not decipher the plain bytes.
TEST_F(SecuredPacket, StoppedInflationDoesNotDecipherTwice) {
    // These 24 bytes travel as two blocks and are cut back to 24 by "ocl". As 24 is no multiple of
    // 16, a second deciphering would fail and log it, which the check for the missing log line
    // relies on.
    const auto plain = bytes("not a zlib stream at all");
    const auto key = std::make_shared<AesKeyImpl>(std::vector<uint8_t>(32, 3));
    const auto body = *key->encrypt(plain);
    const auto extra = "key:" + wrappedKey(key->getKeyData()) + "\nocl:" + std::to_string(plain.size()) + "\nicl:50\n";
    kit::log::Capture capture;
    const auto parser = parse(handMade(extra, body));
    EXPECT_EQ(parser->getBodyCopy(), plain);
    EXPECT_EQ(parser->getBodyCopy(), plain);
    EXPECT_EQ(parser->dataSize(), static_cast<int64_t>(plain.size()));
    EXPECT_FALSE(capture.contains("[PP] ExtCon: Failed to decrypt data"));
    EXPECT_TRUE(capture.contains("[PP] ExtCon: Failed to decompress data"));
}

TEST_F(SecuredPacket, SupernodeSignature) {
    const auto signedByAlice = parse(build("{}", false));
    kit::log::Capture capture;
    EXPECT_FALSE(signedByAlice->isSupernodeSignatureValid());  // no supernode stage
    // The name differs from the sender's "alice" only in case, and the signature must still count.
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>("ALICE", pair_->getKeyPublic()));
    EXPECT_TRUE(signedByAlice->isSupernodeSignatureValid());
    // The key is the same as before, so the refusal can come only from the name.
    CurrentSupernode::install(std::make_shared<test::FixedSupernode>("bob", pair_->getKeyPublic()));
    EXPECT_FALSE(signedByAlice->isSupernodeSignatureValid());
    EXPECT_TRUE(capture.contains("[Parser] isSupernodeSignatureValid - Invalid signature from SN: alice"));
    EXPECT_FALSE(parse(build("{}", false, false))->isSupernodeSignatureValid());
    EXPECT_TRUE(capture.contains("[Parser] isSupernodeSignatureValid - Missing username or signature from alice"));
    // TearDown resets only the key pair source, so the test removes its supernode itself.
    CurrentSupernode::install(nullptr);
}

// Contacts by (name, type), plus trending channels by name.
class FixedContacts : public ContactSignerLookup {
public:
    // The cases use type 0 for a user, 1 for a channel and 3 for a group channel.
    std::map<std::pair<std::string, int>, Signer> contacts;
    std::map<std::string, Signer> trending;
    std::optional<Signer> getContact(const std::string& name, int contactType) const override {
        const auto found = contacts.find({name, contactType});
        // No value means an unknown contact, which differs from a known one whose key is null; the
        // log texts expected below tell the two apart.
        return found == contacts.end() ? std::nullopt : std::optional<Signer>(found->second);
    }
    std::optional<Signer> getTrendingChannel(const std::string& name) const override {
        const auto found = trending.find(name);
        return found == trending.end() ? std::nullopt : std::optional<Signer>(found->second);
    }
};

TEST_F(SecuredPacket, ContactSignature) {
    // One packet serves all the cases, since only the lookup and the edition decide the answer.
    const auto packet = parse(build("{}", false));
    const auto key = pair_->getKeyPublic();
    const auto other = std::make_shared<RsaKeyPairImpl>(1024)->getKeyPublic();
    struct Case {
        const char* name;
        bool mesh;
        bool isChannel;
        std::map<std::pair<std::string, int>, ContactSignerLookup::Signer> contacts;
        std::map<std::string, ContactSignerLookup::Signer> trending;
        bool valid;
        const char* log;
    };
    // The edition selects where a channel's key may come from: type 1 or a trending channel in the
    // consumer edition, type 3 in the enterprise edition. An entry of the wrong kind counts as a
    // missing contact even when its key would fit.
    const std::vector<Case> cases = {
        {"user with key", false, false, {{{"alice", 0}, {"alice", key}}}, {}, true, nullptr},
        {"user with another key", false, false, {{{"alice", 0}, {"alice", other}}}, {}, false, "Invalid signature from user alice"},
        {"user without key", false, false, {{{"alice", 0}, {"alice", nullptr}}}, {}, false, "Missing contact [alice] or contact.key from user : alice"},
        {"unknown user", false, false, {}, {}, false, "Missing contact [(null)]"},
        {"channel", false, true, {{{"alice", 1}, {"alice", key}}}, {}, true, nullptr},
        {"trending channel", false, true, {}, {{"alice", {"alice", key}}}, true, nullptr},
        {"no group channel in the consumer edition", false, true, {{{"alice", 3}, {"alice", key}}}, {}, false, "from channel  : alice"},
        {"group channel in the enterprise edition", true, true, {{{"alice", 3}, {"alice", key}}}, {}, true, nullptr},
        {"no trending channel in the enterprise edition", true, true, {}, {{"alice", {"alice", key}}}, false, "Missing contact"},
    };
    for (const auto& c : cases) {
        // The edition flag carries over from one case to the next, so it is set each time before
        // the check.
        Version::setMesh(c.mesh);
        auto contacts = std::make_shared<FixedContacts>();
        contacts->contacts = c.contacts;
        contacts->trending = c.trending;
        ContactSignerLookup::install(contacts);
        kit::log::Capture capture;
        EXPECT_EQ(packet->isContactSignatureValid(c.isChannel), c.valid) << c.name;
        // Accepted cases have no expected log text, and a null pointer must not reach contains.
        if (c.log) {
            EXPECT_TRUE(capture.contains(c.log)) << c.name;
        }
    }
    ContactSignerLookup::install(nullptr);
    Version::setMesh(false);
}

}  // namespace
}  // namespace tovik
