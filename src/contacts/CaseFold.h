#pragma once

#include <cstddef>
#include <string_view>

namespace tovik {

// The hash of a text that agrees with text::equalsIgnoreCase: texts equal without
// regard to case (Unicode full case folding) hash alike.
std::size_t hashIgnoringCase(std::string_view text);

}  // namespace tovik
