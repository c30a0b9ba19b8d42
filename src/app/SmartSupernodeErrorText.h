#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tovik {

// What a failed smart-supernode edit is called in its "command failed" toast: a
// mute or unmute by its data, a contact or channel edit by its command and item,
// any other command by its own name. None for a list edit or an edit whose data
// names nothing the user would know.
class SmartSupernodeErrorText {
public:
    static std::optional<std::string> nameOf(const std::string& command, const nlohmann::json& data);
    // The whole toast text, or none.
    static std::optional<std::string> textFor(const std::string& command, const nlohmann::json& data);

    SmartSupernodeErrorText() = delete;
};

}  // namespace tovik
