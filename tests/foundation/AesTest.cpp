/*
 * Checks AES at two levels: the key object, which works on whole 16-byte blocks, and the encipher
 * and decipher pair, which wrap those blocks in the voice data form. That form is the plain length
 * in two bytes, low byte first, followed by the encrypted blocks. Known answers pin the cipher
 * itself, then round trips with a new key check sizes, offsets and refusals. Refused input gives
 * an empty optional, which the tests read as false.
 */
#include "foundation/AesKeyImpl.h"
#include "foundation/DecipherImpl.h"
#include "foundation/EncipherImpl.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits at a time, so "1000" gives the bytes 0x10 and 0x00. An odd last digit is left
// out.
Bytes hex(const std::string& text) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The values wrap after 255: a count of 3 from 254 gives 254, 255, 0.
Bytes counting(size_t count, uint8_t start = 0) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(start + i);
    return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The cipher text is the bare block in hex, without the length prefix of the voice form.
struct Fips197Case {
    size_t keyLength;
    const char* cipher;
};

class Fips197Test : public ::testing::TestWithParam<Fips197Case> {};

// FIPS-197 appendix C: plain text 00112233445566778899aabbccddeeff, key 000102...
TEST_P(Fips197Test, ThroughTheVoiceDataForm) {
    auto key = std::make_shared<AesKeyImpl>(counting(GetParam().keyLength));
    Bytes plain = hex("00112233445566778899aabbccddeeff");
    // The prefix is the plain length 16 as 0x10 0x00. One full block follows and no padding block,
    // so the form has 18 bytes.
    Bytes expected = hex(std::string("1000") + GetParam().cipher);

    EncipherImpl encipher;
    encipher.setKey(key);
    EXPECT_EQ(encipher.encode(plain, 0, 16), expected);
    DecipherImpl decipher;
    decipher.setKey(key);
    EXPECT_EQ(decipher.decode(expected, 0, int64_t(expected.size())), plain);

    // The key used directly gives the same block without the prefix.
    EXPECT_EQ(key->encrypt(plain), hex(GetParam().cipher));
    EXPECT_EQ(key->decrypt(hex(GetParam().cipher), 0, 16), plain);
}

INSTANTIATE_TEST_SUITE_P(Aes, Fips197Test,
                         ::testing::Values(Fips197Case{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
                                           Fips197Case{24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
                                           Fips197Case{32, "8ea2b7ca516745bfeafc49904b496089"}),
                         [](const auto& info) { return "Aes" + std::to_string(info.param.keyLength * 8); });

// The key is made when the fixture is constructed, before SetUp hands it to both sides, so each
// test gets a key of its own.
class VoiceCipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        encipher.setKey(key);
        decipher.setKey(key);
    }
    std::shared_ptr<AesKeyImpl> key = AesKeyImpl::newKey();
    EncipherImpl encipher;
    DecipherImpl decipher;
};

TEST_F(VoiceCipherTest, SizesAndLengthPrefix) {
    struct Case {
        size_t plain;
        // The plain size rounded up to a multiple of 16, plus 2 for the length: 17 bytes fill two
        // blocks, 32 + 2 = 34.
        size_t enciphered;
    };
    for (Case c : {Case{1, 18}, Case{15, 18}, Case{16, 18}, Case{17, 34}, Case{65535, 65538}}) {
        Bytes plain = counting(c.plain, 7);
        auto enciphered = encipher.encode(plain, 0, int64_t(plain.size()));
        ASSERT_TRUE(enciphered) << c.plain;
        EXPECT_EQ(enciphered->size(), c.enciphered);
        // For 17 the two bytes are 0x11 and 0x00; for 65535, the largest length they can hold,
        // both are 0xFF.
        EXPECT_EQ((*enciphered)[0], uint8_t(c.plain & 0xFF));
        EXPECT_EQ((*enciphered)[1], uint8_t(c.plain >> 8));
        EXPECT_EQ(decipher.decode(*enciphered, 0, int64_t(enciphered->size())), plain) << c.plain;
    }
}

TEST_F(VoiceCipherTest, RangesAtAnOffsetIgnoreTheBytesAround) {
    Bytes plain = counting(20, 1);
    Bytes framed = concat({Bytes{0xAA, 0xBB, 0xCC}, plain, Bytes{0xDD}});
    auto fromFrame = encipher.encode(framed, 3, 20);
    ASSERT_TRUE(fromFrame);
    EXPECT_EQ(decipher.decode(*fromFrame, 0, int64_t(fromFrame->size())), plain);

    // The same check for deciphering: the form starts at offset 2 and a stray byte follows it.
    Bytes packet = concat({Bytes{0x01, 0x02}, *fromFrame, Bytes{0xEE}});
    EXPECT_EQ(decipher.decode(packet, 2, int64_t(fromFrame->size())), plain);
    EXPECT_EQ(key->encrypt(framed, 3, 20), key->encrypt(plain));
}

TEST_F(VoiceCipherTest, RefusesBadArguments) {
    Bytes plain = counting(40);
    EXPECT_FALSE(encipher.encode(plain, -1, 4));
    EXPECT_FALSE(encipher.encode(plain, 0, 0));
    // 30 + 11 = 41 passes the end of the 40 bytes by one.
    EXPECT_FALSE(encipher.encode(plain, 30, 11));
    // One more than the two-byte length can express.
    EXPECT_FALSE(encipher.encode(counting(65536), 0, 65536));

    Bytes enciphered = *encipher.encode(plain, 0, 17);  // 34 bytes
    EXPECT_FALSE(decipher.decode(enciphered, 0, 33));   // the range misses the last byte of the form
    EXPECT_FALSE(decipher.decode(enciphered, 0, 35));   // beyond the bytes
    EXPECT_FALSE(decipher.decode(enciphered, 33, 1));   // no room for the length
    Bytes zeroLength = enciphered;
    // A length of zero is refused, in line with the encoder, which makes no form for an empty
    // range.
    zeroLength[0] = zeroLength[1] = 0;
    EXPECT_FALSE(decipher.decode(zeroLength, 0, 34));
    Bytes tooLong = enciphered;
    tooLong[0] = 33;  // L greater than the range less two bytes
    EXPECT_FALSE(decipher.decode(tooLong, 0, 34));
    EXPECT_EQ(decipher.decode(enciphered, 0, 34), counting(17));  // still usable after failures
}

// AES takes keys of 16, 24 or 32 bytes. A key of another length can still be constructed and set,
// so the refusal has to come from each operation.
TEST(AesKeyTest, KeysOfOtherLengthsNeverEncipher) {
    for (size_t length : {0, 1, 15, 17, 31, 33, 64}) {
        auto key = std::make_shared<AesKeyImpl>(counting(length));
        EXPECT_FALSE(key->encrypt(counting(16))) << length;
        EXPECT_FALSE(key->decrypt(counting(16), 0, 16)) << length;
        EncipherImpl encipher;
        encipher.setKey(key);
        EXPECT_FALSE(encipher.encode(counting(16), 0, 16)) << length;
        DecipherImpl decipher;
        decipher.setKey(key);
        EXPECT_FALSE(decipher.decode(counting(18), 0, 18)) << length;
    }
    EncipherImpl unset;
    EXPECT_FALSE(unset.encode(counting(16), 0, 16));
    // An unusable key takes the place of the good one; the cipher must not go on with the key it
    // had.
    EncipherImpl replaced;
    replaced.setKey(AesKeyImpl::newKey());
    replaced.setKey(std::make_shared<AesKeyImpl>(counting(5)));
    EXPECT_FALSE(replaced.encode(counting(16), 0, 16));
}

TEST(AesKeyTest, BlockOperations) {
    auto key = AesKeyImpl::newKey();
    ASSERT_TRUE(key->isValid());
    EXPECT_EQ(key->getKeyData().size(), 32u);
    EXPECT_FALSE(key->encrypt(Bytes()));
    // 17 bytes are filled up with zeros to 32. The key does not record the plain length, so
    // decrypting returns the fill as well; the length prefix of the voice form is what lets the
    // decipher cut it off.
    auto cipher = key->encrypt(counting(17));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 32u);
    Bytes withFill = counting(17);
    withFill.resize(32, 0);
    EXPECT_EQ(key->decrypt(*cipher, 0, 32), withFill);
    // An empty range decrypts to empty bytes, while encrypting empty bytes is refused above.
    EXPECT_EQ(key->decrypt(*cipher, 0, 0), Bytes());
    EXPECT_FALSE(key->decrypt(*cipher, 0, 20));  // not a multiple of 16
    EXPECT_FALSE(key->decrypt(*cipher, 16, 32));  // beyond the bytes
    // 5 + 6 = 11 is beyond the 10 bytes.
    EXPECT_FALSE(key->encrypt(counting(10), 5, 6));
    EXPECT_FALSE(std::make_shared<AesKeyImpl>(Bytes())->isValid());
}

}  // namespace
}  // namespace tovik
