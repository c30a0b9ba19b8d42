// Feeds arbitrary bytes as a JSON text through JsonHelper, as every received or
// stored JSON text goes: a decoded value has a JSON text that decodes to the same
// value, and every typed getter and list helper reads each key of the object (or of
// each object in the array) whatever its kind, keeping what the helpers promise.
#include "FuzzSupport.h"

#include "foundation/JsonHelper.h"
#include "foundation/NetworkAddress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

using namespace tovik;
using nlohmann::json;

constexpr JsonHelper::Kind kKinds[] = {JsonHelper::Kind::Text, JsonHelper::Kind::Number, JsonHelper::Kind::Array,
                                       JsonHelper::Kind::Dictionary};

// The text form the set helpers compare with.
std::string textForm(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return value.dump();
}

void readKey(const json& dictionary, const std::string& key, const std::string& probe) {
    for (JsonHelper::Kind kind : kKinds) {
        auto value = JsonHelper::objectForKey(dictionary, key, kind, std::nullopt);
        if (value) fuzz::require(JsonHelper::isKind(*value, kind));
    }
    JsonHelper::stringForKey(dictionary, key);
    JsonHelper::numberForKey(dictionary, key);
    JsonHelper::integerForKey(dictionary, key);
    JsonHelper::boolForKey(dictionary, key);
    JsonHelper::intForKey(dictionary, key);
    JsonHelper::arrayForKey(dictionary, key);
    JsonHelper::dictionaryForKey(dictionary, key);
    for (bool tcp : {false, true}) {
        if (auto addresses = JsonHelper::extractNetworkAddresses(dictionary, key, tcp)) {
            fuzz::require(!addresses->empty());
            for (const auto& address : *addresses) address->toString();
        }
    }
    if (auto integers = JsonHelper::extractIntegers(dictionary, key)) {
        fuzz::require(!integers->empty());
        for (int value : *integers) fuzz::require(value >= 0 && value <= 65535);
    }

    json added = dictionary;
    JsonHelper::addToSet(added, key, probe);
    const json& set = added[key];
    fuzz::require(set.is_array() &&
                  std::any_of(set.begin(), set.end(), [&](const json& element) { return textForm(element) == probe; }));
    json removed = dictionary;
    JsonHelper::removeFromSet(removed, key, probe);
    for (const json& element : removed[key]) fuzz::require(element.is_string() && element.get<std::string>() != probe);
    fuzz::require(JsonHelper::JSONRepresentation(added).has_value());
    fuzz::require(JsonHelper::JSONRepresentation(removed).has_value());
}

void readObject(const json& dictionary) {
    if (!dictionary.is_object()) return;
    // The probe comes from the input itself, so that the set helpers meet equal texts.
    std::string probe = dictionary.empty() ? std::string() : textForm(dictionary.begin().value());
    for (const auto& [key, value] : dictionary.items()) readKey(dictionary, key, probe);
    readKey(dictionary, "absent key", probe);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto value = JsonHelper::JSONValue(fuzz::bytesOf(data, size));
    fuzz::require(value == JsonHelper::JSONValue(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!value) return 0;
    fuzz::require(value->is_object() || value->is_array());
    const auto text = JsonHelper::JSONRepresentation(*value);
    fuzz::require(text.has_value());
    fuzz::require(JsonHelper::JSONValue(*text) == value);
    fuzz::require(JsonHelper::JSONData(*value) == std::vector<uint8_t>(text->begin(), text->end()));
    if (value->is_array()) {
        for (const json& element : *value) readObject(element);
    } else {
        readObject(*value);
    }
    return 0;
}
