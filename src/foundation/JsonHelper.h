#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

class NetworkAddress;

// Every JSON text of the system goes through these, and decoded JSON is read
// through the typed getters, which tolerate values of the wrong kind: an absent
// key gives nothing (or 0, false, -1), a value of another kind gives the default.
// Booleans count as numbers; a number sent as a text is a text. The top level of
// a JSON text is always an object or an array. Safe from any thread on values
// that nobody changes at the same time.
class JsonHelper {
public:
    enum class Kind { Text, Number, Array, Dictionary };

    // The compact JSON text of an object or an array; nothing otherwise.
    static std::optional<std::string> JSONRepresentation(const nlohmann::json& value);
    static std::optional<std::vector<uint8_t>> JSONData(const nlohmann::json& value);
    // The decoded object or array of a UTF-8 JSON text; nothing when it does not
    // parse or its top level is neither (nothing is logged).
    static std::optional<nlohmann::json> JSONValue(std::string_view text);
    static std::optional<nlohmann::json> JSONValue(const std::vector<uint8_t>& bytes);

    static bool isKind(const nlohmann::json& value, Kind kind);
    // A number's value as a real; a boolean is 1 or 0, like any other number here;
    // any other value is 0.
    static double doubleValue(const nlohmann::json& number);
    // A number's value as an integer: a boolean is 1 or 0, a real is cut toward zero
    // and kept within the range (NaN is 0); any other value is 0.
    static int64_t integerValue(const nlohmann::json& number);

    static std::optional<nlohmann::json> objectForKey(const nlohmann::json& dictionary, const std::string& key,
                                                      Kind kind, const std::optional<nlohmann::json>& defaultValue);
    static std::optional<std::string> stringForKey(const nlohmann::json& dictionary, const std::string& key,
                                                   const std::optional<std::string>& defaultValue);
    static std::optional<std::string> stringForKey(const nlohmann::json& dictionary, const std::string& key);
    static std::optional<nlohmann::json> numberForKey(const nlohmann::json& dictionary, const std::string& key,
                                                      const std::optional<nlohmann::json>& defaultValue);
    static std::optional<nlohmann::json> numberForKey(const nlohmann::json& dictionary, const std::string& key);
    static int64_t integerForKey(const nlohmann::json& dictionary, const std::string& key, int64_t defaultValue);
    static int64_t integerForKey(const nlohmann::json& dictionary, const std::string& key);
    static bool boolForKey(const nlohmann::json& dictionary, const std::string& key, bool defaultValue);
    static bool boolForKey(const nlohmann::json& dictionary, const std::string& key);
    static int intForKey(const nlohmann::json& dictionary, const std::string& key);
    static std::optional<nlohmann::json> arrayForKey(const nlohmann::json& dictionary, const std::string& key,
                                                     const std::optional<nlohmann::json>& defaultValue);
    static std::optional<nlohmann::json> arrayForKey(const nlohmann::json& dictionary, const std::string& key);
    static std::optional<nlohmann::json> dictionaryForKey(const nlohmann::json& dictionary, const std::string& key,
                                                          const std::optional<nlohmann::json>& defaultValue);
    static std::optional<nlohmann::json> dictionaryForKey(const nlohmann::json& dictionary, const std::string& key);

    // The server addresses listed under the key, in list order, each text parsed
    // with the TCP flag and repeats left out; nothing when there is no such list or
    // no element gives an address.
    static std::optional<std::vector<std::shared_ptr<NetworkAddress>>> extractNetworkAddresses(
        const nlohmann::json& dictionary, const std::string& key, bool tcp = false);
    // The integers 0 to 65535 of the list under the key, in order (numbers and
    // numeric texts; others skipped); nothing when there is no such non-empty list.
    static std::optional<std::vector<int>> extractIntegers(const nlohmann::json& dictionary, const std::string& key);
    // Appends the text to the list under the name unless an element's text form equals it.
    static void addToSet(nlohmann::json& dictionary, const std::string& setName, const std::string& value);
    // Keeps, as texts, the elements of the list under the name that differ from the value.
    static void removeFromSet(nlohmann::json& dictionary, const std::string& setName, const std::string& value);
    // The decoded resource "<name>.json" of the application's resources, or nothing.
    static std::optional<nlohmann::json> loadFromResourceWithName(const std::string& name);

private:
    // The value under the key, or null when the dictionary has no such key.
    static const nlohmann::json* find(const nlohmann::json& dictionary, const std::string& key);
    static std::string textForm(const nlohmann::json& value);
};

}  // namespace tovik
