#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovik::profile_json {

// How the profile reader takes the values of a ProfileJson object. A boolean or an
// integer key accepts every value with such a reading: a number, a boolean or a
// numeric text; null, lists and objects read as an absent key.

// The value under the key, or null when the object has no such key.
const nlohmann::json* find(const nlohmann::json& object, const std::string& key);
// A text as it is; null as the empty text; any other value as its JSON text.
std::string text(const nlohmann::json& value);
// The text under the key; the empty text when absent.
std::string textForKey(const nlohmann::json& object, const std::string& key);
std::optional<bool> boolean(const nlohmann::json& value);
bool booleanForKey(const nlohmann::json& object, const std::string& key, bool absent);
std::optional<int64_t> integer(const nlohmann::json& value);
int64_t integerForKey(const nlohmann::json& object, const std::string& key, int64_t absent);
// The texts of a list (other elements left out); nothing when the value is no list.
std::optional<std::vector<std::string>> textList(const nlohmann::json* value);
// The decimal number at the start of a text (blanks, a sign, digits, fraction,
// exponent); nothing when there are no digits or the number is beyond a double's range.
std::optional<double> leadingReal(const std::string& text);

}  // namespace tovik::profile_json
