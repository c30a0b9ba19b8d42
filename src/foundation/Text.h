#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Operations every text offers. Texts are UTF-8; positions, lengths and counts are in
// UTF-16 code units, and a search that finds nothing answers -1. An empty part is
// never found (contains, startsWith, endsWith answer NO; indexOf answers -1), so
// splitting or replacing at an empty text changes nothing. Case rules are Unicode's
// full, locale-independent ones. A nil argument (std::nullopt) is harmless: the
// comment of each operation says what it answers. Safe from any thread.
namespace tovik::text {

using OptionalText = std::optional<std::string_view>;

// YES when every byte is ASCII: such a text is UTF-8 and needs no conversion.
bool isAscii(std::string_view text);

// -1, 0 or 1 by literal (UTF-16 code unit) order; a nil other text orders first (1).
int compareTo(std::string_view text, OptionalText other);
// YES when literally equal; NO for nil.
bool equals(std::string_view text, OptionalText other);
// YES when equal without regard to case (Unicode case folding); NO for nil.
bool equalsIgnoreCase(std::string_view text, OptionalText other);
// -1, 0 or 1 comparing without regard to case (Unicode case folding).
int compareIgnoreCase(std::string_view text, std::string_view other);
// The text under Unicode's full case folding: two texts are equalsIgnoreCase exactly
// when their foldings are equal, so a hash of the folding agrees with it.
std::string foldCase(std::string_view text);
// A sort key for compareIgnoreCase, to compute once and compare many times: two
// texts' keys compare as bytes (std::string's order) exactly as compareIgnoreCase
// orders the texts, and are equal exactly when the texts are equalsIgnoreCase.
// The key is the folding in UTF-16 code units, each written the way UTF-8 writes a
// character (so an ASCII text's key is its lower case).
std::string caseOrderKey(std::string_view text);
// caseOrderKey into a string the caller keeps, reusing its storage.
void assignCaseOrderKey(std::string_view text, std::string& key);

bool contains(std::string_view text, OptionalText part);
bool endsWith(std::string_view text, OptionalText suffix);
bool startsWith(std::string_view text, OptionalText prefix);
// Both lower-cased, then the prefix test.
bool startsWithIgnoreCase(std::string_view text, OptionalText prefix);

// The position of the first occurrence; -1 when absent or nil.
int64_t indexOf(std::string_view text, OptionalText part);
// The first occurrence at or after `start`, as a position in the whole text.
int64_t indexOf(std::string_view text, OptionalText part, int64_t start);
// The position of the last occurrence; -1 when absent or nil.
int64_t lastIndexOf(std::string_view text, OptionalText part);
// The last occurrence at or after `start`, as a position in the whole text (like
// indexOf with a start).
int64_t lastIndexOf(std::string_view text, OptionalText part, int64_t start);

// The characters from `from` up to, not including, `to`; both are clamped into the
// text, and to below from gives "".
std::string substringFromIndex(std::string_view text, int64_t from, int64_t to);
// Blanks and line breaks (Unicode white space) removed at both ends.
std::string trim(std::string_view text);
// Blanks (Unicode space separators) removed at both ends; tabs and line breaks stay.
std::string trimBlanks(std::string_view text);
// The rule for a text composed of pieces that each bring their own blanks (a count,
// a unit word, "ago"): every run of blanks and tabs becomes one space, none is left
// at either end, and line breaks stay.
std::string singleSpaced(std::string_view text);
// The pieces between separators: empty pieces between separators stay, a trailing
// empty piece is dropped, an empty text gives none. A limit n >= 1 gives at most n
// pieces, the last holding the unsplit rest; 0 or less means no limit.
std::vector<std::string> split(std::string_view text, std::string_view separator, int64_t limit = 0);
// Every occurrence of the target replaced; a nil replacement stands for "?".
std::string replace(std::string_view text, std::string_view target, OptionalText replacement);
// Percent-escaped for a URL query: ASCII letters, digits and - _ . ~ stay, every other
// character becomes "%XX" per byte of its form in the named encoding (an ICU converter
// name such as "UTF-8" or "ISO-8859-1"). Nothing when the encoding is unknown or
// cannot represent a character.
std::optional<std::string> urlEncodeUsingEncoding(std::string_view text, std::string_view encoding = "UTF-8");
// Every "%XX" replaced by its byte; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecoded(std::string_view text);
// 32 lower-case hex digits of the MD5 digest of all of the text's UTF-8 bytes.
std::string MD5(std::string_view text);

// The text's length in UTF-16 code units, counted on its UTF-8 bytes: a sequence
// of four bytes is two units, any other character one.
int64_t utf16Length(std::string_view text);
// The byte length of the longest start of the text that holds at most `units` UTF-16
// code units and ends between two characters (never inside a UTF-8 sequence or
// a surrogate pair).
size_t utf8PrefixOfUtf16Units(std::string_view text, int64_t units);

}  // namespace tovik::text
