/*
 * Runs ThemeSettings against real files: a test installs a theme folder, makes that theme current
 * and then checks which images, colours and widget looks come out. Images are looked up in the
 * theme's folder first and in the app's resources after that. The later tests build zip archives
 * and check what unpacking or downloading them leaves on disk. The current theme, listener, screen
 * scale, image cache and bundle server are shared static state, so the order of steps inside a
 * test matters.
 */
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "config/ThemeChangeListener.h"
#include "config/ThemeSettings.h"
#include "kit/graphics/NamedImages.h"
#include "kit/graphics/Screen.h"
#include "kit/storage/PropertyList.h"
#include "kit/ui/Appearance.h"
#include "support/LocalHttpServer.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ThemeSettingsTest : public ::testing::Test {
protected:
    // The screen scale is global and one test changes it, so it is put back after each.
    void TearDown() override { kit::Screen::reset(); }

    // Installs a theme folder "name" with its theme file and optional PNG files.
    static fs::path install(const std::string& name, const std::vector<std::string>& images = {}) {
        fs::path folder = fs::path(ThemeSettings::getDirectory()) / name;
        fs::create_directories(folder);
        // The file holds just the name, so every colour of an installed theme is a built-in
        // default.
        auto plist = kit::storage::PropertyList::encodeXml(json{{"name", name}});
        std::ofstream(folder / "theme.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(plist->data()), static_cast<std::streamsize>(plist->size()));
        for (const auto& image : images) {
            // Plain green lets a test tell the theme's image from the shipped one of the same
            // name. The pixels are the same for each file; a suffix such as @2x in the name is
            // what sets the scale on loading.
            kit::Image::filled({4, 4}, kit::Color::greenColor(), 1)->writeAtomically((folder / image).string());
        }
        return folder;
    }

    // A theme file that can't be read travels through as nullopt and then as a null theme.
    static void useTheme(const std::string& name) {
        ThemeSettings::setTheme(ThemeSettings::themeFromJSON(ThemeSettings::getThemeFromFile(name)));
    }
};

class CountingThemeListener : public ThemeChangeListener {
public:
    void themeChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(ThemeSettingsTest, EachChangeIsAnnouncedToTheInstalledListener) {
    install("dark");
    // With no listener installed the change must still take place.
    ThemeSettings::changeTheme("dark");  // with no one to tell
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "dark");
    auto listener = std::make_shared<CountingThemeListener>();
    ThemeChangeListener::install(listener);
    // Going back to the built-in theme is announced like any other change.
    ThemeSettings::changeTheme("");
    EXPECT_EQ(listener->changes, 1);
    ThemeSettings::changeTheme("dark");
    EXPECT_EQ(listener->changes, 2);
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "dark");
    // Removes the listener from the static slot so it hears of no later change.
    ThemeChangeListener::install(nullptr);
}

TEST_F(ThemeSettingsTest, StartsWithTheBuiltInThemeAndItsFolder) {
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "");
    EXPECT_TRUE(fs::is_directory(ThemeSettings::getDirectory()));
    EXPECT_EQ(fs::path(ThemeSettings::getDirectory()).filename(), "themes");
    // A null theme must not leave the getters without one to read; the background is still the
    // built-in 231 grey.
    ThemeSettings::setTheme(nullptr);
    EXPECT_NE(ThemeSettings::getTheme(), nullptr);
    EXPECT_EQ(ThemeSettings::getBackgroundColor(), kit::Color::rgb255(231, 231, 231));
}

TEST_F(ThemeSettingsTest, ThemeFileIsReadOnlyFromASafeFolderName) {
    install("dark");
    auto file = ThemeSettings::getThemeFromFile("dark");
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)["name"], "dark");
    EXPECT_FALSE(ThemeSettings::getThemeFromFile("missing"));
    // This path does lead to the installed file, so the refusal comes from the name and not from a
    // missing file.
    EXPECT_FALSE(ThemeSettings::getThemeFromFile("../themes/dark"));
    // Opening truncates the good file, and the temporary stream closes at the end of the
    // statement, so the text is on disk before it is read.
    std::ofstream(fs::path(ThemeSettings::getDirectory()) / "dark" / "theme.plist") << "not a plist";
    EXPECT_FALSE(ThemeSettings::getThemeFromFile("dark"));
}

TEST_F(ThemeSettingsTest, BuiltInThemeTakesResourceImagesUncached) {
    auto image = ThemeSettings::imageNamed("normal_button.png");
    ASSERT_NE(image, nullptr);
    // The same object, not just an equal picture: it comes from the NamedImages cache, which is
    // why the theme's own list stays empty.
    EXPECT_EQ(image, kit::NamedImages::imageNamed("normal_button.png"));
    EXPECT_TRUE(ThemeSettings::getTheme()->imageList().empty());
    EXPECT_EQ(ThemeSettings::imageNamed(""), nullptr);
    EXPECT_EQ(ThemeSettings::imageNamed("no_such_image.png"), nullptr);
}

TEST_F(ThemeSettingsTest, ThemeFolderWithOnlyTheDoubleScaleVariant) {
    install("dark", {"normal_button@2x.png"});
    struct Case {
        double screenScale;
        double imageScale;
        bool fromTheme;
    };
    // The @2x file serves screens of scale 2 and 3 and keeps its own scale of 2. On a screen of
    // scale 1 it is passed over and the shipped image is used, which the theme does not cache.
    for (const Case& c : {Case{2, 2, true}, Case{3, 2, true}, Case{1, 1, false}}) {
        kit::Screen::setScale(c.screenScale);
        // Images loaded for the previous scale would otherwise be found again. Loading the theme
        // anew also starts it with an empty image list.
        kit::NamedImages::clearCache();
        useTheme("dark");
        auto image = ThemeSettings::imageNamed("normal_button.png");
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), c.imageScale) << c.screenScale;
        bool green = image->pixelAt(1, 1) == (kit::Pixel{0, 255, 0, 255});
        EXPECT_EQ(green, c.fromTheme) << c.screenScale;
        EXPECT_EQ(ThemeSettings::getTheme()->imageList().size(), c.fromTheme ? 1u : 0u) << c.screenScale;
    }
}

TEST_F(ThemeSettingsTest, ThemedImagesAreDecodedOncePerExactName) {
    install("dark", {"dark_button.png", "seg_divider@3x.png"});
    useTheme("dark");
    auto first = ThemeSettings::imageNamed("dark_button.png");
    ASSERT_NE(first, nullptr);
    // The same pointer shows that the file was not decoded a second time.
    EXPECT_EQ(ThemeSettings::imageNamed("dark_button.png"), first);
    EXPECT_EQ(ThemeSettings::getCachedImage("dark_button.png"), first);
    EXPECT_EQ(ThemeSettings::getCachedImage("Dark_Button.png"), nullptr);
    auto third = ThemeSettings::imageNamed("seg_divider.png");
    // Only a @3x file exists, yet the plain name finds it, and the image keeps scale 3.
    EXPECT_EQ(third->scale(), 3);
    EXPECT_EQ(ThemeSettings::getTheme()->imageList().size(), 2u);
    // The theme's name goes between the base name and the extension.
    EXPECT_EQ(ThemeSettings::getImageName("dark_button.png"), "dark_button_dark.png");
}

TEST_F(ThemeSettingsTest, ButtonsAndToolbarsTakeTheThemeLook) {
    kit::ui::Button button;
    button.setFrame({0, 0, 120, 44});
    ThemeSettings::buttonThemeNormal(button);
    EXPECT_EQ(button.backgroundImages.at(kit::ui::ControlState::Highlighted).image,
              ThemeSettings::imageNamed("normal_button_pressed.png"));
    // Top and bottom caps of 22 add up to the button's height of 44.
    EXPECT_EQ(button.backgroundImages.at(kit::ui::ControlState::Normal).capInsets, (kit::EdgeInsets{22, 22, 22, 22}));
    EXPECT_EQ(button.titleColors.at(kit::ui::ControlState::Normal), kit::Color::rgb255(66, 72, 82));
    EXPECT_EQ(button.titleLabel->shadowOffset, (kit::Size{0, 1}));
    ThemeSettings::addImageToButton(button, "online.png");
    ASSERT_EQ(button.subviews().size(), 1u);
    // The icon sits in the middle of the height: 10 + 24 + 10 = 44.
    EXPECT_EQ(button.subviews()[0]->frame(), (kit::Rect{10, 10, 24, 24}));
    auto toolbar = ThemeSettings::createCustomToolbar(3);
    // Three items at 45 each make the width of 135.
    EXPECT_EQ(toolbar->frame(), (kit::Rect{0, 0, 135, 35}));
    EXPECT_TRUE(ThemeSettings::isThemeLight());
    ThemeSettings::customizeTabBar();
    EXPECT_EQ(kit::ui::Appearance::tabBar().tintColor, kit::Color::clearColor());
    // The appearance objects are global; this must clear what customizeTabBar set, leaving the
    // tint unset and not merely clear.
    ThemeSettings::appearanceDefault();
    EXPECT_FALSE(kit::ui::Appearance::tabBar().tintColor);
    EXPECT_FALSE(kit::ui::Appearance::navigationBar().backgroundImage);
}

// Writes a zip archive; each entry is (name, content, unix mode or 0).
struct ZipEntry {
    std::string name;
    std::string content;
    unsigned mode = 0;
};
fs::path makeArchive(const std::string& fileName, const std::vector<ZipEntry>& entries) {
    fs::path path = fs::path(std::getenv("TOVIK_HOME")) / fileName;
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        // The upper 16 bits of the external attributes carry the Unix mode, which is how an entry
        // is marked as a symbolic link.
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // The 3 in the high byte of "version made by" says the archive comes from Unix; without it
        // a reader need not take the attributes as a Unix mode. The negative window size writes
        // raw deflate data, as zip entries need.
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0, 0);
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

// Counts folders as well as files, at any depth, and throws if the folder doesn't exist.
size_t filesBelow(const fs::path& folder) {
    size_t count = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++count;
    return count;
}

// The archive's own "dark/" is kept inside the theme folder, giving dark/dark. The count of 4 is
// therefore the two folders and the two files.
TEST_F(ThemeSettingsTest, ArchiveUnpacksIntoItsThemeFolder) {
    auto archive = makeArchive("good.zip", {{"dark/", ""}, {"dark/theme.plist", "x"}, {"dark/a.png", "png"}});
    ASSERT_TRUE(ThemeSettings::unpackBundle(archive.string(), "dark"));
    fs::path folder = fs::path(ThemeSettings::getDirectory()) / "dark";
    EXPECT_TRUE(fs::is_regular_file(folder / "dark" / "theme.plist"));
    std::ifstream in(folder / "dark" / "a.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "png");
    EXPECT_EQ(filesBelow(ThemeSettings::getDirectory()), 4u);
}

TEST_F(ThemeSettingsTest, HostileArchiveIsRefusedWithNothingWritten) {
    fs::path home(std::getenv("TOVIK_HOME"));
    fs::path themes(ThemeSettings::getDirectory());
    // A good entry comes first in each archive, so unpacking entry by entry until the bad one
    // would leave ok.txt behind and fail the count. The bad ones are a parent path, one hidden
    // behind a folder, an absolute path, a symbolic link and a backslash path.
    for (const auto& hostile : std::vector<std::vector<ZipEntry>>{
             {{"ok.txt", "fine"}, {"../escaped.txt", "bad"}},
             {{"ok.txt", "fine"}, {"a/../../escaped.txt", "bad"}},
             {{"ok.txt", "fine"}, {(home / "escaped.txt").string(), "bad"}},
             {{"ok.txt", "fine"}, {"link", "/etc", S_IFLNK | 0777}},
             {{"ok.txt", "fine"}, {"..\\escaped.txt", "bad"}}}) {
        auto archive = makeArchive("hostile.zip", hostile);
        EXPECT_FALSE(ThemeSettings::unpackBundle(archive.string(), "evil")) << hostile[1].name;
        fs::remove(archive);
        // From themes/evil, both ../escaped.txt and a/../../escaped.txt would end at
        // themes/escaped.txt, which this count covers along with an empty theme folder left
        // behind.
        EXPECT_EQ(filesBelow(themes), 0u) << hostile[1].name;
        EXPECT_FALSE(fs::exists(home / "escaped.txt"));
        EXPECT_FALSE(fs::exists(fs::path(ThemeSettings::getDirectory()).parent_path() / "escaped.txt"));
    }
    auto archive = makeArchive("plain.zip", {{"ok.txt", "fine"}});
    // The archive itself is fine here; the folder name alone is the reason to refuse.
    EXPECT_FALSE(ThemeSettings::unpackBundle(archive.string(), "../outside"));
    EXPECT_FALSE(ThemeSettings::unpackBundle((home / "missing.zip").string(), "dark"));
    EXPECT_EQ(filesBelow(themes), 0u);
}

TEST_F(ThemeSettingsTest, DownloadedBundleIsUnpackedAndTheArchiveRemoved) {
    auto archive = makeArchive("served.zip", {{"theme.plist", "x"}});
    std::ifstream in(archive, std::ios::binary);
    // Read into memory before the server exists. The handler captures the bytes by reference, so
    // they must outlive the server, which the order of declaration ensures.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::LocalHttpServer server;
    server.server().Get("/themes/dark.zip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(bytes, "application/zip");
    });
    // Has to come before the first download, which builds its address from this.
    ThemeSettings::setBundleServer("http://" + server.authority());
    fs::path themes(ThemeSettings::getDirectory());
    // The folder name is the file name without .zip. The call returns once the work is finished,
    // so the files can be checked at once.
    ThemeSettings::downloadBundle("dark.zip");
    EXPECT_TRUE(fs::is_regular_file(themes / "dark" / "theme.plist"));
    EXPECT_FALSE(fs::exists(themes / "dark.zip"));

    fs::path templateBundle = themes.parent_path() / "template.bundle";
    // Created first so that its removal can be seen: a failed download deletes this folder.
    fs::create_directories(templateBundle);
    ThemeSettings::downloadBundle("missing.zip");  // 404
    EXPECT_FALSE(fs::exists(templateBundle));
    ThemeSettings::downloadBundle("../dark.zip");
    // Taken as written, the name would have put the theme beside the themes folder.
    EXPECT_FALSE(fs::exists(themes.parent_path() / "dark"));
}

}  // namespace
}  // namespace tovik
