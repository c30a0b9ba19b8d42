#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovik::kit::storage {

// Property lists (XML or binary) in the system's value form, nlohmann::json:
// dictionaries, arrays, texts, integers, reals, booleans, byte buffers (json
// binary values) and dates (seconds since 1970 as a real, when read). JSON null
// and texts holding a NUL character have no property-list form. Safe from any thread.
class PropertyList {
public:
    // The value of an XML or binary property list; nothing when it does not parse or
    // holds a text with a NUL character (which could not be written back).
    static std::optional<nlohmann::json> decode(const std::vector<uint8_t>& bytes);
    // The XML property list of a value; nothing when the value holds a null.
    static std::optional<std::vector<uint8_t>> encodeXml(const nlohmann::json& value);
    // Whether encodeXml can write the value.
    static bool isPropertyListValue(const nlohmann::json& value);
    // Whether a text (a value or a key) can be written: it holds no NUL character.
    static bool isPropertyListText(std::string_view text);
};

}  // namespace tovik::kit::storage
