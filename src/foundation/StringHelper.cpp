/*
 * Text helpers for decoding bytes, comparing versions, and tidying URLs, digits and line breaks;
 * they keep no state between calls. Decoding prefers UTF-8 and falls back to one character per
 * byte, so only a bad range yields no text. Version comparison splits at the dots and reads each
 * part as a leading integer. Several helpers accept absent text and treat it as empty or hand it
 * back unchanged.
 */
#include "foundation/StringHelper.h"

#include "foundation/IcuText.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "kit/text/HexDigits.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace tovik {
namespace {

bool isValidUtf8(const char* bytes, size_t count) {
    // The header values of every packet are ASCII.
    if (text::isAscii(std::string_view(bytes, count))) return true;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A dry run: with no destination ICU only measures and validates. Valid non-empty text
    // therefore ends in a buffer overflow status, which is why the return tests for two specific
    // errors instead of any failure.
    u_strFromUTF8(nullptr, 0, &length, bytes, static_cast<int32_t>(count), &status);
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

// Each byte one character (ASCII extended to eight bits), written as UTF-8.
std::string fromEightBitAscii(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x80) {
            text += static_cast<char>(bytes[i]);
        } else {
            // Code points 0x80 to 0xff take two bytes: 0xe9 gives 0xc0 | 3 = 0xc3, then 0x80 |
            // 0x29 = 0xa9.
            text += static_cast<char>(0xc0 | (bytes[i] >> 6));
            text += static_cast<char>(0x80 | (bytes[i] & 0x3f));
        }
    }
    return text;
}

// The choice is made for the whole text: a single invalid sequence makes every byte count as one
// character. So c3 a9 and a lone e9 both decode to é. Empty input gives an empty string, not
// nullopt.
std::optional<std::string> decode(const uint8_t* bytes, size_t count) {
    const char* chars = reinterpret_cast<const char*>(bytes);
    if (count > 0 && isValidUtf8(chars, count)) return std::string(chars, count);
    return fromEightBitAscii(bytes, count);
}

// The integer at the start of a text: blanks skipped, an optional sign, the digits up
// to the first other character; 0 when there are none; saturated at the 32-bit range.
int32_t leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // A sign is consumed even when no digit follows, so "-" alone reads as 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping just past the 32-bit range keeps the 64-bit value from overflowing on long
        // digit runs. One more than INT32_MAX is let through because, negated, it is INT32_MIN;
        // without a minus the clamp lowers it to INT32_MAX.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::vector<uint8_t> StringHelper::toUtf8(std::string_view text) { return {text.begin(), text.end()}; }

std::optional<std::string> StringHelper::fromUtf8(const std::vector<uint8_t>& bytes) {
    return decode(bytes.data(), bytes.size());
}

std::optional<std::string> StringHelper::fromUtf8(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length) {
    auto count = static_cast<int64_t>(bytes.size());
    // Subtracting avoids the overflow that offset + length could cause, and offset > count is
    // tested first so the difference isn't negative. With 10 bytes, offset 8 and length 3 fail
    // since 3 > 2; offset 10 and length 0 give an empty string.
    if (offset < 0 || length < 0 || offset > count || length > count - offset) {
        TLOG_ERROR("[SH] fromUtf8: offset({}) + length({}) > data.length({})", offset, length, count);
        return std::nullopt;
    }
    return decode(bytes.data() + offset, static_cast<size_t>(length));
}

std::string StringHelper::md5hex(std::string_view text) { return text::MD5(text); }

std::string StringHelper::bytesToHex(const std::vector<uint8_t>& bytes) { return kit::text::bytesToHex(bytes); }

std::string StringHelper::emptyIfNull(const std::optional<std::string>& text) { return text.value_or(""); }

std::optional<std::string> StringHelper::replace(const std::optional<std::string>& text,
                                                 text::OptionalText stringToFind,
                                                 text::OptionalText replaceWithString) {
    // With any argument absent the text comes back unchanged, also when it is itself absent.
    if (!text || !stringToFind || !replaceWithString) return text;
    return text::replace(*text, *stringToFind, *replaceWithString);
}

// The sign says whether b is newer: 1 if b is higher, -1 if a is, 0 if equal. Parts compare as
// numbers, so "1.2" against "1.10" gives 1, and "2b" counts as 2.
int StringHelper::compareVersions(std::string_view a, std::string_view b) {
    std::vector<std::string> first = parseVersionString(a);
    std::vector<std::string> second = parseVersionString(b);
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        int32_t left = leadingInteger(first[i]);
        int32_t right = leadingInteger(second[i]);
        if (right > left) return 1;
        if (left > right) return -1;
    }
    // When the common parts are equal, the longer version is the higher one, even if its extra
    // parts are zero: "1.2" against "1.2.0" gives 1.
    if (first.size() == second.size()) return 0;
    return second.size() > first.size() ? 1 : -1;
}

// Always gives one part more than there are dots, keeping empty ones: "1..2" becomes "1", "", "2",
// and empty text one empty part, which compareVersions() reads as 0.
std::vector<std::string> StringHelper::parseVersionString(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', start)) {
        parts.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string StringHelper::normalizeUrl(std::string_view text) {
    size_t scheme = text.find("://");
    if (scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
    std::string url = text::trim("http://" + std::string(text));
    if (!url.ends_with('/')) url += '/';
    return url;
}

std::string StringHelper::quote(text::OptionalText text) {
    std::string quoted = "\"\"";
    if (text && !text->empty()) {
        // Leaves the escaping to the JSON writer: the text is written as a one-element array and
        // the bracket at each end is cut off. This relies on there being no blanks between
        // brackets and string. If writing fails, the empty pair of quotes stays.
        std::optional<std::string> array = JsonHelper::JSONRepresentation(nlohmann::json::array({*text}));
        if (array && array->size() >= 2) quoted = array->substr(1, array->size() - 2);
    }
    TLOG_DEBUG("[SH] s:{} Quote:{}", text.value_or("(null)"), quoted);
    return quoted;
}

std::string StringHelper::filterDigits(std::string_view text) {
    icu::UnicodeString whole = icutext::toUtf16(text);
    icu::UnicodeString digits;
    // Steps by code point, so a surrogate pair is examined as one character. u_isdigit accepts
    // decimal digits of every script, and they are kept as they are, not converted to ASCII.
    for (int32_t i = 0; i < whole.length(); i = whole.moveIndex32(i, 1))
        if (u_isdigit(whole.char32At(i))) digits.append(whole.char32At(i));
    return icutext::toUtf8(digits);
}

std::string StringHelper::normalizeCrLf(std::string_view text) {
    std::string result = text::replace(text, "\r\n", "\n");
    // A carriage return without a line feed disappears and leaves no break: "a\rb" becomes "ab".
    std::erase(result, '\r');
    return result;
}

std::string StringHelper::multilineToSingleLine(std::string_view text, bool removeTabs) {
    std::string line = text::replace(normalizeCrLf(text), "\n\n", "\n");
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (removeTabs) std::replace(line.begin(), line.end(), '\t', ' ');
    // Comes last so that it also shrinks the blanks just made from line breaks and tabs: "a\t\tb"
    // with removeTabs becomes "a b".
    return text::trimBlanks(text::replace(line, "  ", " "));
}

// An absent text equals an empty one, here and in safeCompare().
bool StringHelper::safeCompareIgnoreCase(text::OptionalText a, text::OptionalText b) {
    return text::equalsIgnoreCase(a.value_or(""), b.value_or(""));
}

bool StringHelper::safeCompare(text::OptionalText a, text::OptionalText b) { return a.value_or("") == b.value_or(""); }

}  // namespace tovik
