/*
 * Turns a text table into picture recipes that are looked up by name. The text goes from load
 * through parse to parseLine, which answers one line's name and recipe or the reason it was
 * refused. A refused line is logged and skipped, so the rest of the table still loads. The table
 * behind shared is read from the resources folder once and then kept.
 */
#include "kit/graphics/ImageRecipe.h"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"

namespace tovik::kit {

namespace {

using Kind = ImageRecipe::Kind;

// The count must match the rows: a spare slot would hold a null name, which kindNamed would
// compare with a string.
constexpr std::array<std::pair<const char*, Kind>, 14> kKinds{{
    {"glyph", Kind::Glyph},
    {"badge", Kind::Badge},
    {"label", Kind::Label},
    {"dot", Kind::Dot},
    {"ring", Kind::Ring},
    {"button", Kind::Button},
    {"header", Kind::Header},
    {"fill", Kind::Fill},
    {"underline", Kind::Underline},
    {"shade", Kind::Shade},
    {"tab", Kind::Tab},
    {"talkbutton", Kind::TalkButton},
    {"meter", Kind::Meter},
    {"logo", Kind::Logo},
}};

// The match is exact, so "Glyph" with a capital is unknown.
std::optional<Kind> kindNamed(const std::string& word) {
    for (const auto& [name, kind] : kKinds) {
        if (word == name) return kind;
    }
    return std::nullopt;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> colorNamed(const std::string& word) {
    // Both lengths leave an even number of digits after the #, so word[i + 1] below stays inside
    // the word.
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#') return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour: "#FF8000" becomes 255, 128, 0 and
    // alpha 1.
    std::array<double, 4> components{0, 0, 0, 255};
    for (size_t i = 1; i < word.size(); i += 2) {
        const int high = hexDigit(word[i]), low = hexDigit(word[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        components[(i - 1) / 2] = high * 16 + low;
    }
    return Color::rgb255(components[0], components[1], components[2], components[3] / 255.0);
}

}  // namespace

std::optional<std::pair<std::string, ImageRecipe>> ImageRecipe::parseLine(const std::string& line,
                                                                           std::string* error) {
    auto fail = [error](const std::string& why) -> std::optional<std::pair<std::string, ImageRecipe>> {
        if (error != nullptr) *error = why;
        return std::nullopt;
    };
    std::istringstream fields(line);
    std::string name, kind, argument, color;
    double width = 0, height = 0;
    // Fields are split at white space, so neither a name nor an argument can contain a space.
    if (!(fields >> name >> kind >> argument >> color >> width >> height)) return fail("want six fields");
    std::string rest;
    if (fields >> rest) return fail("more than six fields");
    ImageRecipe recipe;
    auto parsedKind = kindNamed(kind);
    if (!parsedKind) return fail("unknown kind \"" + kind + "\"");
    auto parsedColor = colorNamed(color);
    if (!parsedColor) return fail("colour \"" + color + "\" is not #RRGGBB or #RRGGBBAA");
    // A size beyond a screen's is a typing error, not a picture.
    if (!(width > 0 && width <= 2048 && height > 0 && height <= 2048)) return fail("size out of range");
    const bool wantsArgument = *parsedKind == Kind::Glyph || *parsedKind == Kind::Badge ||
                               *parsedKind == Kind::Label || *parsedKind == Kind::Shade;
    // A dot may bear a glyph or not.
    const bool mayTakeArgument = wantsArgument || *parsedKind == Kind::Dot;
    // The fields go by position, so an absent argument is written "-" to keep the colour and size
    // in their places.
    if (wantsArgument && argument == "-") return fail("kind wants an argument");
    if (!mayTakeArgument && argument != "-") return fail("kind takes none");
    if (*parsedKind == Kind::Shade && argument != "down" && argument != "up") return fail("shade is down or up");
    recipe.kind = *parsedKind;
    recipe.argument = argument == "-" ? std::string() : argument;
    recipe.color = *parsedColor;
    recipe.size = {width, height};
    return std::make_pair(name, recipe);
}

ImageTable ImageTable::parse(const std::string& text) {
    ImageTable table;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t first = line.find_first_not_of(" \t\r");
        // A # starts a comment only as the first visible character; the one in a colour field
        // comes later in the line.
        if (first == std::string::npos || line[first] == '#') continue;
        std::string error;
        if (auto entry = ImageRecipe::parseLine(line, &error)) {
            // When a name occurs twice, the later line wins.
            table.recipes_.insert_or_assign(entry->first, entry->second);
        } else {
            TLOG_WARN("[IMG] image table line {}: {}", number, error);
        }
    }
    return table;
}

ImageTable ImageTable::load(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) {
        TLOG_WARN("[IMG] no image table at {}", path.string());
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

const ImageTable& ImageTable::shared() {
    // Built on the first call, even when several threads arrive together. A file missing then
    // leaves the table empty until the program ends.
    static const ImageTable table = load(Bundle::resourcesFolder() / "images" / kFile);
    return table;
}

// The pointer leads into the table's own entry, so it must not outlive the table; an unknown name
// gives null.
const ImageRecipe* ImageTable::find(const std::string& name) const {
    auto found = recipes_.find(name);
    return found == recipes_.end() ? nullptr : &found->second;
}

}  // namespace tovik::kit
