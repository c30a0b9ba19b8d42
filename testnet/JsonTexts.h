#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tovik::testnet {

// The texts a command gives under one key: a single text, or those of an array (what
// else the array holds is passed over); none for anything else.
inline std::vector<std::string> textsOf(const nlohmann::json& value) {
    if (value.is_string()) return {value.get<std::string>()};
    std::vector<std::string> texts;
    if (value.is_array())
        for (const auto& item : value)
            if (item.is_string()) texts.push_back(item.get<std::string>());
    return texts;
}

// textsOf() the value under the key of an object; none where the key is absent.
inline std::vector<std::string> textsAt(const nlohmann::json& object, const std::string& key) {
    const auto found = object.find(key);
    return found == object.end() ? std::vector<std::string>{} : textsOf(*found);
}

}  // namespace tovik::testnet
