/*
 * Tests the reading of PO text into a lookup table, first from literals and then from the English
 * table in the resources folder. A lookup answers nothing for a key without a usable text, so
 * callers can tell that from a real one. Text that breaks the format gives no table at all, and an
 * error that mentions the line.
 */
#include "drivers/SourceFolders.h"
#include "foundation/StringTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace tovik {
namespace {

TEST(StringTable, ReadsEntriesWithEscapesAndContinuations) {
    auto table = StringTable::parse(R"(# comment
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#. a note for translators
msgid "greeting"
msgstr "Hello \"%user%\"\n"

msgid "long"
msgstr ""
"first part, "
"second part"

msgid "untranslated"
msgstr ""

msgid "apples"
msgid_plural "apples"
msgstr[0] "one apple"
msgstr[1] "%count% apples"
)");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->lookup("greeting"), "Hello \"%user%\"\n");
    // The quoted lines after an empty msgstr are joined to it, so an entry counts as untranslated
    // only if none follow.
    EXPECT_EQ(table->lookup("long"), "first part, second part");
    EXPECT_EQ(table->lookup("untranslated"), std::nullopt);
    EXPECT_EQ(table->lookup(""), std::nullopt);
    EXPECT_EQ(table->lookup("apples"), std::nullopt);
    // Just "greeting" and "long" count. The header with its empty id, the untranslated entry and
    // the plural entry are left out.
    EXPECT_EQ(table->size(), 2u);
}

TEST(StringTable, RefusesTextThatIsNoPoFile) {
    const char* broken[] = {
        "msgid \"a\"\nmsgstr \"unterminated\n",
        "msgid \"a\"\nmsgstr \"bad \\q escape\"\n",
        "msgstr \"without id\"\n",
        "\"floating text\"\n",
        "key = value\n",
        "msgid \"a\"\nmsgstr \"b\" trailing\n",
        "msgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n",
    };
    for (const char* text : broken) {
        std::string error;
        EXPECT_FALSE(StringTable::parse(text, &error)) << text;
        EXPECT_NE(error.find("line"), std::string::npos);
    }
}

TEST(StringTable, TheShippedEnglishTableLoadsWithEachKeyOnce) {
    const std::string path = test::resourcesFolder().string() + "/en.lproj/tovik.po";
    auto table = StringTable::load(path);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->lookup("error_update_hint").value_or("").find("%link%") != std::string::npos, true);
    // A key given twice shows only one of its texts (the last), whichever was meant.
    std::ifstream file(path);
    // The parsed table can't show a repeated key, so the file is read again as plain lines.
    std::set<std::string> keys;
    for (std::string line; std::getline(file, line);) {
        // The blank after msgid keeps msgid_plural lines out. Just this one line is compared, so
        // an id has to begin on it and not on a continuation line.
        if (line.rfind("msgid ", 0) != 0) continue;
        EXPECT_TRUE(keys.insert(line).second) << line;
    }
}

}  // namespace
}  // namespace tovik
