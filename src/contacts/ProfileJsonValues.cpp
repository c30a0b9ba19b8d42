/*
 * Turns loosely typed JSON values into the texts, booleans, integers, reals and lists that profile
 * fields need. The ForKey functions look a key up with find() and hand the value to the matching
 * reader. When the integer or boolean reader finds no usable reading it returns nothing, and the
 * caller's default steps in; texts fall back to the empty text. boolean() leans on integer() for
 * whole numbers.
 */
#include "contacts/ProfileJsonValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/LeadingInteger.h"

namespace tovik::profile_json {

using nlohmann::json;

// The pointer leads into the object itself, so it is good only while that object lives unchanged.
// A list, number or null in place of an object reads as having no keys.
const json* find(const json& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string text(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::string();
    return value.dump();
}

std::string textForKey(const json& object, const std::string& key) {
    const json* value = find(object, key);
    return value ? text(*value) : std::string();
}

std::optional<bool> boolean(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_float()) return value.get<double>() != 0;
    if (value.is_number()) return integer(value).value_or(0) != 0;
    if (!value.is_string()) return std::nullopt;
    // A text is true when it starts (after blanks) with Y, T or a digit 1 to 9.
    for (char c : value.get_ref<const std::string&>()) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9')) return true;
        // Signs and zeros are passed over, so "-007" is true at the 7, while "0" runs out of
        // characters and is false.
        if (c == '+' || c == '-' || c == '0') continue;
        return false;
    }
    return false;
}

bool booleanForKey(const json& object, const std::string& key, bool absent) {
    const json* value = find(object, key);
    return value ? boolean(*value).value_or(absent) : absent;
}

std::optional<int64_t> integer(const json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        return number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                   : static_cast<int64_t>(number);
    }
    if (value.is_number_float()) {
        double real = value.get<double>();
        // NaN fails both range tests below, and casting it or a real beyond the int64 range is
        // undefined, hence the early returns. 9.2e18 lies just under the limit of about 9.223e18.
        // What passes is cut towards zero, so -1.9 gives -1.
        if (std::isnan(real)) return 0;
        if (real >= 9.2e18) return std::numeric_limits<int64_t>::max();
        if (real <= -9.2e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(real);
    }
    if (value.is_string()) {
        if (auto leading = leadingInteger(value.get_ref<const std::string&>())) return *leading;
    }
    return std::nullopt;
}

int64_t integerForKey(const json& object, const std::string& key, int64_t absent) {
    const json* value = find(object, key);
    return value ? integer(*value).value_or(absent) : absent;
}

std::optional<std::vector<std::string>> textList(const json* value) {
    // An empty list gives an empty vector, not nothing, so callers can tell it from a missing key.
    if (value == nullptr || !value->is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const json& element : *value) {
        if (element.is_string()) texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::optional<double> leadingReal(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\n\r");
    if (start == std::string::npos) return std::nullopt;
    if (text[start] == '+') ++start;  // from_chars takes a minus sign only
    double value = 0;
    // Parsing stops at the first character that cannot belong to the number, so "12.5 km" gives
    // 12.5.
    auto result = std::from_chars(text.data() + start, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace tovik::profile_json
