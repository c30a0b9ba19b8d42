#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// UTF-16 measures of UTF-8 texts, counted on the UTF-8 bytes without decoding: a
// sequence of four bytes is two units, any other character one. Safe from any thread.
namespace tovik::kit::text {

// The text's length in UTF-16 code units.
int64_t utf16Length(std::string_view text);
// The byte length of the longest start of the text that holds at most `units` UTF-16
// code units and ends between two characters (never inside a UTF-8 sequence or
// a surrogate pair).
size_t utf8PrefixOfUtf16Units(std::string_view text, int64_t units);

}  // namespace tovik::kit::text
