#pragma once

#include <compare>
#include <cstdint>

namespace tovik::kit::ui {

// A row of a table: its section and its row within the section.
struct IndexPath {
    int64_t section = 0;
    int64_t row = 0;
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace tovik::kit::ui
