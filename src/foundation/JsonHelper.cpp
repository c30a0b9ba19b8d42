#include "foundation/JsonHelper.h"

#include "foundation/LeadingInteger.h"

#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "foundation/NetworkAddress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tovik {

using json = nlohmann::json;

namespace {

bool isContainer(const json& value) { return value.is_object() || value.is_array(); }

bool truthValue(const json& number) {
    if (number.is_boolean()) return number.get<bool>();
    if (number.is_number_float()) return number.get<double>() != 0;
    return JsonHelper::integerValue(number) != 0;
}

}  // namespace

std::optional<std::string> JsonHelper::JSONRepresentation(const json& value) {
    if (!isContainer(value)) {
        TLOG_DEBUG("[JH]->JSONRepresentation Error: {}", "the top level is neither an object nor an array");
        return std::nullopt;
    }
    try {
        return value.dump();
    } catch (const json::exception& error) {
        TLOG_DEBUG("[JH]->JSONRepresentation Error: {}", error.what());
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> JsonHelper::JSONData(const json& value) {
    if (!isContainer(value)) {
        TLOG_DEBUG("[JH]->JSONDataRepresentation Error: {}", "the top level is neither an object nor an array");
        return std::nullopt;
    }
    try {
        std::string text = value.dump();
        return std::vector<uint8_t>(text.begin(), text.end());
    } catch (const json::exception& error) {
        TLOG_DEBUG("[JH]->JSONDataRepresentation Error: {}", error.what());
        return std::nullopt;
    }
}

std::optional<json> JsonHelper::JSONValue(std::string_view text) {
    json value = json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded() || !isContainer(value)) return std::nullopt;
    return value;
}

std::optional<json> JsonHelper::JSONValue(const std::vector<uint8_t>& bytes) {
    return JSONValue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool JsonHelper::isKind(const json& value, Kind kind) {
    switch (kind) {
    case Kind::Text: return value.is_string();
    case Kind::Number: return value.is_number() || value.is_boolean();
    case Kind::Array: return value.is_array();
    case Kind::Dictionary: return value.is_object();
    }
    return false;
}

// An unsigned value beyond the range keeps its bits, as NSNumber's integer value does.
int64_t JsonHelper::integerValue(const json& number) {
    if (number.is_boolean()) return number.get<bool>() ? 1 : 0;
    if (number.is_number_integer()) return number.get<int64_t>();
    if (number.is_number_unsigned()) return static_cast<int64_t>(number.get<uint64_t>());
    if (!number.is_number_float()) return 0;
    double real = number.get<double>();
    if (std::isnan(real)) return 0;
    if (real >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (real <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(real);
}

double JsonHelper::doubleValue(const json& number) {
    if (number.is_boolean()) return number.get<bool>() ? 1 : 0;
    return number.is_number() ? number.get<double>() : 0;
}

const json* JsonHelper::find(const json& dictionary, const std::string& key) {
    if (!dictionary.is_object()) return nullptr;
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &*found;
}

std::optional<json> JsonHelper::objectForKey(const json& dictionary, const std::string& key, Kind kind,
                                             const std::optional<json>& defaultValue) {
    const json* value = find(dictionary, key);
    if (value == nullptr) return std::nullopt;
    return isKind(*value, kind) ? std::optional<json>(*value) : defaultValue;
}

std::optional<std::string> JsonHelper::stringForKey(const json& dictionary, const std::string& key,
                                                    const std::optional<std::string>& defaultValue) {
    const json* value = find(dictionary, key);
    if (value == nullptr) return std::nullopt;
    return value->is_string() ? std::optional<std::string>(value->get<std::string>()) : defaultValue;
}

std::optional<std::string> JsonHelper::stringForKey(const json& dictionary, const std::string& key) {
    return stringForKey(dictionary, key, std::string());
}

std::optional<json> JsonHelper::numberForKey(const json& dictionary, const std::string& key,
                                             const std::optional<json>& defaultValue) {
    return objectForKey(dictionary, key, Kind::Number, defaultValue);
}

std::optional<json> JsonHelper::numberForKey(const json& dictionary, const std::string& key) {
    return numberForKey(dictionary, key, std::nullopt);
}

int64_t JsonHelper::integerForKey(const json& dictionary, const std::string& key, int64_t defaultValue) {
    const json* value = find(dictionary, key);
    if (value == nullptr) return 0;
    return isKind(*value, Kind::Number) ? integerValue(*value) : defaultValue;
}

int64_t JsonHelper::integerForKey(const json& dictionary, const std::string& key) {
    return integerForKey(dictionary, key, 0);
}

bool JsonHelper::boolForKey(const json& dictionary, const std::string& key, bool defaultValue) {
    const json* value = find(dictionary, key);
    if (value == nullptr) return false;
    return isKind(*value, Kind::Number) ? truthValue(*value) : defaultValue;
}

bool JsonHelper::boolForKey(const json& dictionary, const std::string& key) {
    return boolForKey(dictionary, key, false);
}

int JsonHelper::intForKey(const json& dictionary, const std::string& key) {
    const json* value = find(dictionary, key);
    if (value == nullptr || !isKind(*value, Kind::Number)) return -1;
    return static_cast<int>(integerValue(*value));  // the low 32 bits, as an int value keeps them
}

std::optional<json> JsonHelper::arrayForKey(const json& dictionary, const std::string& key,
                                            const std::optional<json>& defaultValue) {
    return objectForKey(dictionary, key, Kind::Array, defaultValue);
}

std::optional<json> JsonHelper::arrayForKey(const json& dictionary, const std::string& key) {
    return arrayForKey(dictionary, key, std::nullopt);
}

std::optional<json> JsonHelper::dictionaryForKey(const json& dictionary, const std::string& key,
                                                 const std::optional<json>& defaultValue) {
    return objectForKey(dictionary, key, Kind::Dictionary, defaultValue);
}

std::optional<json> JsonHelper::dictionaryForKey(const json& dictionary, const std::string& key) {
    return dictionaryForKey(dictionary, key, std::nullopt);
}

std::optional<std::vector<std::shared_ptr<NetworkAddress>>> JsonHelper::extractNetworkAddresses(
    const json& dictionary, const std::string& key, bool tcp) {
    const json* list = find(dictionary, key);
    if (list == nullptr || !list->is_array() || list->empty()) return std::nullopt;
    std::vector<std::shared_ptr<NetworkAddress>> taken;
    for (const json& element : *list) {
        if (!element.is_string() || element.get_ref<const std::string&>().empty()) continue;
        auto address = std::make_shared<NetworkAddress>(element.get<std::string>(), tcp);
        if (std::any_of(taken.begin(), taken.end(), [&](const auto& other) { return *other == *address; })) {
            std::fputs("Already in queue\n", stderr);
            continue;
        }
        taken.push_back(std::move(address));
    }
    if (taken.empty()) return std::nullopt;
    return taken;
}

std::optional<std::vector<int>> JsonHelper::extractIntegers(const json& dictionary, const std::string& key) {
    const json* list = find(dictionary, key);
    if (list == nullptr || !list->is_array() || list->empty()) return std::nullopt;
    std::vector<int> integers;
    for (const json& element : *list) {
        std::optional<int64_t> number;
        if (isKind(element, Kind::Number)) number = integerValue(element);
        else if (element.is_string()) number = leadingInteger(element.get_ref<const std::string&>());
        if (number && *number >= 0 && *number <= 65535) integers.push_back(int(*number));
    }
    if (integers.empty()) return std::nullopt;
    return integers;
}

std::string JsonHelper::textForm(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    return value.dump();
}

void JsonHelper::addToSet(json& dictionary, const std::string& setName, const std::string& value) {
    if (!dictionary.is_object()) return;
    json& list = dictionary[setName];
    if (!list.is_array()) {
        list = json::array({value});
        return;
    }
    for (const json& element : list)
        if (textForm(element) == value) return;
    list.push_back(value);
}

void JsonHelper::removeFromSet(json& dictionary, const std::string& setName, const std::string& value) {
    if (!dictionary.is_object()) return;
    json kept = json::array();
    if (const json* list = find(dictionary, setName); list != nullptr && list->is_array()) {
        for (const json& element : *list)
            if (std::string text = textForm(element); text != value) kept.push_back(text);
    }
    dictionary[setName] = std::move(kept);
}

std::optional<json> JsonHelper::loadFromResourceWithName(const std::string& name) {
    auto path = kit::Bundle::resourcePath(name, "json");
    auto bytes = path ? kit::storage::readWholeFile(*path) : std::nullopt;
    if (!bytes) return std::nullopt;
    return JSONValue(*bytes);
}

}  // namespace tovik
