/*
 * Checks how LocalePreferences picks a language, a country and the metric flag from locale
 * environment variables. The variables come from a map through a lookup function, so the real
 * environment of the process plays no part. Language cases run in two steps: the variables give a
 * tag such as "pt-PT", and the tag gives a language id such as "pt-br".
 */
#include "foundation/LocalePreferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tovik {
namespace {

using Environment = std::map<std::string, std::string>;

// The lookup refers to the map and returns pointers into it, so the map must outlive it. An unset
// name gives nullptr, as getenv does, which keeps it distinct from a variable set to empty text.
LocalePreferences::Lookup lookupIn(const Environment& environment) {
    return [&environment](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
}

struct LanguageCase {
    Environment environment;
    std::optional<std::string> preferred;
    std::string languageId;
};

TEST(LocalePreferences, ChoosesTheLanguageFromTheEnvironment) {
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty LC_ALL is passed over.
    // LANGUAGE is a list tried in order, so ":C:de" gives "de", but it is ignored when the locale
    // is POSIX. Encoding and modifier are cut off. For Chinese a script is added from the country:
    // zh_CN becomes "zh-Hans-CN", then "zh-Hans".
    const LanguageCase cases[] = {
        {{{"LANG", "pt_PT.UTF-8"}}, "pt-PT", "pt-br"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt-BR", "pt-br"},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh-Hant-TW", "zh"},
        {{{"LANG", "zh_CN"}}, "zh-Hans-CN", "zh-Hans"},
        {{{"LANG", "zh"}}, "zh", "zh"},
        {{{"LANG", "fr_FR.UTF-8"}}, "fr-FR", "fr-CA"},
        {{{"LANG", "de_AT.UTF-8@euro"}}, "de-AT", "de"},
        {{{"LANG", "C"}}, std::nullopt, "en"},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "de"}}, std::nullopt, "en"},
        {{}, std::nullopt, "en"},
        {{{"LANG", "x"}}, "x", "en"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "pt_BR:en"}}, "pt-BR", "pt-br"},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", ":C:de"}}, "de", "de"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA.UTF-8"}}, "fr-CA", "fr-CA"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_CA"}, {"LC_ALL", "it_IT.UTF-8"}}, "it-IT", "it"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_ALL", ""}}, "en-US", "en"},
    };
    for (const auto& c : cases) {
        auto preferred = LocalePreferences::preferredLanguage(lookupIn(c.environment));
        EXPECT_EQ(preferred, c.preferred) << c.environment.begin()->second;
        EXPECT_EQ(LocalePreferences::languageIdFor(preferred), c.languageId);
    }
}

TEST(LocalePreferences, LanguageIdKeepsTheCaseAsWrittenAndMapsIgnoringIt) {
    // Without a special mapping the language part is returned as written, here in capitals.
    EXPECT_EQ(LocalePreferences::languageIdFor("DE-de"), "DE");
    EXPECT_EQ(LocalePreferences::languageIdFor("PT"), "pt-br");
    EXPECT_EQ(LocalePreferences::languageIdFor("ZH-hans"), "zh");  // the script test minds case
    EXPECT_EQ(LocalePreferences::languageIdFor(""), "en");
}

TEST(LocalePreferences, CountryAndMetricFlag) {
    struct Case {
        Environment environment;
        std::optional<std::string> country;
        bool metric;
    };
    // LC_MEASUREMENT wins over LANG, and LC_ALL wins over both. The country keeps its case, yet
    // "us" is still recognized as not metric. Without a country the flag is false as well, so
    // false does not prove that a non-metric country was found.
    const Case cases[] = {
        {{{"LANG", "en_US.UTF-8"}}, "US", false},
        {{{"LANG", "en_us"}}, "us", false},
        {{{"LANG", "my_MM"}}, "MM", false},
        {{{"LANG", "en_LR.UTF-8"}}, "LR", false},
        {{{"LANG", "en_GB.UTF-8"}}, "GB", true},
        {{{"LANG", "de"}}, std::nullopt, false},
        {{{"LANG", "C"}}, std::nullopt, false},
        {{}, std::nullopt, false},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MEASUREMENT", "de_DE.UTF-8"}}, "DE", true},
        {{{"LC_MEASUREMENT", "de_DE.UTF-8"}, {"LC_ALL", "en_US"}}, "US", false},
    };
    for (const auto& c : cases) {
        auto country = LocalePreferences::countryCode(lookupIn(c.environment));
        EXPECT_EQ(country, c.country);
        EXPECT_EQ(LocalePreferences::isMetricCountry(country), c.metric);
    }
}

}  // namespace
}  // namespace tovik
