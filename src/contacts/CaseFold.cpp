/*
 * Hashes text by case folding it as UTF-16 through ICU, then hashing the folded UTF-8.
 */
#include "contacts/CaseFold.h"

#include <unicode/uchar.h>

#include <functional>
#include <string>

#include "foundation/IcuText.h"

namespace tovik {

std::size_t hashIgnoringCase(std::string_view text) {
    return std::hash<std::string>()(
        icutext::toUtf8(icutext::toUtf16(text).foldCase(U_FOLD_CASE_DEFAULT)));
}

}  // namespace tovik
