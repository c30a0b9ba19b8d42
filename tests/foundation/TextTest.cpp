/*
 * Checks the text helpers: decoding and encoding, hashing, hex, splitting, trimming, searching,
 * case-blind ordering, version comparison and null-safe access. Rules with many inputs are tables,
 * either looped over or run as parameterised tests whose PrintTo functions make a failing case
 * readable. Many expectations are UTF-8 bytes written as escapes, while positions and lengths
 * count UTF-16 units. The ordering tests build on each other: ICU confirms compareIgnoreCase for
 * ASCII, and caseOrderKey must then agree with compareIgnoreCase on a much wider set of
 * characters. The last cases depend on the TOVIK_HOME variable and on real files.
 */
#include "foundation/Hex.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "kit/audio/SystemSound.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace tovik {
namespace {

namespace tlog = kit::log;
using namespace std::string_literals;

// Copies the bytes unchanged, with no terminator added and no check that they are UTF-8.
std::vector<uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A case's text quoted and escaped as JSON writes it, on one line and in ASCII, so
// that the case's name reads as it was written.
std::string quotedOnOneLine(const std::string& text) {
    // An indent of -1 keeps the output on one line and the true asks for ASCII escapes. The
    // replace handler matters for ill-formed UTF-8, on which dump would otherwise throw.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

TEST(TextTest, PercentEscapesAreDecodedAndAMalformedOneGivesNothing) {
    // A '%' must be followed by two hex digits, in either case. One bad escape voids the whole
    // text instead of being copied through, so callers can tell damaged input from an empty text.
    const struct {
        const char* text;
        std::optional<std::string> decoded;
    } cases[] = {
        {"plain", "plain"},
        {"a%20b%2fc", "a b/c"},
        {"%E2%9E%A4", "\xE2\x9E\xA4"},
        {"%41", "A"},
        {"", ""},
        {"50%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text::percentDecoded(c.text), c.decoded) << c.text;
}

TEST(TextTest, Md5CoversEveryByteOfTheText) {
    EXPECT_EQ(StringHelper::md5hex("abc"), "900150983cd24fb0d6963f7d28e17f72");  // RFC 1321
    EXPECT_EQ(StringHelper::md5hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(text::MD5("abc"), StringHelper::md5hex("abc"));
    // A NUL inside the text does not end it.
    EXPECT_NE(StringHelper::md5hex("ab\0c"s), StringHelper::md5hex("ab"));
    // The s suffix keeps the NUL as a one-byte string; as a plain literal it would be taken for
    // the empty text and give the digest above.
    EXPECT_EQ(StringHelper::md5hex("\0"s), "93b885adfe0da089cdf634904fd59f71");
}

TEST(TextTest, FromUtf8FallsBackToEightBitAscii) {
    EXPECT_EQ(StringHelper::fromUtf8(bytesOf("h\xc3\xa9llo")), "h\xc3\xa9llo");
    EXPECT_EQ(StringHelper::fromUtf8({}), "");
    // 0xE9 alone is not UTF-8: read as the one character it is in eight-bit ASCII.
    EXPECT_EQ(StringHelper::fromUtf8({'c', 'a', 'f', 0xe9}), "caf\xc3\xa9");
    // ED A0 80 has the shape of a three-byte sequence, but surrogates are not allowed in UTF-8. It
    // therefore falls back too, and three bytes become three characters of two bytes each.
    EXPECT_EQ(StringHelper::fromUtf8({0xed, 0xa0, 0x80}), "\xc3\xad\xc2\xa0\xc2\x80");  // an encoded surrogate
    EXPECT_EQ(StringHelper::toUtf8("\xc3\xa9"), (std::vector<uint8_t>{0xc3, 0xa9}));
}

struct RangeCase {
    int64_t offset;
    int64_t length;
    std::optional<std::string> expected;
};
// GoogleTest calls this to print the parameter; without it a failure would show raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << "offset " << c.offset << " length " << c.length; }

class FromUtf8RangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FromUtf8RangeTest, RangeOutsideTheBytesIsAnError) {
    tlog::Capture capture;
    EXPECT_EQ(StringHelper::fromUtf8(bytesOf("hello"), GetParam().offset, GetParam().length), GetParam().expected);
    // The error must be logged exactly when no text is returned, so a good range has to stay
    // silent.
    EXPECT_EQ(capture.contains("[SH] fromUtf8: offset(", tlog::Error), !GetParam().expected.has_value());
}

// An empty range right at the end, offset 5 and length 0, is still valid. With INT64_MAX as the
// length, adding the offset would overflow, so the range check has to refuse it without relying on
// that sum.
INSTANTIATE_TEST_SUITE_P(Ranges, FromUtf8RangeTest,
                         ::testing::Values(RangeCase{1, 3, "ell"}, RangeCase{0, 5, "hello"}, RangeCase{5, 0, ""},
                                           RangeCase{3, 3, std::nullopt}, RangeCase{-1, 2, std::nullopt},
                                           RangeCase{2, -1, std::nullopt},
                                           RangeCase{1, INT64_MAX, std::nullopt}));

TEST(TextTest, FromUtf8RangeLogLine) {
    tlog::Capture capture;
    StringHelper::fromUtf8(bytesOf("hello"), 3, 4);
    EXPECT_TRUE(capture.contains("[SH] fromUtf8: offset(3) + length(4) > data.length(5)", tlog::Error));
}

TEST(TextTest, HexForms) {
    EXPECT_EQ(StringHelper::bytesToHex({0x00, 0xab}), "00ab");
    EXPECT_EQ(StringHelper::bytesToHex({}), "");
    EXPECT_EQ(Hex::byteToHex(0x0f), "0f");
    EXPECT_EQ(Hex::byteToHex(255), "ff");
    // The lowest byte comes first and the result is always 16 digits: 0x12345678 gives 78 56 34 12
    // and four more bytes. Those repeat the sign, so they are 00 here and ff for -1.
    EXPECT_EQ(Hex::longToHex(1), "0100000000000000");
    EXPECT_EQ(Hex::longToHex(-1), "ffffffffffffffff");
    EXPECT_EQ(Hex::longToHex(0x12345678), "7856341200000000");
    // The 64-bit form agrees with the 32-bit one where both apply and keeps the high bytes.
    for (int32_t value : {0, 1, -1, 500000000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(Hex::longToHex(static_cast<int64_t>(value)), Hex::longToHex(value)) << value;
    // The int64_t literal selects the 64-bit form; cut down to 32 bits, the 12 would be lost.
    EXPECT_EQ(Hex::longToHex(int64_t{0x123456789a}), "9a78563412000000");
    EXPECT_EQ(Hex::hexToLong("7856341200000000"), 0x12345678);
    // Negative values survive the way to hex and back.
    EXPECT_EQ(Hex::hexToLong(Hex::longToHex(-123456)), -123456);
    EXPECT_EQ(Hex::hexToLong(""), 0);
    EXPECT_EQ(Hex::hexToLong("1"), 0x10);  // a lone digit is its byte's high digit
    EXPECT_EQ(Hex::hexToLong("ffffffff01"), -1);  // only four bytes count
    EXPECT_EQ(Hex::hexToByte('A'), 10);
    EXPECT_EQ(Hex::hexToByte('f'), 15);
    // A character that is no hex digit gives 0, so the result alone cannot tell it from '0'.
    EXPECT_EQ(Hex::hexToByte('g'), 0);
}

struct SplitCase {
    std::string text;
    std::string separator;
    // Largest number of pieces; zero or less means no limit.
    int64_t limit;
    std::vector<std::string> pieces;
};
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << quotedOnOneLine(c.text) << " by " << quotedOnOneLine(c.separator) << " limit " << c.limit;
}

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, Pieces) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(text::split(c.text, c.separator, c.limit), c.pieces);
}

// Empty pieces are kept at the start and in the middle but dropped at the end: "a,,b," gives a, an
// empty piece and b. Once the limit is reached the rest stays unsplit, so "a,b,c" with 2 gives "a"
// and "b,c". An empty text has no pieces at all, and an empty separator leaves the text whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTest,
    ::testing::Values(SplitCase{"a,,b,", ",", 0, {"a", "", "b"}}, SplitCase{"", ",", 0, {}},
                      SplitCase{"a,b,c", ",", 2, {"a", "b,c"}}, SplitCase{"a,b,c", ",", 1, {"a,b,c"}},
                      SplitCase{"a,b,c", ",", -3, {"a", "b", "c"}}, SplitCase{"abc", ",", 0, {"abc"}},
                      SplitCase{",a", ",", 0, {"", "a"}}, SplitCase{"a::b::", "::", 0, {"a", "b"}},
                      SplitCase{"abc", "", 0, {"abc"}}));

TEST(TextTest, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(text::trim(" \t\r\n a b \n"), "a b");
    EXPECT_EQ(text::trim("\xc2\xa0x\xe2\x80\xa8"), "x");  // no-break space, line separator
    EXPECT_EQ(text::trim("   "), "");
    // trimBlanks leaves tabs and line breaks alone, and they also shield the blanks that lie
    // behind them.
    EXPECT_EQ(text::trimBlanks("\t a\n \t"), "\t a\n \t");
    EXPECT_EQ(text::trimBlanks(" \xc2\xa0" "a\n \xc2\xa0"), "a\n");  // no-break spaces are blanks too
}

// ASCII texts take a shorter way; the answers are those of the Unicode one.
TEST(TextTest, TrimOfAsciiTexts) {
    struct Case {
        std::string text, trimmed, blanksTrimmed;
    } cases[] = {
        {"", "", ""},
        {"\v\f\x1c x \x1f", "\x1c x \x1f", "\v\f\x1c x \x1f"},  // 1C..1F are not white space
        {"\t\n\r \v\f", "", "\t\n\r \v\f"},  // only blanks are trimmed as blanks, tabs not
        {" \0a\0 "s, "\0a\0"s, "\0a\0"s},
        {"Ann Lee", "Ann Lee", "Ann Lee"},
    };
    for (const auto& c : cases) {
        // The trace names the case in a failure message, with control characters shown as escapes.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(text::trim(c.text), c.trimmed);
        EXPECT_EQ(text::trimBlanks(c.text), c.blanksTrimmed);
    }
    EXPECT_EQ(text::trim(" bad\xff "), "bad\xef\xbf\xbd");  // not ASCII: ill-formed bytes become U+FFFD
}

// A run of blanks shrinks to a single one whatever its mix: tab, blank and no-break space together
// become one. A line break ends a run without being part of it, so a line that began with two
// blanks keeps one.
TEST(TextTest, SingleSpacedLeavesOneBlankBetweenWordsAndNoneAtTheEnds) {
    struct Case {
        std::string text, spaced;
    } cases[] = {
        {"54 seconds  ago", "54 seconds ago"},
        {"1 day 1  hour", "1 day 1 hour"},
        {" 2 hours ", "2 hours"},
        {"a\t \xc2\xa0" "b", "a b"},  // tabs and no-break spaces are blanks too
        {"first  line\n  second", "first line\n second"},  // line breaks stay
        {"   ", ""},
        {"", ""},
        {"Ann Lee", "Ann Lee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(text::singleSpaced(c.text), c.spaced);
    }
}

struct UrlCase {
    std::string text;
    std::string encoding;
    // Empty when the text cannot be written in the encoding or the encoding is unknown.
    std::optional<std::string> escaped;
};
void PrintTo(const UrlCase& c, std::ostream* out) { *out << quotedOnOneLine(c.text) << " in " << c.encoding; }

class UrlEncodeTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlEncodeTest, Escapes) {
    EXPECT_EQ(text::urlEncodeUsingEncoding(GetParam().text, GetParam().encoding), GetParam().escaped);
}

// Letters, digits and -_.~ pass as they are; the rest is written as its bytes in the chosen
// encoding, so é is %C3%A9 in UTF-8 but %E9 in ISO-8859-1. A blank becomes %20, not '+'. The euro
// sign does not exist in US-ASCII, which voids the result, and an unknown encoding does so even
// for plain "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlEncodeTest,
    ::testing::Values(UrlCase{"aZ09-_.~", "UTF-8", "aZ09-_.~"},
                      UrlCase{"!*'();:@&=+$,/?%#[]\" ", "UTF-8",
                              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%22%20"},
                      UrlCase{"caf\xc3\xa9", "UTF-8", "caf%C3%A9"}, UrlCase{"caf\xc3\xa9", "ISO-8859-1", "caf%E9"},
                      UrlCase{"\xf0\x9f\x98\x80", "UTF-8", "%F0%9F%98%80"},
                      UrlCase{"\xe2\x82\xac", "US-ASCII", std::nullopt},
                      UrlCase{"a", "no-such-encoding", std::nullopt}));

struct VersionCase {
    std::string a;
    std::string b;
    // The sign is the reverse of the usual one: -1 when a is the newer version, 1 when b is.
    int expected;
};
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.a << " against " << c.b; }

class VersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionTest, Compare) {
    EXPECT_EQ(StringHelper::compareVersions(GetParam().a, GetParam().b), GetParam().expected);
}

// Parts compare as numbers, so 1.10 is newer than 1.9. When the common parts are equal the version
// with more parts is newer, even if the extra part is 0. A part counts for its leading digits
// alone: "x" is 0 and "1b" is 1.
INSTANTIATE_TEST_SUITE_P(Cases, VersionTest,
                         ::testing::Values(VersionCase{"1.10", "1.9", -1}, VersionCase{"1.9", "1.10", 1},
                                           VersionCase{"1.2", "1.2", 0}, VersionCase{"1.2", "1.2.0", 1},
                                           VersionCase{"1.2.0", "1.2", -1}, VersionCase{"2", "10", 1},
                                           VersionCase{"1.x", "1.0", 0}, VersionCase{"3.1b", "3.1", 0}));

TEST(TextTest, ParseVersionKeepsEmptyParts) {
    // Unlike text::split, empty parts stay at the end as well, and an empty text gives one empty
    // part.
    EXPECT_EQ(StringHelper::parseVersionString("1..2."), (std::vector<std::string>{"1", "", "2", ""}));
    EXPECT_EQ(StringHelper::parseVersionString(""), (std::vector<std::string>{""}));
}

TEST(TextTest, SearchesCountUtf16Units) {
    // The third argument is where the search starts, but the answer still counts from the
    // beginning of the text.
    EXPECT_EQ(text::indexOf("abab", "b", 2), 3);
    EXPECT_EQ(text::indexOf("abab", "b"), 1);
    EXPECT_EQ(text::indexOf("abab", std::nullopt), -1);
    EXPECT_EQ(text::indexOf("abab", "c"), -1);
    EXPECT_EQ(text::indexOf("abab", "b", 9), -1);
    EXPECT_EQ(text::lastIndexOf("abab", "a"), 2);
    // For lastIndexOf too the third argument is the lowest position allowed, not the highest: from
    // 1 the "a" at 2 is still found, from 3 there is none left.
    EXPECT_EQ(text::lastIndexOf("abab", "a", 1), 2);
    EXPECT_EQ(text::lastIndexOf("abab", "a", 3), -1);
    // An emoji is two UTF-16 units, é one.
    EXPECT_EQ(text::indexOf("\xf0\x9f\x98\x80\xc3\xa9x", "x"), 3);
    EXPECT_EQ(text::utf16Length("\xf0\x9f\x98\x80\xc3\xa9x"), 4);
    // The longest start of at most n units never ends inside a character.
    EXPECT_EQ(text::utf8PrefixOfUtf16Units("a\xc3\xa9\xf0\x9f\x98\x80" "b", 2), 3u);
    // The third unit would be the first half of the emoji, so the prefix stops before it: one byte
    // for a and two for é. With four units the emoji's four bytes fit as well, making 7.
    EXPECT_EQ(text::utf8PrefixOfUtf16Units("a\xc3\xa9\xf0\x9f\x98\x80" "b", 3), 3u);
    EXPECT_EQ(text::utf8PrefixOfUtf16Units("a\xc3\xa9\xf0\x9f\x98\x80" "b", 4), 7u);
    EXPECT_EQ(text::utf8PrefixOfUtf16Units("a\xc3\xa9\xf0\x9f\x98\x80" "b", 99), 8u);
    // The arguments are a start and an end in UTF-16 units, the end excluded. An end beyond the
    // text is cut back to its length, and a start after the end gives an empty text.
    EXPECT_EQ(text::substringFromIndex("\xf0\x9f\x98\x80\xc3\xa9x", 2, 4), "\xc3\xa9x");
    EXPECT_EQ(text::substringFromIndex("abc", 1, 99), "bc");
    EXPECT_EQ(text::substringFromIndex("abc", 2, 1), "");
}

TEST(TextTest, ComparisonsAndPrefixes) {
    EXPECT_EQ(text::compareTo("a", "b"), -1);
    EXPECT_EQ(text::compareTo("b", "a"), 1);
    EXPECT_EQ(text::compareTo("a", "a"), 0);
    // A text sorts after a missing one.
    EXPECT_EQ(text::compareTo("a", std::nullopt), 1);
    EXPECT_TRUE(text::equals("a", "a"));
    EXPECT_FALSE(text::equals("a", std::nullopt));
    EXPECT_TRUE(text::equalsIgnoreCase("\xc3\x84rger", "\xc3\xa4RGER"));
    EXPECT_FALSE(text::equalsIgnoreCase("a", std::nullopt));
    EXPECT_EQ(text::compareIgnoreCase("alpha", "BETA"), -1);
    // Full folding may lengthen a text: ß becomes "ss".
    EXPECT_EQ(text::foldCase("Stra\xc3\x9f" "E"), "strasse");
    EXPECT_EQ(text::foldCase("\xc3\x84rger"), text::foldCase("\xc3\xa4RGER"));
    EXPECT_TRUE(text::contains("hello", "ell"));
    EXPECT_FALSE(text::contains("hello", std::nullopt));
    // The empty text counts as not contained, contrary to the find functions of the standard
    // library.
    EXPECT_FALSE(text::contains("hello", ""));
    EXPECT_TRUE(text::startsWith("hello", "he"));
    EXPECT_TRUE(text::endsWith("hello", "lo"));
    EXPECT_FALSE(text::endsWith("hello", std::nullopt));
    EXPECT_TRUE(text::startsWithIgnoreCase("Hello", "hE"));
    EXPECT_FALSE(text::startsWithIgnoreCase("Hello", std::nullopt));
}

// ASCII texts (the ids of every packet) fold and compare on their bytes: as Unicode's
// full case folding does, for every pair of characters and for texts of several.
TEST(TextTest, AsciiFoldsAndComparesAsUnicodeDoes) {
    std::vector<std::string> texts = {"", "abc", "ABC", "aBd", "ab", "abcd", "a\0b"s, "A\0"s, "1f3a9c0e", "1F3A9C0E"};
    // Adds each ASCII character as a text of its own, NUL included, so the pair loop below meets
    // every combination.
    for (int c = 0; c < 0x80; ++c) texts.push_back(std::string(1, char(c)));
    auto unicode = [](const std::string& text) { return icu::UnicodeString::fromUTF8(text); };
    for (const auto& a : texts) {
        std::string folded;
        // ICU serves as the reference here and for the comparison below.
        unicode(a).foldCase(U_FOLD_CASE_DEFAULT).toUTF8String(folded);
        EXPECT_EQ(text::foldCase(a), folded) << testing::PrintToString(a);
        for (const auto& b : texts) {
            const int expected = unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT);
            // Just the sign of ICU's answer is relied on, so it is brought to -1, 0 or 1 before
            // comparing.
            EXPECT_EQ(text::compareIgnoreCase(a, b), expected < 0 ? -1 : (expected > 0 ? 1 : 0))
                << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
        }
    }
}

// string::compare promises a sign but no particular size, hence the reduction to -1, 0 or 1.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Orders two texts by the plain bytes of their keys, which is how a sorted container or an index
// would use them.
int keyOrder(std::string_view a, std::string_view b) { return sign(text::caseOrderKey(a).compare(text::caseOrderKey(b))); }

// Texts whose case-blind order has a trap: accents, capitals, dotted and dotless I,
// final and other sigmas, foldings to several letters, Cyrillic, CJK, full-width
// letters (above the surrogates in UTF-16, below the supplementary planes in UTF-8),
// emoji and Deseret (supplementary, the latter with case), ill-formed bytes, a NUL.
const std::vector<std::string>& trickyTexts() {
    // Some literals are split, as in "\xc3\xa9" "a", because a hex escape swallows every hex digit
    // that follows: joined up, the a would become part of the escape.
    static const std::vector<std::string> texts = {
        "", "a", "A", "ab", "aB", "Ab", "b", "Z", "_", "~", "\x7f", "0", " ",
        "\xc3\xa9", "\xc3\x89", "e\xcc\x81", "E", "ea", "\xc3\xa9" "a",        // é É e+accent
        "I", "i", "\xc4\xb0", "\xc4\xb1", "i\xcc\x87",                         // İ ı i+dot
        "\xcf\x83", "\xcf\x82", "\xce\xa3", "\xce\xa3\xce\x91", "\xcf\x83\xce\xb1",  // σ ς Σ
        "\xc3\x9f", "ss", "SS", "sS", "s", "st", "\xef\xac\x85", "\xc5\xbft",  // ß ﬅ ſt
        "\xef\xac\x83", "ffi",                                                 // ﬃ
        "\xd0\x96", "\xd0\xb6", "\xd0\x81", "\xd1\x91", "\xd0\xb5",            // Ж ж Ё ё е
        "\xe4\xb8\xad", "\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87",            // 中 文
        "\xef\xbc\xa1", "\xef\xbd\x81", "\xef\xbf\xbd", "\xee\x80\x80",        // Ａ ａ U+FFFD U+E000
        "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80" "a", "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8",  // 😀 𐐀 𐐨
        "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf",                                    // U+10FFFF U+D7FF
        "\xff", "\xff\xff", "\xc3", "\xed\xa0\x80", "a\0b"s, "a\0"s,           // ill-formed, NUL
        "Mar\xc3\xad" "a", "MARIA", "maria", "Mar\xc3\x8d" "A", "\xe1\xba\x9e",  // í Í ẞ
    };
    return texts;
}

TEST(TextTest, CaseOrderKeysOrderAndEqualAsCompareIgnoreCase) {
    // The loops run over the same list, so each pair is met both ways round and each text also
    // meets itself. Keys must be equal exactly where compareIgnoreCase gives 0.
    for (const std::string& a : trickyTexts()) {
        for (const std::string& b : trickyTexts()) {
            SCOPED_TRACE(testing::PrintToString(a) + " vs " + testing::PrintToString(b));
            EXPECT_EQ(keyOrder(a, b), text::compareIgnoreCase(a, b));
        }
    }
}

// Every BMP character (a sample of the large caseless CJK and Hangul blocks) and the
// supplementary ones with case, sorted by key: each neighbour pair must agree with
// compareIgnoreCase, which makes the whole order agree.
TEST(TextTest, CaseOrderKeysSortSingleCharactersAsCompareIgnoreCase) {
    std::vector<std::string> texts;
    auto addRange = [&](UChar32 first, UChar32 last) {
        for (UChar32 c = first; c <= last; ++c) {
            bool caselessBlock = (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7a3);
            // These blocks have no case, so one character in 31 is enough and keeps the test
            // short.
            if (caselessBlock && c % 31 != 0) continue;
            // Surrogates are no characters by themselves and have no UTF-8 form.
            if (c >= 0xd800 && c <= 0xdfff) continue;
            std::string utf8;
            icu::UnicodeString(c).toUTF8String(utf8);
            texts.push_back(utf8);
        }
    };
    addRange(0, 0xffff);
    addRange(0x10400, 0x104ff);  // Deseret, Osage
    addRange(0x1e900, 0x1e95f);  // Adlam
    addRange(0x1f600, 0x1f64f);  // emoji
    addRange(0x10fff0, 0x10ffff);
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& text : texts) keyed.emplace_back(text::caseOrderKey(text), text);
    // Pairs sort by key first and by text second, so texts with equal keys end up side by side.
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 1; i < keyed.size(); ++i) {
        // Equal keys demand 0 and a smaller key demands -1; after sorting, a larger key cannot
        // come first.
        int expected = keyed[i - 1].first == keyed[i].first ? 0 : -1;
        // ASSERT stops at the first wrong pair, since one fault in the order could otherwise
        // report thousands.
        ASSERT_EQ(text::compareIgnoreCase(keyed[i - 1].second, keyed[i].second), expected)
            << testing::PrintToString(keyed[i - 1].second) << " before " << testing::PrintToString(keyed[i].second);
    }
}

// Only A to Z change: the bytes beside them ('@', '[', '`', '{') stay. A buffer that
// held a longer key holds just the new one.
TEST(TextTest, CaseOrderKeyOfAsciiIsItsLowerCase) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Maria.GARCIA_01@x", "maria.garcia_01@x"},
        {"@AZ[`az{", "@az[`az{"},
        {"\x7f\x01", "\x7f\x01"},
        {"", ""},
    };
    std::string key = "a much longer key than any of the cases";
    for (const auto& [text, expected] : cases) {
        // The key is overwritten, not appended to, so a caller can reuse one buffer for many
        // texts.
        text::assignCaseOrderKey(text, key);
        EXPECT_EQ(key, expected) << text;
    }
    text::assignCaseOrderKey("\xc3\x89" "A", key);  // a sequence anywhere takes the full fold
    EXPECT_EQ(key, text::caseOrderKey("\xc3\xa9" "a"));
}

TEST(TextTest, Replacing) {
    // The two replace functions treat a missing replacement differently: this one writes "?",
    // while the one in StringHelper returns the text unchanged.
    EXPECT_EQ(text::replace("a-b-c", "-", std::nullopt), "a?b?c");
    // Each "a" of the original is replaced once and the inserted ones are not searched again, so
    // three become six.
    EXPECT_EQ(text::replace("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(text::replace("abc", "", "x"), "abc");
    EXPECT_EQ(StringHelper::replace("a-b", "-", "+"), "a+b");
    EXPECT_EQ(StringHelper::replace("a-b", "-", std::nullopt), "a-b");
    EXPECT_EQ(StringHelper::replace(std::nullopt, "-", "+"), std::nullopt);
}

TEST(TextTest, QuoteIsAJsonStringLiteral) {
    EXPECT_EQ(StringHelper::quote(""), "\"\"");
    // A missing text is quoted like an empty one, so the result is always a complete literal.
    EXPECT_EQ(StringHelper::quote(std::nullopt), "\"\"");
    EXPECT_EQ(StringHelper::quote("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
}

TEST(TextTest, LineCleanUp) {
    EXPECT_EQ(StringHelper::multilineToSingleLine("a\r\n\r\nb\tc", true), "a b c");
    EXPECT_EQ(StringHelper::multilineToSingleLine("a\r\n\r\nb\tc", false), "a b\tc");
    // Each pair shrinks once, in one pass: four blanks become two.
    EXPECT_EQ(StringHelper::multilineToSingleLine("  x \n\n\n y  ", true), "x  y");
    // The CR of a CRLF pair goes and the line feed stays. A lone CR vanishes without leaving a
    // break, which joins b and c.
    EXPECT_EQ(StringHelper::normalizeCrLf("a\r\nb\rc\n"), "a\nbc\n");
    // Digits are judged by Unicode and not by the range 0 to 9, so the result may hold more than
    // ASCII.
    EXPECT_EQ(StringHelper::filterDigits("a1b\xd9\xa3-2"), "1\xd9\xa3" "2");  // Arabic-Indic three stays
    // Outer blanks are removed, https becomes http and a final slash is added when it is missing.
    // An address without a scheme gets http.
    EXPECT_EQ(StringHelper::normalizeUrl("https://example.com/a "), "http://example.com/a/");
    EXPECT_EQ(StringHelper::normalizeUrl("example.com/"), "http://example.com/");
}

struct SingleLineCase {
    std::string text;
    bool removeTabs;
    std::string line;
};
void PrintTo(const SingleLineCase& c, std::ostream* out) {
    *out << quotedOnOneLine(c.text) << (c.removeTabs ? " removing tabs" : "");
}

class SingleLineTest : public ::testing::TestWithParam<SingleLineCase> {};

// Tabs and blanks are told apart: only blanks pair up and are trimmed, tabs become
// blanks only when asked.
TEST_P(SingleLineTest, TabsAndBlanks) {
    EXPECT_EQ(StringHelper::multilineToSingleLine(GetParam().text, GetParam().removeTabs), GetParam().line);
}

// In "a \t b" the tab turns into a blank, which makes three; the first two shrink to one and the
// third stays, leaving two. Without tab removal "\t\na" keeps its tab, and the line break becomes
// the blank after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLineTest,
    ::testing::Values(SingleLineCase{"\ta\t", false, "\ta\t"}, SingleLineCase{"\ta\t", true, "a"},
                      SingleLineCase{" \ta\t ", false, "\ta\t"}, SingleLineCase{"a\t\tb", false, "a\t\tb"},
                      SingleLineCase{"a\t\tb", true, "a b"}, SingleLineCase{"a \t b", true, "a  b"},
                      SingleLineCase{"\na\n", false, "a"}, SingleLineCase{"\t\na", false, "\t a"},
                      SingleLineCase{"a\r\n\r\nb\tc", true, "a b c"}, SingleLineCase{"", true, ""},
                      SingleLineCase{"\t", false, "\t"}, SingleLineCase{"  ", false, ""}));

TEST(TextTest, NilSafeHelpers) {
    // A missing text and an empty one count as equal here.
    EXPECT_TRUE(StringHelper::safeCompareIgnoreCase(std::nullopt, ""));
    EXPECT_TRUE(StringHelper::safeCompareIgnoreCase("ABC", "abc"));
    EXPECT_FALSE(StringHelper::safeCompare("ABC", "abc"));
    EXPECT_TRUE(StringHelper::safeCompare(std::nullopt, std::nullopt));
    std::optional<std::string> stored = "Name";
    EXPECT_TRUE(StringHelper::safeCompareIgnoreCase(stored, std::optional<std::string>("NAME")));
    EXPECT_FALSE(StringHelper::safeCompare(stored, std::optional<std::string>()));
    EXPECT_EQ(StringHelper::emptyIfNull(std::nullopt), "");

    EXPECT_TRUE(Utils::isNullOrEmpty(nlohmann::json()));
    EXPECT_TRUE(Utils::isNullOrEmpty(std::optional<nlohmann::json>()));
    EXPECT_TRUE(Utils::isNullOrEmpty(nlohmann::json("")));
    // For JSON, null and the empty string count as empty; an empty array and the number 0 do not.
    EXPECT_FALSE(Utils::isNullOrEmpty(nlohmann::json::array()));
    EXPECT_FALSE(Utils::isNullOrEmpty(nlohmann::json(0)));
    EXPECT_TRUE(Utils::isNullOrEmpty(std::optional<std::string>()));
    EXPECT_TRUE(Utils::isNullOrEmpty(std::string()));
    EXPECT_TRUE(Utils::objectIsNullOrEmpty(nlohmann::json()));
    // The object form is stricter about what it calls empty: null qualifies, the empty string does
    // not.
    EXPECT_FALSE(Utils::objectIsNullOrEmpty(nlohmann::json("")));
    // Null is replaced by an empty JSON string, while other values come back unchanged.
    EXPECT_EQ(Utils::emptyIfNull(nlohmann::json()), nlohmann::json(""));
    EXPECT_EQ(Utils::emptyIfNull(nlohmann::json(3)), nlohmann::json(3));

    EXPECT_TRUE(Utils::stringArraysEqual(std::vector<std::string>{"a"}, std::vector<std::string>{"a"}));
    // A missing array differs from a present one.
    EXPECT_FALSE(Utils::stringArraysEqual(std::vector<std::string>{"a"}, std::nullopt));
    EXPECT_FALSE(Utils::stringArraysEqual(std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b"}));
}

TEST(TextTest, CaseMappingIsFullAndLocaleFree) {
    EXPECT_EQ(Utils::toLowerCase("\xc3\x84" "BC"), "\xc3\xa4" "bc");
    // The mapping may lengthen a text, as ß has two letters in upper case, so buffers must not be
    // sized by the input.
    EXPECT_EQ(Utils::toUpperCase("stra\xc3\x9f" "e"), "STRASSE");
    EXPECT_EQ(Utils::toLowerCase("I"), "i");  // not the Turkish dotless i, whatever the locale
    EXPECT_EQ(Utils::toLowerCaseLexicographically("AbC"), "abc");
}

TEST(TextTest, DocumentsFolderIsUnderTheDataFolder) {
    std::optional<std::string> path = Utils::getSdPath();
    // ASSERT ends the test here when there is no path, since the lines below dereference it.
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path), std::filesystem::path(std::getenv("TOVIK_HOME")) / "documents");
    EXPECT_TRUE(std::filesystem::is_directory(*path));
}

TEST(TextTest, DocumentsFolderThatCannotBeMadeGivesNothing) {
    // An ordinary file takes the place of the data folder, so no documents folder can be created
    // beneath it.
    std::filesystem::path blocker = std::filesystem::path(std::getenv("TOVIK_HOME")) / "file";
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the next call. The same holds for the sound file in the last test.
    std::ofstream(blocker) << "x";
    // The change lasts for the rest of the process.
    setenv("TOVIK_HOME", blocker.c_str(), 1);
    tlog::Capture capture;
    EXPECT_EQ(Utils::getSdPath(), std::nullopt);
    EXPECT_TRUE(capture.contains("Error: Documents URL is not a path", tlog::Debug));
}

TEST(TextTest, PlaySoundPlaysAnExistingFileOnce) {
    std::filesystem::path sound = std::filesystem::path(std::getenv("TOVIK_HOME")) / "beep.wav";
    // Four bytes are no playable sound, but the helper looks for the file and not at its contents.
    std::ofstream(sound) << "RIFF";
    Utils::playSoundFromUrl(sound);
    Utils::playSoundFromUrl(sound.parent_path() / "missing.wav");
    // The record must hold the existing file once and nothing for the missing one.
    EXPECT_EQ(kit::audio::SystemSound::played(), std::vector<std::filesystem::path>{sound});
}

}  // namespace
}  // namespace tovik
