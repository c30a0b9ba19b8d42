#pragma once

#include <string>
#include <string_view>

// Operations every text offers. Texts are UTF-8; positions, lengths and counts are in
// UTF-16 code units, and a search that finds nothing answers -1. Case rules are
// Unicode's full, locale-independent ones. Safe from any thread.
namespace tovik::text {

// -1, 0 or 1 comparing without regard to case (Unicode case folding).
int compareIgnoreCase(std::string_view text, std::string_view other);
// YES when the texts are equal without regard to case.
bool equalsIgnoreCase(std::string_view text, std::string_view other);

}  // namespace tovik::text
