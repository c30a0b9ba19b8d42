#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tovik::kit::text {

// Two lower-case hex digits for each byte, in order, high digit first. Safe from any thread.
std::string bytesToHex(std::span<const uint8_t> bytes);

}  // namespace tovik::kit::text
