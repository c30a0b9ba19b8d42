#pragma once

#include "foundation/Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Text and byte conversions without state; any thread may call them at once.
// Texts are UTF-8 std::string. Where a nil text has a meaning of its own the
// parameter or result is a std::optional; elsewhere a caller holding no text has
// nothing to convert.
class StringHelper {
public:
    static std::vector<uint8_t> toUtf8(std::string_view text);
    // The bytes as UTF-8; bytes that are not valid UTF-8 (or decode to "") are read
    // as 8-bit ASCII instead, each byte one character (so nothing is lost). Nothing
    // only when no decoding gives a text.
    static std::optional<std::string> fromUtf8(const std::vector<uint8_t>& bytes);
    // fromUtf8 of a range; nothing (and an error line) when it is not inside the bytes.
    static std::optional<std::string> fromUtf8(const std::vector<uint8_t>& bytes, int64_t offset, int64_t length);
    // The text's MD5 (32 lower-case hex digits) over all of its bytes.
    static std::string md5hex(std::string_view text);
    // Two lower-case hex digits per byte, high digit first.
    static std::string bytesToHex(const std::vector<uint8_t>& bytes);
    static std::string emptyIfNull(const std::optional<std::string>& text);
    // The text with every occurrence replaced when both the text to find and the
    // replacement are given; otherwise the text unchanged (nil stays nil).
    static std::optional<std::string> replace(const std::optional<std::string>& text, text::OptionalText stringToFind,
                                              text::OptionalText replaceWithString);
    // 1 when b is the later version, -1 when a is, 0 when equal; parts compare as
    // integers and, all compared parts equal, the one with more parts is later.
    static int compareVersions(std::string_view a, std::string_view b);
    // The parts between "." characters (empty parts included).
    static std::vector<std::string> parseVersionString(std::string_view text);
    // "http://" + what follows the first "://", trimmed, ending in "/".
    static std::string normalizeUrl(std::string_view text);
    // The text as a JSON string literal with its double quotes ("\"\"" for nil or "").
    static std::string quote(text::OptionalText text);
    // Only the Unicode decimal digits (of any script), in order.
    static std::string filterDigits(std::string_view text);
    // CR LF becomes LF, then every remaining CR is removed.
    static std::string normalizeCrLf(std::string_view text);
    // One line: line breaks become blanks, tabs too when asked, pairs of blanks shrink
    // to one, blanks (not tabs) trimmed at both ends.
    static std::string multilineToSingleLine(std::string_view text, bool removeTabs);
    // Equal without regard to case / literally, nil counting as "".
    static bool safeCompareIgnoreCase(text::OptionalText a, text::OptionalText b);
    static bool safeCompare(text::OptionalText a, text::OptionalText b);
};

}  // namespace tovik
