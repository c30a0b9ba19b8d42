#pragma once

#include <array>

namespace tovik {

// The lengths of a timed mute or block in seconds: 5 minutes, 1 hour, 5 hours,
// 1 day, and -1 for without limit. The duration choosers offer the first four.
inline constexpr std::array<int, 5> ModerationDurations{300, 3600, 18000, 86400, -1};
inline constexpr std::size_t kDurationButtons = 4;

}  // namespace tovik
