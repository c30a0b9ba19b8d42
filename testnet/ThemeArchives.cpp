/*
 * Builds small theme archives as zip bytes and serves them over HTTP. A request goes from route()
 * to archive(), which looks in the cache and on a miss has the file made: a complete theme is put
 * together, altered as the file name asks, and zipped. The mutex guards the cache and is held
 * while an archive is made, so concurrent requests for one file build it once. Entries are stored
 * uncompressed, and the archives of exact length depend on that.
 */
#include "testnet/ThemeArchives.h"

#include <httplib.h>
#include <minizip/zip.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "kit/graphics/ImagePainter.h"
#include "kit/graphics/ImageRecipe.h"

namespace tovik::testnet {

namespace fs = std::filesystem;

namespace {

// A 1 x 1 PNG picture, sea blue.
const std::vector<uint8_t>& tinyPng() {
    static const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x10, 0x89, 0x6a, 0x02, 0x00, 0x01, 0x76, 0x00, 0xf1, 0x21,
        0xe7, 0x12, 0xc8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return png;
}

// A property list dictionary of three integers. The values are not checked here; callers keep them
// within 0 to 255.
std::string colour(int red, int green, int blue) {
    return "<dict><key>red</key><integer>" + std::to_string(red) + "</integer><key>green</key><integer>" +
           std::to_string(green) + "</integer><key>blue</key><integer>" + std::to_string(blue) + "</integer></dict>";
}

// A theme property list: its name and version, and the colours that every screen shows,
// light texts on dark backgrounds.
std::vector<uint8_t> themePlist(const std::string& name, double version, int red) {
    // Only red varies between themes: 10 gives a background of 10, 60, 90 and a group background
    // of 10, 90, 120. The name goes into the XML unescaped, so it must hold no markup characters.
    const std::string background = colour(red, 60, 90);
    const std::string light = colour(250, 250, 250);
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>name</key><string>" + name + "</string><key>displayName</key><string>" + name +
                             " look</string><key>description</key><string>made by testnet</string>"
                             "<key>version</key><real>" + std::to_string(version) + "</real>"
                             "<key>backgroundColor</key>" + background + "<key>tableBackgroundColor</key>" +
                             background + "<key>tableGroupBackgroundColor</key>" + colour(red, 90, 120) +
                             "<key>textColor</key>" + light + "<key>tableCellTitleColor</key>" + light +
                             "<key>tableCellDetailColor</key>" + colour(200, 215, 225) +
                             "<key>urlTextColor</key>" + colour(190, 220, 255) +
                             "<key>tableGroupTitleColor</key>" + light + "<key>tableGroupTitleShadowColor</key>" +
                             colour(0, 30, 50) +
                             "<key>navbarTextColor</key>" + light + "<key>talkScreenTextColor</key>" + light +
                             "<key>talkScreenDetailTextColor</key>" + colour(200, 215, 225) + "</dict></plist>\n";
    // The braces pick the iterator-pair constructor, which copies the characters as bytes without
    // a terminating zero.
    return {text.begin(), text.end()};
}

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The entries stored without compression, so that the archive's length follows
// theirs byte for byte.
std::vector<uint8_t> zipped(const Entries& entries) {
    // Two ThemeArchives objects have separate mutexes and may zip at the same time; the process id
    // and this counter keep their temporary files apart, as in testnet-theme-41-1.zip.
    static std::atomic<int> made{0};
    const fs::path file = fs::temp_directory_path() /
                            ("testnet-theme-" + std::to_string(getpid()) + "-" + std::to_string(++made) + ".zip");
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    // An empty result reads as "no such theme" in route().
    if (zip == nullptr) return {};
    for (const auto& [name, bytes] : entries) {
        // The zeroed info gives entries a fixed date instead of the current time.
        zip_fileinfo info{};
        // The last two zeros are the method (stored) and the level. Names are written as given, so
        // "folder/" and "../escaped.png" reach the archive unchanged.
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
        // An entry without bytes, such as a folder, is just opened and closed.
        if (!bytes.empty()) zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file can be read back only after this.
    zipClose(zip, nullptr);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code error;
    fs::remove(file, error);
    return archive;
}

// The pictures of the recipe lines (as resources/images/images.txt writes them), at
// one and two pixels a point.
Entries painted(const std::vector<std::string>& lines) {
    Entries entries;
    for (const auto& line : lines) {
        std::string error;
        const auto recipe = kit::ImageRecipe::parseLine(line, &error);
        // A line that does not parse is skipped and its error dropped; the theme then lacks that
        // picture.
        if (!recipe) continue;
        const std::string name = recipe->first;
        const std::string doubled = name.substr(0, name.size() - 4) + "@2x.png";
        // Both sizes are painted under the plain name; only the entry's file name and the scale
        // differ. A picture that cannot be painted is left out.
        for (const auto& [file, scale] : {std::pair{name, 1.0}, std::pair{doubled, 2.0}})
            if (auto image = kit::ImagePainter::paint(recipe->first, recipe->second, scale))
                entries.emplace_back(file, image->pngData());
    }
    return entries;
}

// The icons drawn on the theme's dark bars, rows and talk screen, in its light text
// colour: the built-in grey and green ones would not show on them. The lists' back
// arrow and bells, the bar's menu, power and eye buttons, a channel row's state,
// users and role icons, and the talk screen's tools; its talk button in light tones
// of the built-in ones.
const Entries& lightIcons() {
    // Painted once per process and copied into the themes, since these icons do not depend on the
    // theme's red. The 19 lines give up to 38 entries.
    static const Entries icons = painted({"back_arrow.png glyph arrow_back_ios_new #FAFAFA 12 20",
                                          "alert.png glyph notifications_active #FAFAFA 32 32",
                                          "nav_menu_icon.png glyph menu #FAFAFA 22 22",
                                          "power_button_on.png glyph power_settings_new #FAFAFA 22 22",
                                          "eye_open_black.png glyph visibility #FAFAFA 26 26",
                                          "channel_on.png glyph podcasts #FAFAFA 16 16",
                                          "owner.png glyph star #FAFAFA 16 16",
                                          "users.png glyph group #FAFAFA 16 16",
                                          "ts_users.png glyph group #FAFAFA 24 24",
                                          "ts_tools_arrow.png glyph expand_more #FAFAFA 20 14",
                                          "camera.png glyph photo_camera #FAFAFA 32 32",
                                          "repeat.png glyph replay #FAFAFA 32 32",
                                          "connection_3.png glyph signal_cellular_alt #FAFAFA 24 24",
                                          "connection_4.png glyph signal_cellular_4_bar #FAFAFA 24 24",
                                          "ts_talk_button_normal.png talkbutton - #90CAF9 150 150",
                                          "ts_talk_button_active.png talkbutton - #F8BBD0 150 150",
                                          "ts_talk_button_receiving.png talkbutton - #A5D6A7 150 150",
                                          "ts_talk_button_connecting.png talkbutton - #FFCC80 150 150",
                                          "ts_talk_button_disabled.png talkbutton - #CFD8DC 150 150"});
    return icons;
}

// The talk screen's ground in the theme's background colour, for each screen height.
Entries talkScreenGrounds(int red) {
    // 3C and 5A are the 60 and 90 of the background in themePlist(), so the two must change
    // together. Red 10 gives #0A3C5A, red 200 gives #C83C5A.
    const std::string colour = fmt::format("#{:02X}3C5A", red);
    std::vector<std::string> lines;
    for (const char* name : {"ts_background.png", "ts_background_568h.png", "ts_background_667h.png",
                             "ts_background_736h.png"})
        lines.push_back(std::string(name) + " fill - " + colour + " 8 8");
    return painted(lines);
}

// The complete theme that the variants in make() start from; they add entries or rename these, and
// leave the rest intact.
Entries goodTheme(const std::string& name, double version, int red) {
    Entries entries{{"theme.plist", themePlist(name, version, red)}, {"navbar_background.png", tinyPng()}};
    entries.insert(entries.end(), lightIcons().begin(), lightIcons().end());
    const Entries grounds = talkScreenGrounds(red);
    entries.insert(entries.end(), grounds.begin(), grounds.end());
    return entries;
}

// A good theme padded with a picture's worth of bytes to exactly that length.
std::vector<uint8_t> themeOfLength(const std::string& name, size_t length) {
    Entries entries = goodTheme(name, 1, 120);
    entries.emplace_back("padding.png", std::vector<uint8_t>());
    // Measured with the empty padding entry already in place, so its headers and name are counted.
    // Each stored byte then adds exactly one: a bare size of 200000 and a length of 11534336 call
    // for 11334336 bytes. The length must not be below the bare size, or the unsigned subtraction
    // wraps.
    const size_t bare = zipped(entries).size();
    entries.back().second.assign(length - bare, 0x50);
    return zipped(entries);
}

// Maps the path below kPath, folders included, to archive bytes; an unknown path gives an empty
// vector.
std::vector<uint8_t> make(const std::string& file) {
    if (file == "ocean.zip") {
        // The added entries look like those of an archive packed on macOS. One of them also ends
        // in "theme.plist", so a reader that matches names by their ending alone would meet two
        // property lists.
        Entries entries = goodTheme("ocean", 1, ThemeArchives::kOceanRed);
        entries.emplace_back("__MACOSX/", std::vector<uint8_t>());
        entries.emplace_back("__MACOSX/._theme.plist", std::vector<uint8_t>{0, 5, 22, 7});
        return zipped(entries);
    }
    if (file == "v2/ocean.zip") return zipped(goodTheme("ocean", 2, ThemeArchives::kOceanUpdateRed));
    if (file == "sunset.zip") return zipped(goodTheme("Sunset", 1, ThemeArchives::kSunsetRed));
    // Taking ".zip" off "...zip" leaves "..", so the name in the property list agrees with the
    // file's.
    if (file == "...zip") return zipped(goodTheme("..", 1, 30));
    if (file == "folder.zip") {
        Entries entries = {{"folder/", {}}};
        for (auto& [name, bytes] : goodTheme("folder", 1, 30)) entries.emplace_back("folder/" + name, bytes);
        return zipped(entries);
    }
    // A complete theme whose only oddity is that its inner name differs from the file's.
    if (file == "wrongname.zip") return zipped(goodTheme("other", 1, 30));
    if (file == "hostile.zip" || file == "hostile/ocean.zip") {
        // The inner name follows the file's last part, which leaves the added entry as the only
        // thing wrong. Version 3 is above ocean's 1 and 2, so the archive under hostile/ counts as
        // newer than both.
        Entries entries = goodTheme(file == "hostile.zip" ? "hostile" : "ocean", 3, 30);
        entries.emplace_back("../escaped.png", tinyPng());
        return zipped(entries);
    }
    if (file == "script.zip" || file == "bad/ocean.zip") {
        Entries entries = goodTheme(file == "script.zip" ? "script" : "ocean", 3, 30);
        const std::string script = "#!/bin/sh\necho hello\n";
        entries.emplace_back("run.sh", std::vector<uint8_t>(script.begin(), script.end()));
        return zipped(entries);
    }
    // These two lie on either side of the limit: 11534336 bytes and 11534337.
    if (file == "limit.zip") return themeOfLength("limit", ThemeArchives::kMaxThemeBytes);
    if (file == "large.zip") return themeOfLength("large", ThemeArchives::kMaxThemeBytes + 1);
    return {};
}

}  // namespace

std::vector<uint8_t> ThemeArchives::archive(const std::string& file) {
    // The lock is held until the returned copy is made, so callers own their bytes and need no
    // lock. A slow first build also holds up requests for other files.
    std::lock_guard lock(mutex_);
    auto found = made_.find(file);
    if (found == made_.end()) found = made_.emplace(file, make(file)).first;
    return found->second;
}

void ThemeArchives::route(httplib::Server& server) {
    // The pattern's group takes slashes too, so "v2/ocean.zip" arrives whole. Its fixed part
    // repeats kPath and must change with it. The handler keeps this pointer, so the object has to
    // outlive the server's requests.
    server.Get(R"(/themes/archives/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::vector<uint8_t> bytes = archive(request.matches[1].str());
        if (bytes.empty()) {
            response.status = 404;
            return response.set_content("<html>no such theme</html>", "text/html");
        }
        // The length is passed because zip data contains zero bytes.
        response.set_content(reinterpret_cast<const char*>(bytes.data()), bytes.size(), "application/zip");
    });
}

nlohmann::json ThemeArchives::entry(const std::string& base, const std::string& file, const std::string& displayName,
                                    double version) {
    // Base and file are simply joined, so base must end in a slash, as kPath does.
    return {{"displayName", displayName}, {"url", base + file}, {"description", "from testnet"}, {"version", version}};
}

nlohmann::json ThemeArchives::list(const std::string& base) {
    // The inner braces become a JSON array because their elements are objects; the outer ones, led
    // by a string key, become an object.
    return {{"themes", {entry(base, "ocean.zip", "Ocean", 1), entry(base, "sunset.zip", "Sunset", 1)}}};
}

}  // namespace tovik::testnet
