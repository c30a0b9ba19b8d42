#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

// Conversions between the system's UTF-8 texts and ICU's UTF-16 strings, for the text
// helpers that need UTF-16 positions or Unicode properties. Ill-formed UTF-8 comes out
// as U+FFFD; lone surrogates go back as U+FFFD.
namespace tovik::icutext {

inline icu::UnicodeString toUtf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace tovik::icutext
