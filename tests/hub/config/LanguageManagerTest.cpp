#include "config/Customization.h"
#include "config/LanguageManager.h"
#include "drivers/SourceFolders.h"
#include "foundation/SystemHelper.h"
#include "hub/ConfigurationSources.h"
#include "hub/TovikClient.h"
#include "signin/AccountManager.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tovik {
namespace {

TEST(LanguageManager, MapsEveryCodeToItsErrorTextAndHint) {
    struct Case {
        int64_t code;
        const char* error;
        const char* hint;
    };
    const Case cases[] = {
        {0, "error_sign_in_unavailable", "hint_try_again"},
        {1, "error_invalid_credentials", "error_invalid_credentials"},
        {3, "error_duplicate_username", "error_duplicate_username"},
        {4, "add_contact_duplicate", "add_contact_duplicate"},
        {6, "error_unknown", "hint_try_again"},
        {11, "error_kicked", "hint_dual_logon"},
        {15, "create_channel_duplicate", "create_channel_duplicate"},
        {17, "error_no_connection", "error_no_connection"},
        {21, "error_network_suspended", "hint_contact_support"},
        {23, "error_unknown", "error_unknown"},
        {26, "error_duplicate_username", "hint_try_again"},
        {38, "error_invalid_credentials_max", "hint_invalid_credentials_max"},
        {42, "login_server_invalid", "hint_login_server_invalid"},
        {45, "error_sign_in_unavailable", "hotspot_login_required"},
        {46, "error_unknown", "error_unknown"},
        {1000000, "error_unknown", "error_unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageManager::getErrorString(c.code), SystemHelper::localize(c.error)) << c.code;
        EXPECT_EQ(LanguageManager::getErrorDetailString(c.code), SystemHelper::localize(c.hint)) << c.code;
        EXPECT_NE(SystemHelper::localize(c.error), c.error) << "no English text for " << c.error;
        EXPECT_NE(SystemHelper::localize(c.hint), c.hint) << "no English text for " << c.hint;
    }
}

TEST(LanguageManager, EveryCodeHasAnEnglishSentence) {
    for (int64_t code = 0; code <= 50; ++code) {
        // A key shown as itself has no blank; every English text here has one.
        EXPECT_NE(LanguageManager::getErrorString(code).find(' '), std::string::npos) << code;
        EXPECT_NE(LanguageManager::getErrorDetailString(code).find(' '), std::string::npos) << code;
    }
}

TEST(LanguageManager, NegativeCodesHaveNoTexts) {
    for (int64_t code : {int64_t{-1}, int64_t{-45}, INT64_MIN}) {
        EXPECT_EQ(LanguageManager::getErrorString(code), "");
        EXPECT_EQ(LanguageManager::getErrorDetailString(code), "");
    }
}

TEST(LanguageManager, TheUpdateHintLinksTheMainPageOfTheCustomizationInForce) {
    installConfigurationSources();  // the hub's customization in force
    // A deployment whose main page names the language, so the two editions differ.
    auto folder = std::filesystem::path(std::getenv("TOVIK_HOME")) / "bundle";
    std::filesystem::copy(test::resourcesFolder(), folder, std::filesystem::copy_options::recursive);
    nlohmann::json deployment = nlohmann::json::parse(std::ifstream(folder / "deployment.json"));
    deployment["customization"]["mainUrl"] = "https://main.example/%lang%/";
    std::ofstream(folder / "deployment.json") << deployment.dump();
    setenv("TOVIK_RESOURCES", folder.c_str(), 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");

    std::string hint = LanguageManager::getErrorDetailString(12);
    EXPECT_EQ(hint, SystemHelper::localize("error_update_hint", "%link%", "https://main.example/%lang%/"));
    EXPECT_NE(hint.find("https://main.example/%lang%/"), std::string::npos);

    // An enterprise account without a network: its customization fetches nothing.
    test::activateStoredAccount(std::make_shared<AccountEntry>("carol", "", true));
    TovikClient::reloadCustomization();
    EXPECT_NE(LanguageManager::getErrorDetailString(12).find("https://main.example/de/"), std::string::npos);
}

}  // namespace
}  // namespace tovik
