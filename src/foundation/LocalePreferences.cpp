#include "foundation/LocalePreferences.h"

#include <strings.h>

#include <cstdlib>

namespace tovik {
namespace {

std::string firstSet(const LocalePreferences::Lookup& lookup, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = lookup(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

bool isPortable(const std::string& locale) { return locale.empty() || locale == "C" || locale == "POSIX"; }

std::string withoutCodesetAndModifier(const std::string& locale) {
    return locale.substr(0, locale.find_first_of(".@"));
}

}  // namespace

LocalePreferences::Lookup LocalePreferences::processEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

std::string LocalePreferences::tagFromLocaleName(const std::string& locale) {
    std::string base = withoutCodesetAndModifier(locale);
    std::string language = base.substr(0, base.find('_'));
    std::string region = base.size() > language.size() ? base.substr(language.size() + 1) : std::string();
    if (region.empty()) return language;
    // Chinese locales name a region; the script follows from it.
    if (language == "zh") {
        bool traditional = region == "TW" || region == "HK" || region == "MO";
        return language + (traditional ? "-Hant-" : "-Hans-") + region;
    }
    return language + "-" + region;
}

std::optional<std::string> LocalePreferences::preferredLanguage(const Lookup& lookup) {
    std::string messages = firstSet(lookup, {"LC_ALL", "LC_MESSAGES", "LANG"});
    if (isPortable(messages)) return std::nullopt;
    std::string list = firstSet(lookup, {"LANGUAGE"});
    std::size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        std::size_t end = list.find(':', start);
        std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!isPortable(entry)) return tagFromLocaleName(entry);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return tagFromLocaleName(messages);
}

std::optional<std::string> LocalePreferences::countryCode(const Lookup& lookup) {
    std::string locale = withoutCodesetAndModifier(firstSet(lookup, {"LC_ALL", "LC_MEASUREMENT", "LANG"}));
    std::size_t underscore = locale.find('_');
    if (underscore == std::string::npos || underscore + 1 >= locale.size()) return std::nullopt;
    return locale.substr(underscore + 1);
}

std::string LocalePreferences::languageIdFor(const std::optional<std::string>& preferred) {
    if (!preferred || preferred->size() < 2) return "en";
    std::string code = preferred->substr(0, 2);
    if (strcasecmp(code.c_str(), "pt") == 0) return "pt-br";
    if (strcasecmp(code.c_str(), "zh") == 0) return preferred->rfind("zh-Hans", 0) == 0 ? "zh-Hans" : "zh";
    if (strcasecmp(code.c_str(), "fr") == 0) return "fr-CA";
    return code;
}

bool LocalePreferences::isMetricCountry(const std::optional<std::string>& country) {
    if (!country || country->empty()) return false;
    for (const char* imperial : {"US", "MM", "LR"})
        if (strcasecmp(country->c_str(), imperial) == 0) return false;
    return true;
}

}  // namespace tovik
