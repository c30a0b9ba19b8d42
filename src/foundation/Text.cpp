#include "foundation/Text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tovik::text {
namespace {

icu::UnicodeString utf16(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

}  // namespace

int compareIgnoreCase(std::string_view text, std::string_view other) {
    return sign(utf16(text).caseCompare(utf16(other), U_FOLD_CASE_DEFAULT));
}

bool equalsIgnoreCase(std::string_view text, std::string_view other) { return compareIgnoreCase(text, other) == 0; }

}  // namespace tovik::text
