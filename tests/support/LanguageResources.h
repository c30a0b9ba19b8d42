#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovik::test {

// A resources folder of the test's own (TOVIK_RESOURCES) with no language yet, and
// an environment that names no language or country until the test sets one.
class LanguageResources {
public:
    LanguageResources() : folder_(std::filesystem::path(std::getenv("TOVIK_HOME")) / "bundle") {
        std::filesystem::create_directories(folder_);
        setenv("TOVIK_RESOURCES", folder_.c_str(), 1);
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_MEASUREMENT", "LANG"}) unsetenv(name);
    }

    // Writes the string table "<table>.po" of the language folder "<code>.lproj".
    void addTable(const std::string& code, const std::string& table, const std::string& entries) const {
        std::filesystem::create_directories(languageFolder(code));
        std::ofstream(languageFolder(code) / (table + ".po")) << entries;
    }
    std::filesystem::path languageFolder(const std::string& code) const { return folder_ / (code + ".lproj"); }
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace tovik::test
