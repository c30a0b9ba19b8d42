/*
 * Covers ThemeEntry, whose values sit in numbered slots, and themeFromJSON, which fills those
 * slots from a theme file. A slot's number is also its key's place in colorStrings(), and a slot
 * may hold a colour, a number, a text or nothing. The typed getters turn that into what the caller
 * needs and must cope with a value of the wrong kind. Log captures are made before the call they
 * watch, because what was skipped in a file shows only in the log. The entries for server themes
 * and cached images are tested at the end for how they compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "config/ImageCacheEntry.h"
#include "config/ServerThemeEntry.h"
#include "config/ThemeEntry.h"
#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

using kit::Color;
using nlohmann::json;
namespace fs = std::filesystem;

// A slot that is empty or holds a text or a number gives nullopt, so a wrong kind shows up as a
// failed comparison instead of an exception.
std::optional<Color> colorAt(const ThemeEntry& theme, int index) {
    ThemeValue value = theme.getThemeValue(index);
    if (auto* c = std::get_if<Color>(&value)) return *c;
    return std::nullopt;
}

TEST(ThemeEntryTest, BuiltInThemeHasTheDefaults) {
    ThemeEntry theme("");
    // Has to stop the test when it fails, since the next lines index up to 76, the last of the 77
    // keys.
    ASSERT_EQ(ThemeEntry::colorStrings().size(), 77u);
    EXPECT_EQ(ThemeEntry::colorStrings()[0], "version");
    EXPECT_EQ(ThemeEntry::colorStrings()[11], "navCellBackgroundColor");
    EXPECT_EQ(ThemeEntry::colorStrings()[76], "textButtonStyleColor");
    EXPECT_FLOAT_EQ(theme.getThemeVersion(), 1.0f);
    EXPECT_EQ(theme.getThemeDisplayName(), SystemHelper::localize("button_default_theme"));
    EXPECT_EQ(theme.getThemeDescription(), "Tovik default theme");
    struct Case {
        int index;
        Color color;
    };
    for (const Case& c : {Case{3, Color::rgb255(231, 231, 231)}, Case{15, Color::blackColor()},
                          Case{22, ThemeSettings::getDefaultTableGroupBackgroundColor()},
                          Case{25, Color::rgb255(72, 72, 72)}, Case{26, Color::rgb255(100, 100, 100)},
                          Case{27, Color::white(1.0 / 3.0)}, Case{35, Color::rgb255(128, 128, 128, 0.8)},
                          Case{54, Color::rgb255(108, 108, 108)}, Case{61, Color::white(0.5)},
                          Case{65, Color::rgb255(128, 128, 128, 0.5)}, Case{76, Color::rgb255(20, 105, 170)}}) {
        EXPECT_EQ(colorAt(theme, c.index), c.color) << c.index;
    }
    // This default is a pattern, not a plain colour, so it is not in the table of colour values
    // above.
    EXPECT_TRUE(colorAt(theme, 11)->isPattern());
    EXPECT_EQ(theme.getActivityIndicatorStyle(), 2);
    EXPECT_EQ(theme.getKeyboardAppearance(), 0);
    EXPECT_FALSE(theme.themePath());
}

// Gives each slot a value that tells its number, so a getter wired to the wrong slot shows at
// once: slot 15 holds red 0.15, and a getter for 15 that returned 0.16 would be reading slot 16.
TEST(ThemeEntryTest, EveryTypedGetterReadsItsOwnIndex) {
    ThemeEntry theme("probe");
    for (int i = 3; i < ThemeEntry::kKeyCount; ++i) theme.setValue(i, Color::rgb(i / 100.0, 0, 0));
    // Slots 64 and 75 are read as numbers, so the colours the loop put there must be replaced
    // before the checks run.
    theme.setValue(64, 64.0);
    theme.setValue(75, 75.0);
// The key list calls TOVIK_CHECK for each key, and its kind argument picks the check by token
// pasting: Color leads to TOVIK_CHECK_Color, Style to TOVIK_CHECK_Style. A new kind in the list
// won't compile here until it has such a macro.
#define TOVIK_CHECK_Color(index, Getter) EXPECT_EQ(theme.get##Getter(), Color::rgb(index / 100.0, 0, 0)) << #Getter;
#define TOVIK_CHECK_Style(index, Getter) EXPECT_EQ(theme.get##Getter(), index) << #Getter;
#define TOVIK_CHECK(index, key, Getter, kind, fallback) TOVIK_CHECK_##kind(index, Getter)
    TOVIK_THEME_KEYS(TOVIK_CHECK)
#undef TOVIK_CHECK
}

TEST(ThemeEntryTest, NamedThemeHasEmptyTexts) {
    ThemeEntry theme("dark");
    EXPECT_EQ(theme.getThemeDisplayName(), "");
    EXPECT_EQ(theme.getThemeDescription(), "");
    // An unset slot and the numbers just outside 0 to 76 all read as empty.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(theme.getThemeValue(1)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(theme.getThemeValue(-1)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(theme.getThemeValue(77)));
}

TEST(ThemeFromJsonTest, OneColourKeepsEveryOtherDefault) {
    kit::log::Capture capture;
    auto theme = ThemeSettings::themeFromJSON(json{{"name", "dark"}, {"backgroundColor", {{"red", 255}, {"green", 0}, {"blue", 0}}}});
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name(), "dark");
    EXPECT_EQ(theme->getBackgroundColor(), Color::rgb(1, 0, 0, 1));
    EXPECT_EQ(theme->getTextColor(), Color::rgb255(51, 51, 51));
    EXPECT_EQ(theme->getThemeDisplayName(), "");
    // Making a named theme also creates its folder under the themes directory, even though no file
    // was installed for it.
    EXPECT_EQ(theme->themePath(), (fs::path(ThemeSettings::getDirectory()) / "dark").string());
    EXPECT_TRUE(fs::is_directory(*theme->themePath()));
    int unknown = 0;
    for (const auto& text : capture.texts(kit::log::Info))
        if (text.starts_with("themeFromJSON - Unknown value (null) for  theme entry: ")) ++unknown;
    // Every key but backgroundColor is absent and logged once: 77 - 1 = 76. The count changes with
    // the number of keys.
    EXPECT_EQ(unknown, 76);
}

TEST(ThemeFromJsonTest, ValuesAreTakenByTheirKind) {
    kit::log::Capture capture;
    // Each entry has a different mismatch between the value's kind and what its key expects,
    // except textColor, which is complete.
    json file = {{"name", "odd"},
                 {"version", "2"},
                 {"textColor", {{"red", 0}, {"green", 0}, {"blue", 255}, {"alpha", 0.5}}},
                 {"buttonColor", {{"red", 0}, {"green", 0}, {"blue", 0}, {"alpha", 128}}},
                 {"tableHeaderTextColor", {{"red", 1}, {"green", 2}}},
                 {"activityIndicatorStyle", 0},
                 {"keyboardAppearance", {{"red", 1}, {"green", 2}, {"blue", 3}}},
                 {"urlTextColor", json::array({1, 2})},
                 {"navTableColor", 7}};
    auto theme = ThemeSettings::themeFromJSON(file);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->getThemeValue(0), ThemeValue(std::string("2")));
    // The text "2" is stored as it is, but the getter doesn't parse it and answers 1.0.
    EXPECT_FLOAT_EQ(theme->getThemeVersion(), 1.0f);
    EXPECT_EQ(theme->getTextColor(), Color::rgb(0, 0, 1, 0.5));
    // Red, green and blue are divided by 255 but alpha is not, so a file that writes alpha as a
    // byte gets 128, not 0.5.
    EXPECT_EQ(theme->getButtonColor()->alpha, 128);  // kept as read
    // Blue is missing, so the built-in colour stays and the gap is logged as an error.
    EXPECT_EQ(theme->getTableHeaderTextColor(), Color::rgb255(72, 72, 72));
    EXPECT_TRUE(capture.contains("Missing color for Theme [odd] value: tableHeaderTextColor", kit::log::Error));
    EXPECT_EQ(theme->getActivityIndicatorStyle(), 0);
    EXPECT_EQ(theme->getKeyboardAppearance(), 0);  // a colour where a number belongs
    // An array is no kind a slot can hold, so it is logged and the default kept.
    EXPECT_EQ(theme->getUrlTextColor(), Color::blueColor());
    EXPECT_TRUE(capture.contains("themeFromJSON - Unknown value [1,2] for  theme entry: urlTextColor", kit::log::Info));
    // A number is a valid kind and replaces the default colour, so this getter has nothing to
    // return. That differs from the array above, which leaves the default alone.
    EXPECT_EQ(theme->getNavTableColor(), std::nullopt);  // a number where a colour belongs
}

// A boolean is a number in a theme file; reading it as one threw.
TEST(ThemeFromJsonTest, BooleanValuesReadAsNumbers) {
    auto theme = ThemeSettings::themeFromJSON(json{{"name", "flags"}, {"version", false}, {"keyboardAppearance", true}});
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->getThemeValue(0), ThemeValue(0.0));
    EXPECT_EQ(theme->getKeyboardAppearance(), 1);
}

// A binary theme file's texts need not be UTF-8; logging such a value threw.
TEST(ThemeFromJsonTest, ValuesThatAreNotUtf8AreLoggedWithoutThrowing) {
    // A lone continuation byte is not valid UTF-8, and the JSON library's dump() throws on it
    // unless told to replace such bytes. The log then shows U+FFFD, the bytes EF BF BD, in its
    // place.
    const json notUtf8 = json::array({"\x80"});
    kit::log::Capture capture;
    auto theme = ThemeSettings::themeFromJSON(
        json{{"name", "odd"}, {"urlTextColor", notUtf8}, {"textColor", {{"red", notUtf8}, {"green", 1}}}});
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(capture.contains("themeFromJSON - Unknown value [\"\xEF\xBF\xBD\"] for  theme entry: urlTextColor",
                                 kit::log::Info));
    EXPECT_EQ(ThemeSettings::themeFromJSON(json{{"name", notUtf8}}), nullptr);
    EXPECT_TRUE(capture.contains("[Theme] Theme name is not a text: [\"\xEF\xBF\xBD\"]", kit::log::Error));
}

// A style read from a theme file beyond the integer range overflowed on the way to one.
TEST(ThemeFromJsonTest, StylesBeyondTheIntegerRangeKeepToItsEnds) {
    // Converting a double outside the int64_t range is undefined in C++, so large values must be
    // clamped and NaN mapped to 0 before the cast. In range, the fraction is cut off: 2.9 gives 2.
    const std::pair<double, int64_t> cases[] = {{1e300, std::numeric_limits<int64_t>::max()},
                                                {-1e300, std::numeric_limits<int64_t>::min()},
                                                {std::nan(""), 0},
                                                {2.9, 2}};
    for (const auto& [number, style] : cases) {
        auto theme = ThemeSettings::themeFromJSON(json{{"name", "styles"}, {"activityIndicatorStyle", number}});
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->getActivityIndicatorStyle(), style) << number;
    }
}

TEST(ThemeFromJsonTest, NoUsableNameGivesNoThemeAndNoFolder) {
    // The name becomes a folder, so it has to be a text that is not empty, has no path in it and
    // doesn't start with a dot. The last case is not an object at all.
    for (const json& file : {json{{"backgroundColor", 1}}, json{{"name", ""}}, json{{"name", nullptr}},
                             json{{"name", 5}}, json{{"name", "../escape"}}, json{{"name", ".hidden"}},
                             json{{"name", "a/b"}}, json{{"name", ".."}}, json::array()}) {
        EXPECT_EQ(ThemeSettings::themeFromJSON(file), nullptr) << file.dump();
    }
    EXPECT_EQ(ThemeSettings::themeFromJSON(std::nullopt), nullptr);
    fs::path themes(ThemeSettings::getDirectory());
    // "../escape" would have been created beside the themes folder, not in it, so the check looks
    // in the parent.
    EXPECT_FALSE(fs::exists(themes.parent_path() / "escape"));
    EXPECT_FALSE(fs::exists(themes / ".hidden"));
    EXPECT_FALSE(fs::exists(themes / "a"));
}

TEST(ThemeFromJsonTest, ColourDictionary) {
    // The channels come out as 51 / 255 = 0.2 and 102 / 255 = 0.4, and alpha is 1 when absent. A
    // missing or non-numeric channel gives no colour.
    EXPECT_EQ(ThemeSettings::dictionaryToColor({{"red", 51}, {"green", 102}, {"blue", 255}}),
              Color::rgb(static_cast<double>(51.0f) / 255.0, static_cast<double>(102.0f) / 255.0, 1, 1));
    EXPECT_EQ(ThemeSettings::dictionaryToColor({{"red", 1}, {"blue", 2}}), std::nullopt);
    EXPECT_EQ(ThemeSettings::dictionaryToColor({{"red", "x"}, {"green", 1}, {"blue", 2}}), std::nullopt);
    // Writes the channels as given, without dividing by 255, in the form dictionaryToColor reads.
    EXPECT_EQ(ThemeSettings::colorData(1, 2, 3, 0.5f), (json{{"red", 1.0}, {"green", 2.0}, {"blue", 3.0}, {"alpha", 0.5}}));
}

TEST(ServerThemeEntryTest, EqualityGoesByExactName) {
    ServerThemeEntry a, b, c;
    a.setName("Dark");
    b.setName("dark");
    c.setName("dark");
    c.setVersion(2);
    EXPECT_FALSE(a.isEqual(&b));
    // The versions differ and the two are still equal, so the hash must leave the version out as
    // well.
    EXPECT_TRUE(b.isEqual(&c));
    EXPECT_EQ(b.hash(), c.hash());
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(ImageCacheEntryTest, OrderIgnoresCaseLookupDoesNot) {
    ImageCacheEntry a("A.png"), b("b.png"), c("C.png"), B("B.png");
    EXPECT_EQ(ImageCacheEntry::compare(&a, &b), -1);
    EXPECT_EQ(ImageCacheEntry::compare(&b, &c), -1);
    EXPECT_EQ(ImageCacheEntry::compare(&c, &b), 1);
    // "b.png" and "B.png" tie in the order but are not equal, so a comparison result of 0 can't be
    // taken as having found the name.
    EXPECT_EQ(ImageCacheEntry::compare(&b, &B), 0);
    EXPECT_EQ(ImageCacheEntry::compare(nullptr, nullptr), 0);
    EXPECT_EQ(ImageCacheEntry::compare(nullptr, &a), -1);
    EXPECT_FALSE(b.isEqual(&B));

    ThemeEntry theme("t");
    // Added in reverse, to show that the list's order comes from compare and not from the order of
    // adding.
    for (const char* name : {"C.png", "b.png", "A.png"}) theme.addCachedImage(std::make_shared<ImageCacheEntry>(name));
    std::vector<std::string> names;
    for (const auto& entry : theme.imageList()) names.push_back(entry->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A.png", "b.png", "C.png"}));
}

}  // namespace
}  // namespace tovik
