#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace tovik::testnet::login_bodies {

// What the login servers read of a command's body, each value through its type
// check (a value of another type counts as absent), and the error answer.

inline nlohmann::json error(const char* text) { return {{"error", text}}; }

inline std::string textOf(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline int64_t integerOf(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

inline bool isList(const nlohmann::json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_array();
}

}  // namespace tovik::testnet::login_bodies
