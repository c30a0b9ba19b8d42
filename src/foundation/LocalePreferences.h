#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tovik {

// The user's language and country as the environment states them, and the
// client's rules for turning them into a language code and the metric flag.
// Pure functions; the environment is read through `lookup` so tests can give
// their own.
class LocalePreferences {
public:
    using Lookup = std::function<const char*(const char*)>;
    static Lookup processEnvironment();

    // The first preferred language as a language tag ("pt-BR", "zh-Hans-CN",
    // "de"): the first entry of LANGUAGE, else the messages locale (LC_ALL, else
    // LC_MESSAGES, else LANG) without codeset and modifier. Nothing when the
    // messages locale is unset, "C" or "POSIX" (which also silences LANGUAGE).
    static std::optional<std::string> preferredLanguage(const Lookup& lookup);
    // The country of the locale for measurement (LC_ALL, else LC_MEASUREMENT,
    // else LANG) as written ("US" of "en_US.UTF-8"); nothing when it names none.
    static std::optional<std::string> countryCode(const Lookup& lookup);

    // The client's language code for a preferred language: "en" when there is none
    // or it is shorter than two characters, "pt-br" for Portuguese, "zh-Hans" for
    // simplified Chinese and "zh" for other Chinese, "fr-CA" for French, else its
    // first two characters as written.
    static std::string languageIdFor(const std::optional<std::string>& preferred);
    // False for "US", "MM", "LR" (any case) and for no country; true otherwise.
    static bool isMetricCountry(const std::optional<std::string>& country);

    // A POSIX locale name ("zh_TW.UTF-8@mod") as a language tag ("zh-Hant-TW").
    static std::string tagFromLocaleName(const std::string& locale);
};

}  // namespace tovik
