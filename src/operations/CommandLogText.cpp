/*
 * Turns a command into one line of JSON text after copying it without its secret keys; the command
 * itself is left unchanged.
 */
#include "operations/CommandLogText.h"

#include <array>
#include <string_view>

namespace tovik {
namespace {

constexpr std::array<std::string_view, 5> kSecretKeys = {"passwordOnlyHash", "passhash", "ph", "passwordhash", "code"};

nlohmann::json withoutSecrets(const nlohmann::json& value) {
    if (value.is_array()) {
        auto copy = nlohmann::json::array();
        for (const auto& element : value) copy.push_back(withoutSecrets(element));
        return copy;
    }
    if (!value.is_object()) return value;
    auto copy = nlohmann::json::object();
    for (const auto& [key, element] : value.items()) {
        bool secret = false;
        // Whole keys are compared, case included: "code" is dropped with everything under it,
        // "codes" stays.
        for (const auto name : kSecretKeys) secret = secret || key == name;
        if (!secret) copy[key] = withoutSecrets(element);
    }
    return copy;
}

}  // namespace

std::string commandLogText(const nlohmann::json& command) {
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw.
    return withoutSecrets(command).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tovik
