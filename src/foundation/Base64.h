#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Base64 of RFC 4648, standard alphabet, "=" fill, no line breaks. Safe from any thread.
class Base64 {
public:
    // The text of bytes [offset, offset + length); the caller keeps the range inside the bytes.
    static std::string encode(const uint8_t* bytes, size_t length);
    // Lenient: every character outside the 64 letters is skipped (fill, line breaks,
    // blanks, anything else); a last group of two or three letters gives one or two
    // bytes, a single leftover letter nothing.
    static std::vector<uint8_t> decodeLenient(std::string_view text);
    // Strict, one block: leading blanks and tabs and trailing white space are
    // ignored; the rest must be a multiple of 4 characters of the alphabet, with
    // "=" only among the last two. Nothing when the text breaks these rules.
    static std::optional<std::vector<uint8_t>> decodeStrict(std::string_view text);
};

}  // namespace tovik
