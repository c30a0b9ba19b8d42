#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovik::kit::storage {

// Property lists (XML or binary) in the system's value form, nlohmann::json:
// dictionaries, arrays, texts, integers, reals, booleans, byte buffers (json
// binary values) and dates (seconds since 1970 as a real, when read). JSON null
// has no property-list form. Safe from any thread.
class PropertyList {
public:
    // The value of an XML or binary property list; nothing when it does not parse.
    static std::optional<nlohmann::json> decode(const std::vector<uint8_t>& bytes);
    // The XML property list of a value; nothing when the value holds a null.
    static std::optional<std::vector<uint8_t>> encodeXml(const nlohmann::json& value);
    // Whether encodeXml can write the value.
    static bool isPropertyListValue(const nlohmann::json& value);
};

}  // namespace tovik::kit::storage
