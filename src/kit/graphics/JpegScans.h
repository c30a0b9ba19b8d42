#pragma once

#include <cstdint>
#include <vector>

namespace tovik::kit {

// Whether the JPEG's decoder makes its picture a band of rows at a time, as the
// markers before its first scan tell: a sequential frame whose first scan holds every
// component, so that decoding at a reduced scale needs memory for the reduced bitmap
// only. A progressive JPEG, or one whose scans take its components one at a time, is
// decoded by holding the coefficients of the whole picture at any scale; bytes whose
// markers do not read answer false too.
bool decodesBandByBand(const std::vector<uint8_t>& jpeg);

}  // namespace tovik::kit
