/*
 * Converts UTF-8 texts to ICU's UTF-16 strings, works on unit offsets there and, for a
 * replacement, converts the result back. Character bounds come from an ICU break iterator; where
 * none can be created, code points stand in for graphemes.
 */
#include "kit/ui/TextEditing.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

namespace tovik::kit::ui {

namespace {

bool cutsAPair(const icu::UnicodeString& text, int32_t at) {
    return at > 0 && at < text.length() && U16_IS_LEAD(text.charAt(at - 1)) && U16_IS_TRAIL(text.charAt(at));
}

// The iterator keeps referring to the text it is given, so that text must outlive it and stay
// unchanged. Null when ICU cannot create one.
std::unique_ptr<icu::BreakIterator> characters(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || it == nullptr) return nullptr;
    it->setText(text);
    return it;
}

}  // namespace

std::optional<std::string> TextEditing::replace(const std::string& text, TextRange range,
                                                const std::string& replacement) {
    icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    // Subtracting instead of adding location and length avoids an overflow on huge values; passing
    // this check also means that both ends fit the casts below.
    if (range.location < 0 || range.length < 0 || range.location > units.length() ||
        range.length > units.length() - range.location)
        return std::nullopt;
    auto start = static_cast<int32_t>(range.location), end = static_cast<int32_t>(range.location + range.length);
    if (cutsAPair(units, start) || cutsAPair(units, end)) return std::nullopt;
    units.replace(start, end - start, icu::UnicodeString::fromUTF8(replacement));
    std::string result;
    units.toUTF8String(result);
    return result;
}

TextRange TextEditing::characterBefore(const std::string& text, int64_t offset) {
    icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    // An offset outside the text is clamped to its start or end.
    auto end = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, units.length()));
    if (end == 0) return {0, 0};
    auto it = characters(units);
    if (it == nullptr) {
        int32_t start = end;
        U16_BACK_1(units.getBuffer(), 0, start);
        return {start, end - start};
    }
    // For a letter followed by an emoji of two units, offset 3 gives a start of 1 and so the range
    // {1, 2}.
    int32_t start = it->preceding(end);
    if (start == icu::BreakIterator::DONE) start = 0;
    return {start, end - start};
}

int64_t TextEditing::characterCount(const std::string& text) {
    icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    auto it = characters(units);
    if (it == nullptr) return units.countChar32();
    int64_t count = 0;
    it->first();
    while (it->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

}  // namespace tovik::kit::ui
