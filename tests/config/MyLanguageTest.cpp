/*
 * Looks texts up in language tables that SetUp builds, and checks how the language in use is
 * chosen: from LANG at the first lookup, or by setLanguage afterwards. A key that the chosen
 * language's default table lacks comes back as the caller's own fallback text.
 */
#include "config/MyLanguage.h"
#include "kit/log/Log.h"

#include "support/LanguageResources.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tovik {
namespace {

// Each case runs in its own process, so the first use sees the environment the
// case prepares.
class MyLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same language gets two tables with different keys, so a lookup shows which of them
        // was read.
        languages_.addTable("de", "messages", "msgid \"greeting\"\nmsgstr \"Hallo\"\n");
        languages_.addTable("de", "tovik", "msgid \"client_only\"\nmsgstr \"Nur tovik\"\n");
        languages_.addTable("pt-BR", "messages", "msgid \"greeting\"\nmsgstr \"Ola\"\n");
        languages_.addTable("it", "tovik", "msgid \"greeting\"\nmsgstr \"Ciao\"\n");  // no default table
    }

    test::LanguageResources languages_;
};

TEST_F(MyLanguageTest, TheFirstUseTakesTheFirstPreferredLanguageAsWritten) {
    // Must be set before the first get(). The value pt_BR.UTF-8 has to find the folder pt-BR.
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(MyLanguage::get("greeting", "Hello"), "Ola");
}

TEST_F(MyLanguageTest, WithoutAPreferredLanguageEveryTextIsTheFallback) {
    EXPECT_EQ(MyLanguage::get("greeting", "Hello"), "Hello");
}

TEST_F(MyLanguageTest, SetLanguageReplacesTheFolder) {
    setenv("LANG", "pt_BR.UTF-8", 1);
    kit::log::Capture capture;
    struct Case {
        std::string code;
        std::string key;
        std::string text;
    };
    // The cases share one process and run in order, so a code without a usable table must not
    // leave the previous language's texts behind, and a good code must work again after it.
    const Case cases[] = {
        {"de", "greeting", "Hallo"},
        {"de", "client_only", "fallback"},  // the client's table is not the default one
        {"de", "missing", "fallback"},
        {"it", "greeting", "fallback"},
        {"xx", "greeting", "fallback"},
        {"../de", "greeting", "fallback"},
        {"pt-BR", "greeting", "Ola"},
    };
    for (const auto& c : cases) {
        MyLanguage::setLanguage(c.code);
        EXPECT_EQ(MyLanguage::get(c.key, "fallback"), c.text) << c.code << " " << c.key;
        EXPECT_TRUE(capture.contains("preferredLang: " + c.code));
    }
}

}  // namespace
}  // namespace tovik
