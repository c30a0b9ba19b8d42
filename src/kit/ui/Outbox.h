#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovik::kit::ui {

// Where the composers put what a person sends or saves: one JSON file a message in
// "Outbox" in the data folder, drafts in its "Drafts" folder. Nothing leaves the
// machine. Main thread only.
class Outbox {
public:
    static std::filesystem::path folder();
    static std::filesystem::path draftsFolder();
    // Writes the message as the next file of the kind ("mail", "message", "post");
    // false, with the reason in error, when it cannot be written.
    static bool put(const std::string& kind, const nlohmann::json& message, bool draft, std::string* error = nullptr);
    // What is there, oldest first.
    static std::vector<nlohmann::json> sent();
    static std::vector<nlohmann::json> drafts();
};

}  // namespace tovik::kit::ui
