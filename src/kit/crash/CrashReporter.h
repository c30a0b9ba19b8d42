#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tovik::kit::crash {

// What would travel with a crash report: the recent log lines, the custom values,
// the user identifier, and the usage events (logins and sign-ups). This stand-in
// keeps them in memory, the lines and usage events up to a bound each, and uploads
// nothing. Any thread may call it.
class CrashReporter {
public:
    static constexpr size_t kKeptLines = 1000;
    static constexpr size_t kKeptUsageEvents = 1000;

    using Attributes = std::map<std::string, std::string>;

    // One login or sign-up, with the method it used, or a custom event by its name.
    struct UsageEvent {
        enum class Kind { Login, SignUp, Custom };
        Kind kind;
        std::string method;
        bool success;
        Attributes customAttributes;
        bool operator==(const UsageEvent&) const = default;
    };

    static void log(const std::string& line);
    // The kept lines, oldest first.
    static std::vector<std::string> recentLines();

    // Replaces the value kept under the key.
    static void setCustomValue(const std::string& key, const std::string& value);
    static Attributes customValues();

    static void setUserIdentifier(const std::string& identifier);
    // Empty until set.
    static std::string userIdentifier();

    static void logLogin(const std::string& method, bool success, const Attributes& customAttributes = {});
    static void logSignUp(const std::string& method, bool success, const Attributes& customAttributes = {});
    static void logCustomEvent(const std::string& name, const Attributes& customAttributes = {});
    // The kept usage events, oldest first.
    static std::vector<UsageEvent> usageEvents();
};

}  // namespace tovik::kit::crash
