#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/SourceFolders.h"
#include "foundation/StringTable.h"
#include "foundation/SystemHelper.h"

// Every key the client's code passes to the string table has an English text, so no
// screen shows a raw key such as "talkscreen_echo_text". The keys are read from the
// sources: the literal first argument of each localize call (each branch of a choice
// between literals) and the literal lists of the key tables (names ending in "Key" or
// "Keys", and the history's channel-action kinds).
namespace tovik {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The index just past the string literal that starts at begin (at its quote).
size_t endOfLiteral(const std::string& text, size_t begin) {
    size_t i = begin + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return i + 1;
}

// The text between the bracket at open and its partner, literals skipped whole.
std::string bracketed(const std::string& text, size_t open, char opening, char closing, bool toFirstComma) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '"') {
            i = endOfLiteral(text, i) - 1;
        } else if (text[i] == opening || (opening == '(' && (text[i] == '{' || text[i] == '['))) {
            ++depth;
        } else if (text[i] == closing || (closing == ')' && (text[i] == '}' || text[i] == ']'))) {
            if (--depth == 0) return text.substr(open + 1, i - open - 1);
        } else if (toFirstComma && depth == 1 && text[i] == ',') {
            return text.substr(open + 1, i - open - 1);
        }
    }
    return {};
}

// The literals of the text outside any call in it (the keys of a choice, not the
// arguments of a call nested in it); empty ones left out.
std::vector<std::string> literalsIn(const std::string& text) {
    std::vector<std::string> literals;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')') --depth;
        if (text[i] != '"') continue;
        const size_t end = endOfLiteral(text, i);
        if (depth == 0 && end - i > 2) literals.push_back(text.substr(i + 1, end - i - 2));
        i = end - 1;
    }
    return literals;
}

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The declaration that ends just before position (spaces, "=" and "[]" skipped): its
// type's last word and its name.
struct Declared {
    std::string type;
    std::string name;
};
Declared declaredBefore(const std::string& text, size_t position) {
    auto wordEndingAt = [&](size_t& end) {
        while (end > 0 && (std::isspace(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '=' ||
                           text[end - 1] == ']' || text[end - 1] == '['))
            --end;
        size_t begin = end;
        while (begin > 0 && isIdentifierChar(text[begin - 1])) --begin;
        std::string word = text.substr(begin, end - begin);
        end = begin;
        return word;
    };
    size_t end = position;
    std::string name = wordEndingAt(end);
    return {wordEndingAt(end), name};
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Keys by the first file that uses each.
using KeyUses = std::map<std::string, std::string>;

void collectKeys(const std::string& text, const std::string& file, KeyUses& keys) {
    for (const char* call : {"localize(", "localizedSentence("}) {
        const std::string needle = call;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
            if (at > 0 && isIdentifierChar(text[at - 1])) continue;
            const std::string argument = bracketed(text, at + needle.size() - 1, '(', ')', true);
            // A key put together from pieces is not one the sources can check.
            if (argument.find('+') != std::string::npos) continue;
            for (const auto& key : literalsIn(argument)) keys.emplace(key, file);
        }
    }
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
        const Declared declared = declaredBefore(text, at);
        // The screens' tables of keys, and the history's kinds of channel action.
        const bool screens = file.rfind("ui/", 0) == 0 || file.rfind("present/", 0) == 0;
        const bool keyTable = (screens && (endsWith(declared.name, "Key") || endsWith(declared.name, "Keys") ||
                                           declared.name == "keys")) ||
                              (declared.type == "Kind" && file.rfind("history/", 0) == 0);
        if (!keyTable) continue;
        for (const auto& key : literalsIn(bracketed(text, at, '{', '}', false))) keys.emplace(key, file);
    }
}

KeyUses keysOfSources() {
    KeyUses keys;
    const fs::path sources = test::projectFolder() / "src";
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
        const std::string relative = fs::relative(path, sources).string();
        // The kit is below the string table, and the wire names are not texts.
        if (relative.rfind("kit/", 0) == 0 || relative.rfind("wire/", 0) == 0) continue;
        collectKeys(readFile(path), relative, keys);
    }
    return keys;
}

std::optional<StringTable> englishTable() {
    return StringTable::load(test::resourcesFolder() / "en.lproj/tovik.po");
}

TEST(StringTableKeys, TheCollectorFindsKeysInCallsChoicesAndTables) {
    KeyUses keys;
    collectKeys(R"(a = SystemHelper::localize("plain_key");
        b = SystemHelper::localize(on ? "choice_on" : "choice_off", "%x%", value("not_a_key"));
        d = SystemHelper::localize(SystemHelper::localize(family.key, "%count%", n), "%moderator%", name);
        c = SystemHelper::localize(std::string("prefix_") + kind);
        static const std::vector<std::string> keys = {"table_one", "table_two"};
        const Kind kMute{7, code(), true, "kind_key"};
        const char* toolIdentifiers[] = {"identifier"};)",
                "ui/Sample.cpp", keys);
    collectKeys(R"(const Kind kMute{7, code(), true, "kind_key"};)", "history/Sample.cpp", keys);
    std::vector<std::string> found;
    for (const auto& [key, file] : keys) found.push_back(key);
    EXPECT_EQ(found, (std::vector<std::string>{"choice_off", "choice_on", "kind_key", "plain_key", "table_one",
                                               "table_two"}));
}

TEST(StringTableKeys, EveryKeyTheCodeShowsHasAnEnglishText) {
    auto table = englishTable();
    ASSERT_TRUE(table.has_value());
    const KeyUses keys = keysOfSources();
    // The sources use hundreds of keys; a collector that found few would prove nothing.
    ASSERT_GT(keys.size(), 400u);
    for (const auto& [key, file] : keys) {
        EXPECT_TRUE(table->lookup(key).has_value()) << "no English text for \"" << key << "\" (" << file << ")";
    }
}

TEST(StringTableKeys, EveryTextWithTheApplicationNameShowsTovik) {
    auto table = englishTable();
    ASSERT_TRUE(table.has_value());
    for (const std::string key : {"label_welcome_thankyou", "existing_account", "new_account", "info_disconnected",
                                  "app_is_offline", "email_channel_invite_subject"}) {
        ASSERT_TRUE(table->lookup(key).has_value()) << key;
        ASSERT_NE(table->lookup(key)->find("%appname%"), std::string::npos) << key;
        const std::string shown = SystemHelper::localize(key);
        EXPECT_EQ(shown.find("%appname%"), std::string::npos) << key << ": " << shown;
        EXPECT_NE(shown.find("Tovik"), std::string::npos) << key << ": " << shown;
    }
}

}  // namespace
}  // namespace tovik
