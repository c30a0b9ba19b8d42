#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tovik::json_values {

// Values of pushed bodies, each through its type check: a value of another type
// counts as absent, so nothing a peer sends can make a read throw.

inline std::optional<std::string> textAt(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A number's integer part; booleans are not numbers here.
inline std::optional<int64_t> integerAt(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_float()) {
        const double real = it->get<double>();
        // Outside int64_t the conversion would be undefined.
        if (!(real > -9.2e18 && real < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(real);
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(value);
    }
    return it->get<int64_t>();
}

// An integer that also fits an int (counts, flags, roles).
inline std::optional<int> intAt(const nlohmann::json& body, const char* key) {
    const auto value = integerAt(body, key);
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

inline const nlohmann::json* arrayAt(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace tovik::json_values
