/*
 * Expands the TOVIK_THEME_KEYS table several times, into key names, built-in defaults and typed
 * getters, so that a row's index means the same value in all three. A new entry is first filled
 * with empty markers, then with defaults; setValue() may replace single slots later. The typed
 * getters go through getThemeValue(), which copies the value out under the lock, and then test
 * which alternative the copy holds. The mutex is not recursive, so code that already holds it must
 * not call these accessors. The image cache shares the same lock.
 */
#include "config/ThemeEntry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "config/ThemeSettings.h"
#include "foundation/JsonHelper.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/NamedImages.h"

namespace tovik {

namespace {

// These helpers are named by the default expressions in the key table, so they must be visible
// wherever setDefaults() expands it.
kit::Color rgb(double red, double green, double blue, double alpha = 1) {
    return kit::Color::rgb255(red, green, blue, alpha);
}
kit::Color white(double level) { return kit::Color::white(level); }
// Turns an integer literal such as the 2 of activityIndicatorStyle into the double alternative,
// the one getStyleValue() looks for.
double number(double value) { return value; }

// Tiled from the resource image itself, not through the themed lookup.
kit::Color navCellPattern() { return kit::Color::withPattern(kit::NamedImages::imageNamed("nav_cell_bk.png")); }

void consoleLine(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

std::string describeThemeValue(const ThemeValue& value) {
    struct Describe {
        std::string operator()(std::monostate) const { return "(null)"; }
        std::string operator()(const kit::Color& c) const {
            // Tested first, so a pattern is reported as such and not by its component numbers.
            if (c.isPattern()) return "pattern colour";
            return fmt::format("RGBA {:g} {:g} {:g} {:g}", c.red, c.green, c.blue, c.alpha);
        }
        std::string operator()(double n) const { return fmt::format("{:g}", n); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Describe{}, value);
}

ThemeEntry::ThemeEntry(const std::string& name) : name_(name) {
    // Must precede setDefaults(), which assigns by index into a vector that has to have its full
    // size already.
    setColorKeys();
    setDefaults();
    if (name.empty()) {
        // Only the unnamed built-in theme gets these texts; in a named one both slots stay empty,
        // and their getters return "", until setValue() fills them.
        colors_[kDisplayName] = SystemHelper::localize("button_default_theme");
        colors_[kDescription] = std::string("Tovik default theme");
    }
}

const std::vector<std::string>& ThemeEntry::colorStrings() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k{"version", "displayName", "description"};
// The index column is not used here: positions match only because the rows run without a gap from
// 3, after the three names above. The first row, backgroundColor, thus lands at position 3.
#define TOVIK_THEME_KEY_NAME(index, key, Getter, kind, fallback) k.emplace_back(#key);
        TOVIK_THEME_KEYS(TOVIK_THEME_KEY_NAME)
#undef TOVIK_THEME_KEY_NAME
        return k;
    }();
    return keys;
}

void ThemeEntry::setColorKeys() { colors_.assign(kKeyCount, std::monostate{}); }

void ThemeEntry::setDefaults() {
    colors_[kVersion] = 1.0;
// The fallback expressions run anew for each entry constructed. No lock is taken, as only the
// constructor calls this.
#define TOVIK_THEME_DEFAULT(index, key, Getter, kind, fallback) colors_[index] = fallback;
    TOVIK_THEME_KEYS(TOVIK_THEME_DEFAULT)
#undef TOVIK_THEME_DEFAULT
}

ThemeValue ThemeEntry::getThemeValue(int index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= static_cast<int>(colors_.size())) return std::monostate{};
    return colors_[index];
}

int64_t ThemeEntry::getStyleValue(int index) const {
    ThemeValue value = getThemeValue(index);
    // A theme file's number may lie beyond the integer range: it is kept at its end.
    if (const double* n = std::get_if<double>(&value)) return JsonHelper::integerValue(*n);
    // Reached for an empty slot, a colour, a text or a bad index: getStyleValue(77) prints
    // "(null)" and returns 0.
    consoleLine(describeThemeValue(value));
    return 0;
}

float ThemeEntry::getThemeFloatValue(int index) const {
    ThemeValue value = getThemeValue(index);
    if (const double* n = std::get_if<double>(&value)) return static_cast<float>(*n);
    return 1.0f;
}

std::string ThemeEntry::getThemeStringValue(int index) const {
    ThemeValue value = getThemeValue(index);
    if (const std::string* s = std::get_if<std::string>(&value)) return *s;
    return "";
}

#define TOVIK_THEME_DEFINE_Color(index, Getter)                   \
    std::optional<kit::Color> ThemeEntry::get##Getter() const {   \
        ThemeValue value = getThemeValue(index);                  \
        if (const auto* c = std::get_if<kit::Color>(&value)) return *c; \
        return std::nullopt;                                      \
    }
#define TOVIK_THEME_DEFINE_Style(index, Getter) \
    int64_t ThemeEntry::get##Getter() const { return getStyleValue(index); }
// The kind column is pasted onto the macro name, so Color rows get an optional colour getter and
// Style rows an integer one; another kind needs its own macro here and in the headers.
#define TOVIK_THEME_DEFINE(index, key, Getter, kind, fallback) TOVIK_THEME_DEFINE_##kind(index, Getter)
TOVIK_THEME_KEYS(TOVIK_THEME_DEFINE)
#undef TOVIK_THEME_DEFINE

std::string ThemeEntry::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void ThemeEntry::setName(const std::string& name) {
    std::lock_guard lock(mutex_);
    name_ = name;
}

std::optional<std::string> ThemeEntry::themePath() const {
    std::lock_guard lock(mutex_);
    return themePath_;
}

void ThemeEntry::setThemePath(std::optional<std::string> path) {
    std::lock_guard lock(mutex_);
    themePath_ = std::move(path);
}

std::vector<ThemeValue> ThemeEntry::colors() const {
    std::lock_guard lock(mutex_);
    return colors_;
}

void ThemeEntry::setValue(int index, ThemeValue value) {
    std::lock_guard lock(mutex_);
    // An index out of range is ignored and never grows the vector, which keeps its length at
    // kKeyCount.
    if (index >= 0 && index < static_cast<int>(colors_.size())) colors_[index] = std::move(value);
}

std::vector<std::shared_ptr<ImageCacheEntry>> ThemeEntry::imageList() const {
    std::lock_guard lock(mutex_);
    return imageList_;
}

std::shared_ptr<const kit::Image> ThemeEntry::cachedImage(const std::string& name) const {
    // The probe only carries the name into isEqual(); the scan is linear and does not rely on the
    // sort order.
    ImageCacheEntry probe(name);
    std::lock_guard lock(mutex_);
    for (const auto& entry : imageList_) {
        if (entry->isEqual(&probe)) return entry->image();
    }
    return nullptr;
}

void ThemeEntry::addCachedImage(std::shared_ptr<ImageCacheEntry> entry) {
    std::lock_guard lock(mutex_);
    imageList_.push_back(std::move(entry));
    // A stable sort keeps entries that compare equal in the order they were added, so the older
    // one is still met first by cachedImage().
    std::stable_sort(imageList_.begin(), imageList_.end(), [](const auto& a, const auto& b) {
        return ImageCacheEntry::compare(a.get(), b.get()) < 0;
    });
}

}  // namespace tovik
