#pragma once

#include <optional>
#include <string_view>

namespace tovik {

// The decimal integer at the start of a text, as a text's integer value reads it:
// leading white space and a sign are taken, reading stops at the first other
// character, values beyond the int range are held at its ends. Nothing when there
// are no digits (a text's integer value is then 0).
std::optional<int> leadingInteger(std::string_view text);

}  // namespace tovik
