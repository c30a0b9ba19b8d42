#pragma once

#include <string>

namespace tovik {

// A channel category: the code the server knows it by and the name shown for it.
// A plain value; copies are independent.
struct CategoryEntry {
    CategoryEntry(std::string code, std::string displayName);

    std::string code;
    std::string displayName;

    bool operator==(const CategoryEntry&) const = default;
};

}  // namespace tovik
