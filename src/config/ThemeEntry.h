#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/ImageCacheEntry.h"
#include "kit/graphics/Color.h"

namespace tovik {

// The theme keys from index 3 on, in their fixed order: index, key, getter suffix,
// kind (Color or Style) and built-in default (evaluated in ThemeEntry.cpp).
#define TOVIK_THEME_KEYS(X) \
    X(3, backgroundColor, BackgroundColor, Color, rgb(231, 231, 231)) \
    X(4, textColor, TextColor, Color, rgb(51, 51, 51)) \
    X(5, buttonColor, ButtonColor, Color, rgb(66, 72, 82)) \
    X(6, normalButtonTextColor, NormalButtonTextColor, Color, rgb(66, 72, 82)) \
    X(7, darkButtonTextColor, DarkButtonTextColor, Color, rgb(211, 216, 220)) \
    X(8, redButtonTextColor, RedButtonTextColor, Color, rgb(255, 255, 255)) \
    X(9, tableHeaderBackgroundColor, TableHeaderBackgroundColor, Color, rgb(221, 223, 225)) \
    X(10, tableHeaderTextColor, TableHeaderTextColor, Color, rgb(72, 72, 72)) \
    X(11, navCellBackgroundColor, NavCellBackgroundColor, Color, navCellPattern()) \
    X(12, navTableColor, NavTableColor, Color, rgb(44, 47, 53)) \
    X(13, navTableSeparatorColor, NavTableSeparatorColor, Color, rgb(24, 24, 24)) \
    X(14, navTableTextColor, NavTableTextColor, Color, rgb(211, 216, 220)) \
    X(15, navTableHeaderColor, NavTableHeaderColor, Color, rgb(0, 0, 0)) \
    X(16, navUserBackgroundColor, NavUserBackgroundColor, Color, rgb(59, 60, 69)) \
    X(17, navUserSeparatorColor, NavUserSeparatorColor, Color, rgb(0, 0, 0)) \
    X(18, accountGridBackgroundColor, AccountGridBackgroundColor, Color, rgb(36, 40, 49)) \
    X(19, accountGridTextColor, AccountGridTextColor, Color, rgb(255, 255, 255)) \
    X(20, navTableAccessoryColor, NavTableAccessoryColor, Color, rgb(211, 216, 220)) \
    X(21, tableBackgroundColor, TableBackgroundColor, Color, rgb(231, 231, 231)) \
    X(22, tableGroupBackgroundColor, TableGroupBackgroundColor, Color, ThemeSettings::getDefaultTableGroupBackgroundColor()) \
    X(23, tableGroupTitleColor, TableGroupTitleColor, Color, rgb(72, 72, 72)) \
    X(24, tableGroupTitleShadowColor, TableGroupTitleShadowColor, Color, rgb(255, 255, 255)) \
    X(25, tableCellTitleColor, TableCellTitleColor, Color, ThemeSettings::getDefaultTableCellTitleColor()) \
    X(26, tableCellDetailColor, TableCellDetailColor, Color, ThemeSettings::getDefaultTableCellDetailColor()) \
    X(27, tableCellDescriptionColor, TableCellDescriptionColor, Color, white(1.0 / 3.0)) \
    X(28, tableSeparatorColor, TableSeparatorColor, Color, rgb(182, 182, 182)) \
    X(29, tableGroupSeparatorColor, TableGroupSeparatorColor, Color, rgb(182, 182, 182)) \
    X(30, navSwitchOnTintColor, NavSwitchOnTintColor, Color, rgb(255, 153, 18)) \
    X(31, navAccountTitleColor, NavAccountTitleColor, Color, rgb(255, 255, 255)) \
    X(32, navAccountBackgroundColor, NavAccountBackgroundColor, Color, rgb(56, 60, 69)) \
    X(33, navbarTextColor, NavbarTextColor, Color, white(1.0 / 3.0)) \
    X(34, navbarButtonColor, NavbarButtonColor, Color, rgb(241, 243, 245)) \
    X(35, navbarTextShadowColor, NavbarTextShadowColor, Color, rgb(128, 128, 128, 0.8)) \
    X(36, navbarButtonTextColorNormal, NavbarButtonTextColorNormal, Color, rgb(72, 72, 72)) \
    X(37, navbarButtonTextShadowColorNormal, NavbarButtonTextShadowColorNormal, Color, rgb(128, 128, 128, 0.8)) \
    X(38, navbarButtonTextColorHighlighted, NavbarButtonTextColorHighlighted, Color, rgb(72, 72, 72)) \
    X(39, navbarButtonTextShadowColorHighlighted, NavbarButtonTextShadowColorHighlighted, Color, rgb(128, 128, 128, 0.8)) \
    X(40, navbarButtonTextColorDisabled, NavbarButtonTextColorDisabled, Color, rgb(192, 192, 192)) \
    X(41, navbarButtonTextShadowColorDisabled, NavbarButtonTextShadowColorDisabled, Color, rgb(128, 128, 128, 0.8)) \
    X(42, segmentTextColorNormal, SegmentTextColorNormal, Color, rgb(211, 216, 220)) \
    X(43, segmentTextShadowColorNormal, SegmentTextShadowColorNormal, Color, rgb(128, 128, 128, 0.8)) \
    X(44, segmentTextColorHighlighted, SegmentTextColorHighlighted, Color, rgb(66, 72, 82)) \
    X(45, segmentTextShadowColorHighlighted, SegmentTextShadowColorHighlighted, Color, rgb(128, 128, 128, 0.8)) \
    X(46, tabTextColorNormal, TabTextColorNormal, Color, rgb(211, 216, 220)) \
    X(47, tabTextShadowColorNormal, TabTextShadowColorNormal, Color, rgb(128, 128, 128, 0.8)) \
    X(48, tabTextColorSelected, TabTextColorSelected, Color, rgb(42, 42, 42)) \
    X(49, tabTextShadowColorSelected, TabTextShadowColorSelected, Color, rgb(128, 128, 128, 0.8)) \
    X(50, tabTextColorDisabled, TabTextColorDisabled, Color, rgb(0, 0, 0)) \
    X(51, tabTextShadowColorDisabled, TabTextShadowColorDisabled, Color, rgb(128, 128, 128, 0.8)) \
    X(52, textFieldTextColor, TextFieldTextColor, Color, rgb(72, 72, 72)) \
    X(53, textFieldBackgroundColor, TextFieldBackgroundColor, Color, rgb(241, 241, 241)) \
    X(54, textFieldPlaceholderColor, TextFieldPlaceholderColor, Color, rgb(108, 108, 108)) \
    X(55, infoHeaderBackgroundColor, InfoHeaderBackgroundColor, Color, rgb(66, 72, 82)) \
    X(56, infoHeaderTitleTextColor, InfoHeaderTitleTextColor, Color, rgb(255, 255, 255)) \
    X(57, infoHeaderDetailTextColor, InfoHeaderDetailTextColor, Color, rgb(190, 195, 200)) \
    X(58, talkScreenTextColor, TalkScreenTextColor, Color, rgb(0, 0, 0)) \
    X(59, talkScreenDetailTextColor, TalkScreenDetailTextColor, Color, white(1.0 / 3.0)) \
    X(60, urlTextColor, UrlTextColor, Color, rgb(0, 0, 255)) \
    X(61, tableCellAccessoryColor, TableCellAccessoryColor, Color, white(0.5)) \
    X(62, tableCellCheckMarkColor, TableCellCheckMarkColor, Color, rgb(0, 0, 255)) \
    X(63, normalButtonShadowTextColor, NormalButtonShadowTextColor, Color, rgb(255, 255, 255)) \
    X(64, activityIndicatorStyle, ActivityIndicatorStyle, Style, number(2)) \
    X(65, profileMenuColor, ProfileMenuColor, Color, rgb(128, 128, 128, 0.5)) \
    X(66, historyMenuBackgroundColor, HistoryMenuBackgroundColor, Color, rgb(231, 231, 231)) \
    X(67, activeCellBackgroundColor, ActiveCellBackgroundColor, Color, rgb(205, 205, 205)) \
    X(68, activeCellTextColor, ActiveCellTextColor, Color, rgb(66, 72, 82)) \
    X(69, tableCellLevelMeterColor, TableCellLevelMeterColor, Color, rgb(58, 158, 198)) \
    X(70, tableCellLevelMeterBackgroundColor, TableCellLevelMeterBackgroundColor, Color, rgb(178, 178, 178)) \
    X(71, selectedColor, SelectedColor, Color, rgb(241, 241, 241)) \
    X(72, unselectedColor, UnselectedColor, Color, rgb(205, 205, 205)) \
    X(73, textErrorColor, TextErrorColor, Color, rgb(190, 40, 60)) \
    X(74, backgroundErrorColor, BackgroundErrorColor, Color, rgb(225, 100, 115)) \
    X(75, keyboardAppearance, KeyboardAppearance, Style, number(0)) \
    X(76, textButtonStyleColor, TextButtonStyleColor, Color, rgb(20, 105, 170))

// One stored theme value: the empty marker, a colour, a number or a text.
using ThemeValue = std::variant<std::monostate, kit::Color, double, std::string>;

// One theme: 77 values under fixed keys (a version, a display name, a description,
// 72 colours and two style numbers), the theme's folder and its cache of themed
// images. The built-in theme has the empty name and no folder. Every field is read
// and written under the entry's own lock; entries are made and read on the main thread.
class ThemeEntry {
public:
    static constexpr int kKeyCount = 77;
    static constexpr int kVersion = 0;
    static constexpr int kDisplayName = 1;
    static constexpr int kDescription = 2;

    // A theme with the built-in defaults and the given name (initWithThemeName:).
    explicit ThemeEntry(const std::string& name);

    // The 77 keys in table order.
    static const std::vector<std::string>& colorStrings();

    // The stored value; the empty marker for none or an index out of range.
    ThemeValue getThemeValue(int index) const;
    // The integer of a stored number; anything else is written to the console and reads 0.
    int64_t getStyleValue(int index) const;
    // The float of a stored number, 1.0 for anything else.
    float getThemeFloatValue(int index) const;
    // The stored text, the empty text for anything else.
    std::string getThemeStringValue(int index) const;

    float getThemeVersion() const { return getThemeFloatValue(kVersion); }
    std::string getThemeDisplayName() const { return getThemeStringValue(kDisplayName); }
    std::string getThemeDescription() const { return getThemeStringValue(kDescription); }

    // The typed getters: a colour getter answers none unless a colour is stored.
#define TOVIK_THEME_GETTER_Color(Getter) std::optional<kit::Color> get##Getter() const;
#define TOVIK_THEME_GETTER_Style(Getter) int64_t get##Getter() const;
#define TOVIK_THEME_DECLARE(index, key, Getter, kind, fallback) TOVIK_THEME_GETTER_##kind(Getter)
    TOVIK_THEME_KEYS(TOVIK_THEME_DECLARE)
#undef TOVIK_THEME_DECLARE

    std::string name() const;
    void setName(const std::string& name);
    std::optional<std::string> themePath() const;
    void setThemePath(std::optional<std::string> path);
    std::vector<ThemeValue> colors() const;
    void setValue(int index, ThemeValue value);

    // The image cache, kept sorted by ImageCacheEntry::compare.
    std::vector<std::shared_ptr<ImageCacheEntry>> imageList() const;
    // The image of the first entry named exactly so, searched from the start.
    std::shared_ptr<const kit::Image> cachedImage(const std::string& name) const;
    // Adds the entry and re-sorts the whole cache.
    void addCachedImage(std::shared_ptr<ImageCacheEntry> entry);

private:
    void setColorKeys();
    void setDefaults();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<ImageCacheEntry>> imageList_;
    std::string name_;
    std::optional<std::string> themePath_;
    std::vector<ThemeValue> colors_;
};

// The text a value shows in a log line ("%@"); "(null)" for the empty marker.
std::string describeThemeValue(const ThemeValue& value);

}  // namespace tovik
