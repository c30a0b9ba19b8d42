/*
 * Checks how SystemHelper picks a language from the environment, loads its tables from the
 * resources folder and looks up texts in them. Each case first writes its tables and sets its
 * variables, and only then calls SystemHelper, because the first call fixes the language. The
 * localize calls read the "tovik" table and fall back to the key; get reads the "messages" table
 * and falls back to the text its caller supplies.
 */
#include "foundation/SystemHelper.h"
#include "kit/log/Log.h"

#include "support/LanguageResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tovik {
namespace {

// Each case runs in its own process, so SystemHelper's one-time set-up sees the
// environment and the resources folder that the case prepares.
class SystemHelperLocalization : public ::testing::Test {
protected:
    void addLanguage(const std::string& code, const std::string& entries) { languages_.addTable(code, "tovik", entries); }

    test::LanguageResources languages_;
    // Refers into languages_, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const std::filesystem::path& resources_ = languages_.folder();
};

TEST_F(SystemHelperLocalization, UsesTheEnvironmentsLanguageAndCountry) {
    addLanguage("en", "msgid \"options_feedback\"\nmsgstr \"Feedback\"\n");
    addLanguage("pt-br", "msgid \"options_feedback\"\nmsgstr \"Comentarios\"\n"
                         "msgid \"x_total_pending\"\nmsgstr \"%count% pendentes, %count% no total\"\n");
    // The language and the country are settled separately: pt finds its texts in the pt-br table,
    // while the country stays PT and with it the metric units.
    setenv("LANG", "pt_PT.UTF-8", 1);
    EXPECT_EQ(SystemHelper::getLanguageId(), "pt-br");
    EXPECT_EQ(SystemHelper::countryCode(), "PT");
    EXPECT_TRUE(SystemHelper::isMetric());
    EXPECT_EQ(SystemHelper::localize("options_feedback"), "Comentarios");
    EXPECT_EQ(SystemHelper::localize("x_total_pending", "%count%", "3"), "3 pendentes, 3 no total");
    // With no value to put in, the placeholders stay in the text.
    EXPECT_EQ(SystemHelper::localize("x_total_pending", "%count%", std::nullopt),
              "%count% pendentes, %count% no total");
    // The inserted value contains the placeholder itself. It must not be searched again, or the
    // replacement would never come to an end.
    EXPECT_EQ(SystemHelper::localize("x_total_pending", "%count%", "%count%%count%"),
              "%count%%count% pendentes, %count%%count% no total");
    EXPECT_EQ(SystemHelper::localize("no_such_key"), "no_such_key");
    EXPECT_EQ(SystemHelper::reportLanguage(),
              "Language Path: " + (resources_ / "pt-br.lproj").string() + " validBundle: Yes Text:Comentarios\n");
}

TEST_F(SystemHelperLocalization, FallsBackToEnglishWhenTheLanguageIsMissing) {
    addLanguage("en", "msgid \"options_feedback\"\nmsgstr \"Feedback\"\n");
    setenv("LANG", "en_US.UTF-8", 1);
    // LANGUAGE outranks LANG for the choice of texts, so de is tried first and found missing. The
    // country still comes from LANG, hence US and no metric units.
    setenv("LANGUAGE", "de_AT", 1);
    // Opened before the first SystemHelper call, since the warning is written during set-up.
    kit::log::Capture capture;
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
    EXPECT_TRUE(capture.contains("[SH]->init failed to load language de defaulting to english"));
    EXPECT_EQ(SystemHelper::localize("options_feedback"), "Feedback");
    EXPECT_FALSE(SystemHelper::isMetric());
}

TEST_F(SystemHelperLocalization, WithNoTablesEveryKeyShowsItself) {
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
    EXPECT_EQ(SystemHelper::localize("options_feedback"), "options_feedback");
    // Placeholders are filled in even when the key itself serves as the text.
    EXPECT_EQ(SystemHelper::localize("a %x% b", "%x%", "y"), "a y b");
    EXPECT_EQ(SystemHelper::reportLanguage(), "Language Path: (null) validBundle: No Text:options_feedback\n");
}

TEST_F(SystemHelperLocalization, ABrokenTableCountsAsMissing) {
    // The closing quote is missing, so the table cannot be read and de is passed over at start-up.
    addLanguage("de", "msgid \"options_feedback\"\nmsgstr \"unterminated\n");
    addLanguage("en", "msgid \"options_feedback\"\nmsgstr \"Feedback\"\n");
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
    EXPECT_EQ(SystemHelper::localize("options_feedback"), "Feedback");
    // A failed switch returns false and leaves the current language in place.
    EXPECT_FALSE(SystemHelper::setLanguage("de"));
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
}

// get() reads the language folder's default table, never the client's "tovik" one.
TEST_F(SystemHelperLocalization, GetReadsTheDefaultTableOfTheChosenLanguage) {
    // The "tovik" table is what makes de eligible as a language; without it the ASSERT below would
    // stop the case.
    addLanguage("de", "msgid \"only_tovik\"\nmsgstr \"Nur tovik\"\n");
    languages_.addTable("de", "messages", "msgid \"greeting\"\nmsgstr \"Hallo\"\nmsgid \"blank\"\nmsgstr \"\"\n");
    setenv("LANG", "de_DE.UTF-8", 1);
    ASSERT_EQ(SystemHelper::getLanguageId(), "de");
    // An entry with an empty translation counts as untranslated and yields the fallback, just like
    // a key that is absent.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"greeting", "Hello", "Hallo"},
        {"only_tovik", "fallback", "fallback"},
        {"blank", "untranslated", "untranslated"},
        {"missing", "", ""},
    };
    for (const auto& [key, alter, expected] : cases) EXPECT_EQ(SystemHelper::get(key, alter), expected) << key;
}

TEST_F(SystemHelperLocalization, GetWithoutALanguageOrDefaultTableGivesTheFallback) {
    languages_.addTable("fr-CA", "messages", "msgid \"greeting\"\nmsgstr \"Bonjour\"\n");  // no "tovik" table
    addLanguage("en", "msgid \"greeting\"\nmsgstr \"Hi\"\n");
    setenv("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
    // Neither "Bonjour" nor "Hi" may appear: fr-CA was not chosen for want of a "tovik" table, and
    // en holds its greeting in the table that get does not read.
    EXPECT_EQ(SystemHelper::get("greeting", "Hello"), "Hello");
}

// Runs without the fixture, so the texts come from the real resources and not from tables written
// by the case.
TEST(SystemHelperShippedTable, EnglishTextsComeFromTheResources) {
    setenv("LANG", "en_GB.UTF-8", 1);
    EXPECT_EQ(SystemHelper::getLanguageId(), "en");
    EXPECT_EQ(SystemHelper::localize("error_unknown"), "Something went wrong.");
    EXPECT_EQ(SystemHelper::boolString(true), "Yes");
    EXPECT_EQ(SystemHelper::boolString(false), "No");
}

}  // namespace
}  // namespace tovik
