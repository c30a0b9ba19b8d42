#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace tovik::testnet {

// A user name as the test network keys it: names match ignoring ASCII case.
inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace tovik::testnet
