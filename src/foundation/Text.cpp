#include "foundation/Text.h"

#include "foundation/CryptoImpl.h"
#include "foundation/IcuText.h"
#include "foundation/StringHelper.h"
#include "foundation/Utils.h"
#include "kit/text/Utf16.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

namespace tovik::text {
namespace {

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

char lowerAscii(char byte) { return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte; }

bool findable(OptionalText part) { return part && !part->empty(); }

int32_t clampedPosition(const icu::UnicodeString& text, int64_t position) {
    return static_cast<int32_t>(std::clamp<int64_t>(position, 0, text.length()));
}

template <class Predicate>
std::string trimWhere(std::string_view text, Predicate strip) {
    // An ASCII text trims the same on its bytes, without the round trip through UTF-16
    // (which only changes ill-formed UTF-8).
    if (isAscii(text)) {
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && strip(static_cast<UChar32>(text[begin]))) ++begin;
        while (end > begin && strip(static_cast<UChar32>(text[end - 1]))) --end;
        return std::string(text.substr(begin, end - begin));
    }
    icu::UnicodeString whole = icutext::toUtf16(text);
    int32_t begin = 0;
    int32_t end = whole.length();
    while (begin < end && strip(whole.char32At(begin))) begin = whole.moveIndex32(begin, 1);
    while (end > begin) {
        int32_t last = whole.moveIndex32(end, -1);
        if (!strip(whole.char32At(last))) break;
        end = last;
    }
    return icutext::toUtf8(whole.tempSubStringBetween(begin, end));
}

}  // namespace

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<uint8_t>(byte) < 0x80; });
}

int compareTo(std::string_view text, OptionalText other) {
    if (!other) return 1;
    return sign(icutext::toUtf16(text).compare(icutext::toUtf16(*other)));
}

bool equals(std::string_view text, OptionalText other) { return other && text == *other; }

bool equalsIgnoreCase(std::string_view text, OptionalText other) {
    return other && compareIgnoreCase(text, *other) == 0;
}

// Full case folding changes no ASCII character but the capitals, and ASCII's code
// units order as its bytes: ASCII texts, such as the transport's ids compared on every
// packet, fold and compare on their bytes, without the round trip through UTF-16.
int compareIgnoreCase(std::string_view text, std::string_view other) {
    if (isAscii(text) && isAscii(other)) {
        const size_t common = std::min(text.size(), other.size());
        for (size_t i = 0; i < common; ++i) {
            const char a = lowerAscii(text[i]), b = lowerAscii(other[i]);
            if (a != b) return a < b ? -1 : 1;
        }
        return text.size() == other.size() ? 0 : (text.size() < other.size() ? -1 : 1);
    }
    return sign(icutext::toUtf16(text).caseCompare(icutext::toUtf16(other), U_FOLD_CASE_DEFAULT));
}

std::string foldCase(std::string_view text) {
    if (isAscii(text)) {
        std::string folded(text);
        std::transform(folded.begin(), folded.end(), folded.begin(), lowerAscii);
        return folded;
    }
    return icutext::toUtf8(icutext::toUtf16(text).foldCase(U_FOLD_CASE_DEFAULT));
}

std::string caseOrderKey(std::string_view text) {
    std::string key;
    assignCaseOrderKey(text, key);
    return key;
}

void assignCaseOrderKey(std::string_view text, std::string& key) {
    // One pass without a branch per byte, so that the compiler can run it over many
    // bytes at once: ASCII capitals lowered, and any byte of a longer sequence noted.
    key.resize(text.size());
    char* out = key.data();
    uint8_t bytesSeen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        bytesSeen |= byte;
        const bool capital = static_cast<uint8_t>(byte - 'A') < 26;
        out[i] = static_cast<char>(byte + (capital ? 'a' - 'A' : 0));
    }
    if (bytesSeen < 0x80) return;
    // compareIgnoreCase orders by UTF-16 code units, where the supplementary planes
    // (as surrogates) sort below U+E000..U+FFFF; UTF-8 would sort them above. Writing
    // each unit on its own keeps the units' order in the bytes.
    icu::UnicodeString folded = icutext::toUtf16(text).foldCase(U_FOLD_CASE_DEFAULT);
    key.clear();
    key.reserve(static_cast<size_t>(folded.length()) * 3);
    for (int32_t i = 0; i < folded.length(); ++i) {
        char16_t unit = folded.charAt(i);
        if (unit < 0x80) {
            key += static_cast<char>(unit);
        } else if (unit < 0x800) {
            key += static_cast<char>(0xc0 | (unit >> 6));
            key += static_cast<char>(0x80 | (unit & 0x3f));
        } else {
            key += static_cast<char>(0xe0 | (unit >> 12));
            key += static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            key += static_cast<char>(0x80 | (unit & 0x3f));
        }
    }
}

bool contains(std::string_view text, OptionalText part) {
    return findable(part) && text.find(*part) != std::string_view::npos;
}

bool endsWith(std::string_view text, OptionalText suffix) { return findable(suffix) && text.ends_with(*suffix); }

bool startsWith(std::string_view text, OptionalText prefix) { return findable(prefix) && text.starts_with(*prefix); }

bool startsWithIgnoreCase(std::string_view text, OptionalText prefix) {
    if (!findable(prefix)) return false;
    return startsWith(Utils::toLowerCase(text), Utils::toLowerCase(*prefix));
}

int64_t indexOf(std::string_view text, OptionalText part) { return indexOf(text, part, 0); }

int64_t indexOf(std::string_view text, OptionalText part, int64_t start) {
    if (!findable(part)) return -1;
    icu::UnicodeString whole = icutext::toUtf16(text);
    if (start > whole.length()) return -1;
    return whole.indexOf(icutext::toUtf16(*part), clampedPosition(whole, start));
}

int64_t lastIndexOf(std::string_view text, OptionalText part) { return lastIndexOf(text, part, 0); }

int64_t lastIndexOf(std::string_view text, OptionalText part, int64_t start) {
    if (!findable(part)) return -1;
    icu::UnicodeString whole = icutext::toUtf16(text);
    if (start > whole.length()) return -1;
    int32_t from = clampedPosition(whole, start);
    return whole.lastIndexOf(icutext::toUtf16(*part), from, whole.length() - from);
}

std::string substringFromIndex(std::string_view text, int64_t from, int64_t to) {
    icu::UnicodeString whole = icutext::toUtf16(text);
    int32_t begin = clampedPosition(whole, from);
    int32_t end = clampedPosition(whole, to);
    if (end <= begin) return "";
    return icutext::toUtf8(whole.tempSubStringBetween(begin, end));
}

std::string trim(std::string_view text) { return trimWhere(text, u_isUWhiteSpace); }

std::string trimBlanks(std::string_view text) {
    return trimWhere(text, [](UChar32 c) { return u_charType(c) == U_SPACE_SEPARATOR; });
}

std::string singleSpaced(std::string_view text) {
    const auto isBlank = [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; };
    const icu::UnicodeString whole = icutext::toUtf16(trimWhere(text, isBlank));
    icu::UnicodeString spaced;
    bool inBlanks = false;
    for (int32_t at = 0; at < whole.length(); at = whole.moveIndex32(at, 1)) {
        const UChar32 c = whole.char32At(at);
        const bool blank = isBlank(c);
        if (blank && !inBlanks) spaced.append(UChar32(' '));
        else if (!blank) spaced.append(c);
        inBlanks = blank;
    }
    return icutext::toUtf8(spaced);
}

std::vector<std::string> split(std::string_view text, std::string_view separator, int64_t limit) {
    std::vector<std::string> pieces;
    std::string_view rest = text;
    if (!separator.empty()) {
        for (size_t at = rest.find(separator); at != std::string_view::npos; at = rest.find(separator)) {
            if (limit > 0 && static_cast<int64_t>(pieces.size()) >= limit - 1) break;
            pieces.emplace_back(rest.substr(0, at));
            rest.remove_prefix(at + separator.size());
        }
    }
    if (!rest.empty()) pieces.emplace_back(rest);
    return pieces;
}

std::string replace(std::string_view text, std::string_view target, OptionalText replacement) {
    std::string result(text);
    if (target.empty()) return result;
    std::string_view with = replacement.value_or("?");
    for (size_t at = result.find(target); at != std::string::npos; at = result.find(target, at + with.size()))
        result.replace(at, target.size(), with);
    return result;
}

std::optional<std::string> urlEncodeUsingEncoding(std::string_view text, std::string_view encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(std::string(encoding).c_str(), &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status)) return std::nullopt;
    UConverterFromUCallback previousAction = nullptr;
    const void* previousContext = nullptr;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, &previousAction, &previousContext,
                          &status);
    if (U_FAILURE(status)) return std::nullopt;

    static constexpr char kDigits[] = "0123456789ABCDEF";
    icu::UnicodeString whole = icutext::toUtf16(text);
    std::string result;
    for (int32_t i = 0; i < whole.length(); i = whole.moveIndex32(i, 1)) {
        UChar32 c = whole.char32At(i);
        if (c < 0x80 && (u_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')) {
            result += static_cast<char>(c);
            continue;
        }
        char bytes[16];
        int32_t count = icu::UnicodeString(c).extract(bytes, sizeof bytes, converter.get(), status);
        if (U_FAILURE(status) || count <= 0) return std::nullopt;
        for (int32_t k = 0; k < count; ++k) {
            auto byte = static_cast<uint8_t>(bytes[k]);
            result += '%';
            result += kDigits[byte >> 4];
            result += kDigits[byte & 0x0f];
        }
    }
    return result;
}

std::string MD5(std::string_view text) {
    return StringHelper::bytesToHex(CryptoImpl::md5(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

int64_t utf16Length(std::string_view text) { return kit::text::utf16Length(text); }

size_t utf8PrefixOfUtf16Units(std::string_view text, int64_t units) {
    return kit::text::utf8PrefixOfUtf16Units(text, units);
}

std::optional<std::string> percentDecoded(std::string_view text) {
    const auto hexValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace tovik::text
