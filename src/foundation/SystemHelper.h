#pragma once

#include <optional>
#include <string>

namespace tovik {

// Process-wide helpers shared by the screens, the hub and the configuration.
// Class operations only. Each group of operations is defined in its own .cpp
// file; a group's state is made once, on first use, by whichever thread gets
// there first, and only read afterwards, so every operation may be called from
// any thread.
class SystemHelper {
public:
    SystemHelper() = delete;

    // --- Localization, language and locale (SystemHelperLocalization.cpp) ---
    // The user-interface language comes from the environment (LANGUAGE, LC_ALL,
    // LC_MESSAGES, LANG), the country and the metric flag from LC_ALL,
    // LC_MEASUREMENT, LANG. Texts come from the string table "tovik" of the
    // language folder "<code>.lproj" among the bundled resources.

    // The text for the key in the chosen language; the key itself when the table
    // has no text for it or no language could be loaded.
    static std::string localize(const std::string& key);
    // The same text with every occurrence of placeholder (such as "%count%")
    // replaced by text; with no text, the looked-up text unchanged.
    static std::string localize(const std::string& key, const std::string& placeholder,
                                const std::optional<std::string>& text);
    // Loads the language folder "<code>.lproj". On success it becomes the language
    // of every lookup and the answer is true; otherwise nothing changes. Only the
    // set-up calls it.
    static bool setLanguage(const std::string& code);
    // The chosen language code: "en", "de", "pt-br", "zh-Hans", "fr-CA", ...
    static std::string getLanguageId();
    // The locale's country code as written ("US", "gb"), or empty when it has none.
    static std::string countryCode();
    // False for the countries that measure in miles and for a locale without country.
    static bool isMetric();
    // One line for problem reports: the language folder, whether a table is loaded,
    // and a sample text that shows which language lookups really deliver.
    static std::string reportLanguage();
    // "Yes" or "No".
    static std::string boolString(bool value);

    // --- Presentation helpers (each group in its own .cpp file) ---
};

}  // namespace tovik
