#pragma once

#include <optional>
#include <string>

namespace tovik {

// The numbers the screens record as the visible screen, with their names for log
// lines. Several screens share a number; the left navigation panel records 82,
// which has no name.
class ScreenNameTable {
public:
    static constexpr int kTalkScreen = 34;
    static constexpr int kCount = 82;

    // The name of the number, nothing outside 0 to 81.
    static std::optional<std::string> name(int screen);

    ScreenNameTable() = delete;
};

}  // namespace tovik
