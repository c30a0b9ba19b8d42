/*
 * Loads a theme from a property list in its own folder under the documents folder and turns it
 * into a ThemeEntry. getThemeFromFile() reads and decodes the file, themeFromJSON() checks the
 * name and fills the entry key by key, and dictionaryToColor() converts the colour dictionaries.
 * Names become path components, so they pass through isSafeThemeName() before a path is built from
 * them. An unusable file or name gives no theme, while a single bad value is logged and its slot
 * left alone.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "config/ThemeSettings.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"
#include "kit/storage/PropertyList.h"

namespace tovik {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kThemeFile = "theme.plist";
// The theme file's key of the theme's name, which is also its folder's name.
constexpr const char* kNameKey = "name";

// For log lines: a theme file's texts need not be UTF-8, which a plain dump refuses
// with an exception.
std::string describeJson(const json* value) {
    if (value == nullptr) return "(null)";
    if (value->is_string()) return value->get<std::string>();
    // A dump would list binary data byte by byte as numbers, so a short marker keeps the log line
    // readable.
    if (value->is_binary()) return "<data>";
    return value->dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string ThemeSettings::getDirectory() {
    fs::path folder = kit::storage::documentsFolder() / "themes";
    static std::once_flag made;
    // Creation is tried on the first call only; later calls just build the path.
    std::call_once(made, [&folder] {
        std::error_code error;
        fs::create_directories(folder, error);
    });
    return folder.string();
}

// The name must be a single path component: "Dark Blue" passes, while "a/b", "../x", ".hidden" and
// even "a..b" are refused. An embedded NUL is refused because C file calls would end the path
// there.
bool ThemeSettings::isSafeThemeName(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<json> ThemeSettings::getThemeFromFile(const std::string& name) {
    if (!isSafeThemeName(name)) return std::nullopt;
    std::ifstream in(fs::path(getDirectory()) / name / kThemeFile, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<json> plist = kit::storage::PropertyList::decode(bytes);
    if (!plist || !plist->is_object()) return std::nullopt;
    return plist;
}

std::shared_ptr<ThemeEntry> ThemeSettings::themeFromJSON(const std::optional<json>& dictionary,
                                                         const std::string& folderName) {
    if (!dictionary || !dictionary->is_object()) return nullptr;
    auto nameValue = dictionary->find(kNameKey);
    if (nameValue == dictionary->end() || nameValue->is_null()) return nullptr;
    if (!nameValue->is_string()) {
        TLOG_ERROR("[Theme] Theme name is not a text: {}", describeJson(&*nameValue));
        return nullptr;
    }
    std::string name = nameValue->get<std::string>();
    if (name.empty()) return nullptr;
    if (!isSafeThemeName(name)) {
        TLOG_ERROR("[Theme] Refusing theme name that is not a plain folder name: {}", name);
        return nullptr;
    }

    auto theme = std::make_shared<ThemeEntry>(name);
    // The folder the file came from wins over the name inside it: folder "night" with inner name
    // "Dark" gives themes/night. An empty or unsafe folderName falls back to the inner name, which
    // has been checked above.
    fs::path folder = fs::path(getDirectory()) / (isSafeThemeName(folderName) ? folderName : name);
    theme->setThemePath(folder.string());
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) TLOG_ERROR("[Theme] Cannot create theme folder {}: {}", folder.string(), error.message());

    // The index ties a key text to its slot in the entry, so colorStrings() must list at least
    // kKeyCount texts in slot order.
    const auto& keys = ThemeEntry::colorStrings();
    for (int i = 0; i < ThemeEntry::kKeyCount; ++i) {
        const std::string& key = keys[i];
        auto found = dictionary->find(key);
        const json* value = found == dictionary->end() ? nullptr : &*found;
        // The kind of the JSON value picks what is stored: a dictionary becomes a colour, a number
        // or boolean a double, a text a string. An absent key arrives as a null pointer and ends
        // in the last branch.
        if (value != nullptr && value->is_object()) {
            if (auto color = dictionaryToColor(*value)) {
                theme->setValue(i, *color);
            } else {
                TLOG_ERROR("Missing color for Theme [{}] value: {}", name, key);
            }
        } else if (value != nullptr && (value->is_number() || value->is_boolean())) {
            theme->setValue(i, JsonHelper::doubleValue(*value));
        } else if (value != nullptr && value->is_string()) {
            theme->setValue(i, value->get<std::string>());
        } else {
            TLOG_INFO("themeFromJSON - Unknown value {} for  theme entry: {}", describeJson(value), key);
        }
    }
    return theme;
}

std::optional<kit::Color> ThemeSettings::dictionaryToColor(const json& dictionary) {
    auto component = [&dictionary](const char* name) -> const json* {
        auto found = dictionary.find(name);
        return found != dictionary.end() && found->is_number() ? &*found : nullptr;
    };
    const json* red = component("red");
    const json* green = component("green");
    const json* blue = component("blue");
    const json* alpha = component("alpha");
    if (red == nullptr || green == nullptr || blue == nullptr) {
        auto raw = [&dictionary](const char* name) {
            auto found = dictionary.find(name);
            return describeJson(found == dictionary.end() ? nullptr : &*found);
        };
        std::fprintf(stderr, "Invalid color value: R:%s G:%s B:%s A:%s\n", raw("red").c_str(), raw("green").c_str(),
                     raw("blue").c_str(), raw("alpha").c_str());
        return std::nullopt;
    }
    auto f = [](const json* value) { return static_cast<double>(value->get<float>()); };
    // Red, green and blue are stored as 0 to 255, alpha already as 0 to 1. Red 255, green 51, blue
    // 0 without alpha gives 1.0, 0.2, 0.0 and full opacity; an alpha that is not a number counts
    // as absent.
    return kit::Color::rgb(f(red) / 255.0, f(green) / 255.0, f(blue) / 255.0, alpha ? f(alpha) : 1.0);
}

// Writes the four keys that dictionaryToColor() reads and does no scaling, so callers pass red,
// green and blue as 0 to 255 and alpha as 0 to 1.
json ThemeSettings::colorData(float red, float green, float blue, float alpha) {
    return json{{"red", red}, {"green", green}, {"blue", blue}, {"alpha", alpha}};
}

}  // namespace tovik
