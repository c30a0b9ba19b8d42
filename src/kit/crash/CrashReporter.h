#pragma once

#include <map>
#include <string>
#include <vector>

namespace tovik::kit::crash {

// The crash reporter: the recent log lines, the custom values and the user
// identifier that would travel with a crash report. This stand-in keeps the last
// kKeptLines lines and the values in memory and uploads nothing.
// Any thread may call it.
class CrashReporter {
public:
    static constexpr size_t kKeptLines = 1000;

    static void log(const std::string& line);
    // The kept lines, oldest first.
    static std::vector<std::string> recentLines();

    // A named value for the reports; a later value for a key replaces the earlier.
    static void setCustomValue(const std::string& key, const std::string& value);
    static std::map<std::string, std::string> customValues();
    static void setUserIdentifier(const std::string& identifier);
    static std::string userIdentifier();
};

}  // namespace tovik::kit::crash
