/*
 * Checks hashing, Base64 and random values of the shared CryptoImpl, and the two Base64 decoders
 * directly. Known answers fix the encodings, while random output is checked by range, length and
 * alphabet. The last test runs in a child process that exits while a thread is still using the
 * library.
 */
#include "foundation/Base64.h"
#include "foundation/CryptoImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

namespace tovik {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(CryptoTest, Md5KnownAnswers) {
    // RFC 1321, appendix A.5.
    auto crypto = CryptoImpl::instance();
    EXPECT_EQ(crypto->md5(bytesOf("abc")),
              (std::vector<uint8_t>{0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1,
                                    0x7f, 0x72}));
    // Empty input is valid and has a digest of its own.
    EXPECT_EQ(crypto->md5({}), (std::vector<uint8_t>{0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09,
                                                      0x98, 0xec, 0xf8, 0x42, 0x7e}));
}

struct Base64Case {
    const char* bytes;
    const char* text;
};

class Base64KnownAnswerTest : public ::testing::TestWithParam<Base64Case> {};

// Encodes and decodes each pair, and the strict decoder has to agree on well-formed text.
TEST_P(Base64KnownAnswerTest, EncodesAndDecodesBothWays) {
    auto bytes = bytesOf(GetParam().bytes);
    std::string text = GetParam().text;
    EXPECT_EQ(CryptoImpl::instance()->encodeBase64(bytes), text);
    EXPECT_EQ(CryptoImpl::instance()->decodeBase64(text), bytes);
    EXPECT_EQ(Base64::decodeStrict(text), bytes);
}

// One, two and three bytes end in two, one and no padding signs. The lengths all differ, which
// keeps the generated test names unique, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64KnownAnswerTest,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foobar", "Zm9vYmFy"}),
                         [](const auto& info) -> std::string { return "Length" + std::to_string(std::strlen(info.param.bytes)); });

// The padding sign is skipped like any other foreign character, so it may be missing or stand in
// the middle. Two leftover letters give one byte and three give two.
TEST(Base64Test, LenientDecoderSkipsEverythingOutsideTheAlphabet) {
    EXPECT_EQ(Base64::decodeLenient("Zm9v\r\nYm Fy"), bytesOf("foobar"));
    EXPECT_EQ(Base64::decodeLenient("Zg"), bytesOf("f"));
    EXPECT_EQ(Base64::decodeLenient("Zm8"), bytesOf("fo"));
    EXPECT_EQ(Base64::decodeLenient("Zm9vY"), bytesOf("foo"));  // a single leftover letter gives nothing
    EXPECT_EQ(Base64::decodeLenient("Z=m=9=v"), bytesOf("foo"));
}

TEST(Base64Test, StrictDecoderRefusesBrokenBlocks) {
    EXPECT_EQ(Base64::decodeStrict(" \tZm9v\r\n"), bytesOf("foo"));
    // In turn: an incomplete block, a line break inside, padding inside a block, a foreign
    // character, a block after the padding, and a single letter, whose six bits make no byte.
    for (const char* bad : {"Zm9", "Zm9v\nYmFy", "Z=9v", "Zm9*", "Zg==Zg==", "Z==="})
        EXPECT_FALSE(Base64::decodeStrict(bad)) << bad;
}

// The arguments are start and length: 1 and 3 pick "foo". From 3, three bytes would end at 6, past
// the five there are, so nothing is encoded.
TEST(Base64Test, EncodesARange) {
    auto bytes = bytesOf("xfooy");
    EXPECT_EQ(CryptoImpl::instance()->encodeBase64(bytes, 1, 3), "Zm9v");
    EXPECT_FALSE(CryptoImpl::instance()->encodeBase64(bytes, 3, 3));
    EXPECT_FALSE(CryptoImpl::instance()->encodeBase64(bytes, -1, 1));
}

TEST(CryptoTest, RandomValues) {
    auto crypto = CryptoImpl::instance();
    // Results lie below the limit; a limit of 0 leaves no such value and answers 0.
    EXPECT_EQ(crypto->rand(0), 0u);
    EXPECT_EQ(crypto->rand(1), 0u);
    std::set<uint32_t> seen;
    // With 200 draws the chance of missing one of three evenly drawn values is far below one in a
    // billion.
    for (int i = 0; i < 200; ++i) {
        uint32_t value = crypto->rand(3);
        ASSERT_LT(value, 3u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(crypto->generateAesKeyData()->size(), 32u);
    // 32 upper-case hex digits without dashes, that is 128 bits.
    std::string uuid = crypto->generateUuid();
    EXPECT_EQ(uuid.size(), 32u);
    EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(uuid, crypto->generateUuid());
}

// Request completions may still hash on threads of their own while the process
// ends: the library is not torn down under them.
TEST(CryptoTest, StaysUsableFromAThreadThatRunsWhileTheProcessEnds) {
    EXPECT_EXIT(
        {
            std::thread([] {
                const std::vector<uint8_t> bytes{'a', 'b', 'c'};
                // Never ends, so the calls go on while std::exit runs the process's cleanup.
                for (;;) {
                    CryptoImpl::instance()->md5(bytes);
                    CryptoImpl::instance()->rand(100);
                }
            }).detach();
            CryptoImpl::instance()->md5(std::vector<uint8_t>{'x'});
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovik
