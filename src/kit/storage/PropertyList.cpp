#include "kit/storage/PropertyList.h"

#include "kit/clock/Clock.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace tovik::kit::storage {
namespace {

using json = nlohmann::json;

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistHolder = std::unique_ptr<void, PlistFree>;

// Whether a text or a key of the parsed list holds a NUL character. The library's
// getters abort the process on such a text (a binary list can carry one), so it is
// found in the XML form, which the library writes with each text's full length.
bool holdsTextWithNul(plist_t root) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    if (xml == nullptr) return true;
    const bool found = std::memchr(xml, '\0', length) != nullptr;
    plist_to_xml_free(xml);
    return found;
}

json toJson(plist_t node);

json dictToJson(plist_t node) {
    json object = json::object();
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (item == nullptr) break;
        object[key != nullptr ? key : ""] = toJson(item);
        std::free(key);
    }
    std::free(it);
    return object;
}

json toJson(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        return dictToJson(node);
    case PLIST_ARRAY: {
        json array = json::array();
        for (uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i)
            array.push_back(toJson(plist_array_get_item(node, i)));
        return array;
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        json value = text != nullptr ? text : "";
        std::free(text);
        return value;
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return flag != 0;
    }
    case PLIST_UINT: {
        // Negative integers are kept in two's complement.
        uint64_t number = 0;
        plist_get_uint_val(node, &number);
        return static_cast<int64_t>(number);
    }
    case PLIST_UID: {
        uint64_t number = 0;
        plist_get_uid_val(node, &number);
        return static_cast<int64_t>(number);
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        return number;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;  // since the reference date 2001-01-01
        plist_get_date_val(node, &seconds, &micros);
        return Clock::kReferenceDateSince1970 + double(seconds) + double(micros) / 1e6;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        std::vector<uint8_t> data(bytes, bytes + length);
        std::free(bytes);
        return json::binary(std::move(data));
    }
    default:
        return json();
    }
}

plist_t fromJson(const json& value) {
    switch (value.type()) {
    case json::value_t::object: {
        plist_t dict = plist_new_dict();
        for (const auto& [key, item] : value.items()) plist_dict_set_item(dict, key.c_str(), fromJson(item));
        return dict;
    }
    case json::value_t::array: {
        plist_t array = plist_new_array();
        for (const auto& item : value) plist_array_append_item(array, fromJson(item));
        return array;
    }
    case json::value_t::string:
        return plist_new_string(value.get_ref<const std::string&>().c_str());
    case json::value_t::boolean:
        return plist_new_bool(value.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
        return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    case json::value_t::number_unsigned:
        return plist_new_uint(value.get<uint64_t>());
    case json::value_t::number_float:
        return plist_new_real(value.get<double>());
    case json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    default:
        return nullptr;
    }
}

}  // namespace

bool PropertyList::isPropertyListText(std::string_view text) { return text.find('\0') == std::string_view::npos; }

bool PropertyList::isPropertyListValue(const json& value) {
    switch (value.type()) {
    case json::value_t::object:
        for (const auto& [key, item] : value.items())
            if (!isPropertyListText(key) || !isPropertyListValue(item)) return false;
        return true;
    case json::value_t::array:
        for (const auto& item : value)
            if (!isPropertyListValue(item)) return false;
        return true;
    case json::value_t::string:
        return isPropertyListText(value.get_ref<const std::string&>());
    case json::value_t::null:
    case json::value_t::discarded:
        return false;
    default:
        return true;
    }
}

std::optional<json> PropertyList::decode(const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &root);
    if (root == nullptr) return std::nullopt;
    PlistHolder holder(root);
    if (holdsTextWithNul(root)) return std::nullopt;
    return toJson(root);
}

std::optional<std::vector<uint8_t>> PropertyList::encodeXml(const json& value) {
    if (!isPropertyListValue(value)) return std::nullopt;
    PlistHolder root(fromJson(value));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(root.get()), &xml, &length);
    if (xml == nullptr) return std::nullopt;
    std::vector<uint8_t> bytes(xml, xml + length);
    plist_to_xml_free(xml);
    return bytes;
}

}  // namespace tovik::kit::storage
