/*
 * Taps through the theme selection screen and the server themes list as a user would, against the
 * web server of the test network. A test settles what the server offers, opens the list by its
 * button, picks a row by theme name, and then checks the alert, the saved theme name, the applied
 * colours and the files in the themes folder. The offer has to be in place before the list is
 * opened, since opening waits for the list to load. A successful install returns to the selection
 * screen by itself; a failed one leaves the list up, and the test must go back before it can open
 * it again. The results are read from the static state of ThemeSettings and TovikConfig, so they
 * show what was stored as well as what the screens display.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TouchRouter.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "testnet/ThemeArchives.h"
#include "ui/settings/SettingsScreenFixture.h"
#include "ui/settings/ThemeInstaller.h"
#include "ui/settings/ThemeSelectionViewController.h"
#include "ui/settings/TovikThemesViewController.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using testnet::ThemeArchives;

// The theme selection pushed as the options push it, on testnet's network, whose
// content server offers its theme archives.
class ThemeScreensTest : public ::testing::Test {
protected:
    // The harness comes first because the screen fixture is built on it, and the network has to be
    // asked for in the setup because web() dereferences ui->network().
    void SetUp() override {
        test::UiHarness::Setup setup;
        setup.network = true;
        ui = std::make_unique<test::UiHarness>(setup);
        f = std::make_unique<test::SettingsScreenFixture<ThemeSelectionViewController>>(*ui);
    }
    testnet::WebServer& web() { return ui->network()->contentPages(); }
    std::string archives() { return web().url(ThemeArchives::kPath); }
    // Replaces the whole offered list: after a call with one entry the server offers that theme
    // alone, and the two themes it offers at the start are gone.
    void offerThemes(const std::vector<nlohmann::json>& themes) {
        web().pages().setList("/themes/list/themeList.txt", {{"themes", themes}});
    }
    // Made ahead: making the largest archive takes longer than the download may wait
    // on the test's quick clock.
    void offer(const std::string& file, double version = 1) {
        web().themeArchives().archive(file);
        // The file name serves as the listed name too, and the screen drops the ".zip" from it:
        // "limit.zip" is looked up as "limit", and "...zip" as "..".
        offerThemes({ThemeArchives::entry(archives(), file, file, version)});
    }
    // Over the loopback network: the bound only keeps a broken test from hanging.
    bool until(const std::function<bool()>& done) {
        // The harness clock moves by 0.1 before each check, so timers and animations run on while
        // the condition is awaited. choose() does without this on purpose.
        return test::eventually([&] {
            ui->advance(0.1);
            return done();
        });
    }
    // Null whenever another kind of screen is on top.
    std::shared_ptr<TovikThemesViewController> shownServerThemes() const {
        return std::dynamic_pointer_cast<TovikThemesViewController>(f->navigation->topViewController());
    }
    // The server themes opened by their button, once the offered list has arrived.
    std::shared_ptr<TovikThemesViewController> openServerThemes() {
        EXPECT_TRUE(ui->tap(f->screen->buttonTovikTheme()));
        // The screen code is compared first: the && keeps busy() from being called through a null
        // pointer while the selection screen is still on top. EXPECT is used because gtest's
        // ASSERT macros cannot stand in a function that returns a value, which is why callers
        // check the result for null.
        EXPECT_TRUE(until([&] {
            return ui->visibleScreen() == TovikThemesViewController::kVisibleScreenCode && !shownServerThemes()->busy();
        })) << ui->tree();
        return shownServerThemes();
    }
    // The index into mergedThemes() is used as the row in section 0. The match is on name() and
    // exact in case, so "Ocean", the title a row shows, does not find the theme "ocean". Gives -1
    // when no theme has the name.
    int64_t rowOf(TovikThemesViewController& screen, const std::string& name) const {
        const auto themes = screen.mergedThemes();
        for (size_t i = 0; i < themes.size(); ++i)
            if (themes[i]->name() == name) return int64_t(i);
        return -1;
    }
    std::shared_ptr<kit::ui::TableViewCell> rowCell(TovikThemesViewController& screen, const std::string& name) {
        const int64_t row = rowOf(screen, name);
        if (row < 0) return nullptr;
        // The list is scrolled and pumped before the cell is fetched, so that the row is on screen
        // and its label can be tapped.
        screen.tableThemes()->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ui->pump();
        return screen.tableThemes()->cellForRowAtIndexPath({0, row});
    }
    // Taps the theme's row, then waits until its download has ended and what it shows
    // (an alert, the selection screen) is up.
    bool choose(TovikThemesViewController& screen, const std::string& name) {
        // True means that the row was tapped and the work ended, not that the install succeeded: a
        // refused archive gives true as well, so callers look at alertMessage() next.
        const auto cell = rowCell(screen, name);
        if (cell == nullptr || !ui->tap(cell->textLabel)) return false;
        // The clock stands still meanwhile: an archive of 11 MiB takes real time, not
        // the download's time-out.
        const bool ended = test::eventually([&] {
            ui->pump();
            return !screen.downloading() && !screen.busy();
        });
        ui->advance(0.5);
        return ended;
    }
    // An empty string stands for no alert, which is how the tests state that an install raised no
    // complaint.
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui->visibleAlert());
        return alert ? alert->message : "";
    }
    // A theme from the server chosen on a fresh opening of the server themes.
    void install(const std::string& name) {
        // A failing ASSERT in here leaves install() but not the test that called it; the failure
        // is recorded and the caller runs on.
        auto screen = openServerThemes();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(choose(*screen, name));
        ASSERT_EQ(alertMessage(), "");
        // Compares pointers: it must be the very selection screen the fixture pushed, not a new
        // one of the same class.
        ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));
    }
    static fs::path themes() { return ThemeSettings::getDirectory(); }
    // Turns the colour's fraction into the 0 to 255 scale of the expected constants: 0.2 * 255 is
    // 51. Rounding takes away the small floating-point error that would break an exact comparison.
    static double backgroundRed() { return std::round(ThemeSettings::getBackgroundColor()->red * 255); }

    // Declared before f, so it is destroyed after the screen fixture that was built on it.
    std::unique_ptr<test::UiHarness> ui;
    std::unique_ptr<test::SettingsScreenFixture<ThemeSelectionViewController>> f;
};

TEST_F(ThemeScreensTest, AnOfferedThemeIsDownloadedInstalledAndApplied) {
    EXPECT_EQ(ui->visibleScreen(), ThemeSelectionViewController::kVisibleScreenCode);
    EXPECT_TRUE(f->screen->buttonSetDefault()->hidden) << "the default theme is current";
    ui->saveScreen("settings_theme_selection");
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ui->visibleScreen(), TovikThemesViewController::kVisibleScreenCode);
    // These are the titles shown. The lookups below use the theme's name instead, "ocean" for the
    // row titled "Ocean".
    EXPECT_EQ(ui->rowTexts(*screen->tableThemes()), (std::vector<std::string>{"Ocean", "Sunset"}));
    EXPECT_EQ(rowCell(*screen, "ocean")->detailTextLabel->text, "from testnet (Download)");
    ui->saveScreen("settings_server_themes");

    ASSERT_TRUE(choose(*screen, "ocean"));
    EXPECT_EQ(alertMessage(), "") << "a \"__MACOSX\" folder passes";
    ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));
    EXPECT_EQ(ThemeSettings::getTheme()->name(), "ocean");
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "ocean");
    EXPECT_EQ(backgroundRed(), ThemeArchives::kOceanRed);
    EXPECT_FALSE(fs::exists(themes() / "ocean.zip")) << "the archive goes once unpacked";
    EXPECT_FALSE(f->screen->buttonSetDefault()->hidden);
    // Once installed, the row takes its title from the theme itself, "ocean look", in place of the
    // list's "Ocean".
    EXPECT_EQ(ui->rowTexts(*f->screen->tableThemes()).front(), "ocean look");
    EXPECT_EQ(f->screen->fontSize(), 19);
    ui->saveScreen("settings_theme_selection_ocean");

    ASSERT_TRUE(ui->tap(f->screen->buttonSetDefault()));
    EXPECT_TRUE(f->screen->buttonSetDefault()->hidden);
    EXPECT_EQ(ThemeSettings::getThemeDisplayName(), SystemHelper::localize("button_default_theme"));
    EXPECT_EQ(f->screen->fontSize(), 18) << "the title font alternates";
    EXPECT_TRUE(fs::exists(themes() / "ocean" / "theme.plist")) << "the theme stays installed";
}

// The list's name differs from its folder in letter case only: the folder names it.
TEST_F(ThemeScreensTest, AThemeIsNamedByItsFolderWhateverCaseItsListGives) {
    install("sunset");
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "sunset");
    EXPECT_EQ(backgroundRed(), ThemeArchives::kSunsetRed);
    // The path is compared as a full string, so the spelling of the folder counts here too.
    EXPECT_EQ(ThemeSettings::getTheme()->themePath(), (themes() / "sunset").string());
    EXPECT_FALSE(fs::exists(themes() / "Sunset")) << "no second folder";
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    ASSERT_GE(rowOf(*screen, "sunset"), 0);
    EXPECT_EQ(screen->mergedThemes().size(), 2u) << "the installed theme and ocean, not sunset twice";
}

TEST_F(ThemeScreensTest, AHigherVersionUpdatesAndAnEqualOneAppliesAtOnce) {
    install("ocean");
    // The same version: shown as installed, applied without a download.
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(rowOf(*screen, "ocean"), 0) << "installed themes come first";
    EXPECT_EQ(rowCell(*screen, "ocean")->detailTextLabel->text, "made by testnet (Installed)");
    // Back to the default first. Otherwise the name would already be "ocean" and the check after
    // the tap would pass without the tap doing anything.
    ThemeSettings::changeTheme("");
    // Tapped directly, not through choose(), which would wait for a download to end and so hide
    // that one had started.
    ASSERT_TRUE(ui->tap(rowCell(*screen, "ocean")->textLabel));
    EXPECT_FALSE(screen->downloading());
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "ocean");
    ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));

    // Version 2 against the installed 1 turns the row into an update. The list has to be opened
    // again to load the new offer.
    offerThemes({ThemeArchives::entry(archives(), "v2/ocean.zip", "Ocean", 2)});
    screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    const auto cell = rowCell(*screen, "ocean");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->detailTextLabel->text, "(Installed) New version available");
    EXPECT_EQ(cell->detailTextLabel->textColor, ThemeSettings::getUrlTextColor());
    // The installed theme and its newer offer share one row, and sunset is no longer offered.
    EXPECT_EQ(screen->mergedThemes().size(), 1u);
    ui->saveScreen("settings_server_themes_update");
    ASSERT_TRUE(choose(*screen, "ocean"));
    EXPECT_EQ(alertMessage(), "");
    // The updated archive carries its own background colour, so this shows that the new files are
    // the ones in use, not just a new version number.
    EXPECT_EQ(backgroundRed(), ThemeArchives::kOceanUpdateRed);
    EXPECT_FLOAT_EQ(ThemeSettings::getThemeVersion(), 2);
}

// Each failing archive ends in its alert and leaves nothing in the themes folder.
TEST_F(ThemeScreensTest, FailingArchivesShowTheirAlertsAndLeaveNothing) {
    // file is what the server offers, folder the name its row is found by, and message the alert
    // expected. The cases do not depend on each other, because every round checks that it left no
    // theme behind.
    const struct {
        const char* file;
        const char* folder;
        std::string message;
    } cases[] = {
        {"folder.zip", "folder", SystemHelper::localize("theme_error_missing_plist")},
        {"wrongname.zip", "wrongname", SystemHelper::localize("theme_error_bundlename")},
        {"script.zip", "script", SystemHelper::localize("theme_error_invalid_file")},
        {"hostile.zip", "hostile", SystemHelper::localize("theme_error_missing_plist")},
        {"missing.zip", "missing", SystemHelper::localize("text_failed_to_download_theme")},
        {"large.zip", "large", TovikThemesViewController::kInvalidFileMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        offer(c.file);
        auto screen = openServerThemes();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(choose(*screen, c.folder));
        EXPECT_EQ(alertMessage(), c.message);
        if (std::string(c.file) == "script.zip") ui->saveScreen("settings_server_themes_invalid");
        ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
        EXPECT_EQ(shownServerThemes(), screen) << "a failed install stays on the list";
        EXPECT_FALSE(ui->isBusy());
        // Counts the direct entries of the folder. The iterator throws if the folder does not
        // exist, so this also needs the folder itself to have stayed.
        EXPECT_EQ(std::distance(fs::directory_iterator(themes()), fs::directory_iterator()), 0);
        // The empty name is the default theme, the same value that changeTheme("") takes.
        EXPECT_EQ(TovikConfig::get()->getThemeName(), "");
        // The next round opens the list by the button on the selection screen, so this list has to
        // be left first.
        screen->onBackPressed();
        ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));
    }
}

// A failed update keeps the version the user had, and an archive whose address names
// ".." writes nothing.
TEST_F(ThemeScreensTest, AFailedUpdateKeepsTheInstalledVersion) {
    install("ocean");
    for (const char* file : {"bad/ocean.zip", "hostile/ocean.zip"}) {
        SCOPED_TRACE(file);
        // Version 3 is above the installed 1, so the tap starts a download. With an equal version
        // the installed theme would be applied at once and the bad archive not fetched.
        offerThemes({ThemeArchives::entry(archives(), file, "Ocean", 3)});
        auto screen = openServerThemes();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(choose(*screen, "ocean"));
        EXPECT_NE(alertMessage(), "");
        ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
        // Built anew from the theme's file instead of taken from the current theme, which could
        // still hold version 1 in memory after its files were damaged.
        const auto installed = ThemeSettings::themeFromJSON(ThemeSettings::getThemeFromFile("ocean"), "ocean");
        ASSERT_NE(installed, nullptr);
        EXPECT_FLOAT_EQ(installed->getThemeVersion(), 1);
        EXPECT_FALSE(fs::exists(themes() / "ocean" / "run.sh"));
        EXPECT_FALSE(fs::exists(themes() / "escaped.png"));
        screen->onBackPressed();
        ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));
    }
    // Taking ".zip" off "...zip" leaves "..". Joined to the themes folder, that name is the parent
    // folder, which is why the last check looks for a theme.plist there. This attempt ends without
    // an alert, unlike the two above.
    offer("...zip");
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(choose(*screen, ".."));
    EXPECT_EQ(alertMessage(), "");
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "ocean");
    EXPECT_EQ(std::distance(fs::directory_iterator(themes()), fs::directory_iterator()), 1) << "ocean alone";
    EXPECT_FALSE(fs::exists(themes().parent_path() / "theme.plist"));
}

// The counterpart of large.zip among the failing archives: a size equal to the limit still passes
// and only a larger one is refused. The padding file shows that the archive was unpacked.
TEST_F(ThemeScreensTest, AnArchiveOfExactlyTheLimitIsInstalled) {
    offer("limit.zip");
    install("limit");
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "limit");
    EXPECT_TRUE(fs::exists(themes() / "limit" / "padding.png"));
}

TEST_F(ThemeScreensTest, DeletingTheCurrentThemeSwitchesToTheDefault) {
    install("ocean");
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ui->barButtons(*f->navigation).back(), SystemHelper::localize("button_edit"));
    screen->editButtonPressed();
    EXPECT_TRUE(screen->tableThemes()->isEditing());
    EXPECT_EQ(ui->barButtons(*f->navigation).back(), SystemHelper::localize("button_done"));
    ui->saveScreen("settings_server_themes_editing");
    auto& table = *screen->tableThemes();
    // The row is looked up at the moment of each call, since installing and deleting move the
    // rows.
    EXPECT_FALSE(screen->canEditRowAtIndexPath(table, {0, rowOf(*screen, "sunset")})) << "only installed themes";
    screen->commitEditingStyle(table, kit::ui::CellEditingStyle::Delete, {0, rowOf(*screen, "ocean")});
    EXPECT_FALSE(fs::exists(themes() / "ocean"));
    EXPECT_FALSE(screen->tableInEditingMode()) << "no installed theme is left to edit";
    // The server still offers it: it comes back as a download.
    ASSERT_TRUE(until([&] { return rowOf(*screen, "ocean") >= 0; }));
    // Safe to index because the wait above has made sure of a row; a -1 cast to size_t would be
    // far out of range.
    EXPECT_FALSE(screen->mergedThemes()[size_t(rowOf(*screen, "ocean"))]->installed());

    screen->onBackPressed();
    ASSERT_TRUE(until([&] { return f->navigation->topViewController() == f->screen; }));
    EXPECT_EQ(TovikConfig::get()->getThemeName(), "");
    EXPECT_TRUE(f->screen->buttonSetDefault()->hidden);
    // Deleting takes a plain theme name inside the themes folder only.
    fs::create_directories(themes().parent_path() / "kept");
    EXPECT_FALSE(ThemeInstaller::removeInstalledTheme(".."));
    EXPECT_FALSE(ThemeInstaller::removeInstalledTheme("../kept"));
    EXPECT_TRUE(fs::exists(themes().parent_path() / "kept"));
    EXPECT_TRUE(fs::exists(themes()));
}

TEST_F(ThemeScreensTest, AThreeFingerPressRevealsTheThemeServerUsedFromThenOn) {
    const auto& field = f->screen->themeServer();
    ASSERT_TRUE(field->hidden);
    const auto& table = *f->screen->tableThemes();
    // Four points past the table's height, so the press lands below the table and not on a row:
    // with a height of 400, y is 404.
    const kit::Point point = table.convertPointToView({20, table.bounds().height() + 4}, nullptr);
    kit::ui::TouchRouter finger;
    // The clock runs while the fingers are down, which gives the press its length. The second
    // after letting go gives the screen time to react before the next press or check.
    const auto hold = [&](size_t fingers, double seconds) {
        finger.down(point, fingers);
        ui->advance(seconds);
        finger.up(point);
        ui->advance(1);
    };
    // Each press misses one condition: the first is long enough with too few fingers, the second
    // has the fingers but is too short. With the 2.1 seconds below, the time needed lies between
    // 1.5 and 2.1.
    hold(2, 3);
    hold(3, 1.5);
    EXPECT_TRUE(field->hidden) << "two fingers, or let go early, reveal nothing";
    hold(3, 2.1);
    EXPECT_FALSE(field->hidden);
    EXPECT_FALSE(f->screen->labelThemeServer()->hidden);
    ui->saveScreen("settings_theme_selection_server_field");

    // The address of the folder, with its closing slash; the list itself is served under it as
    // themeList.txt.
    const std::string server = web().url("/themes/list/");
    ASSERT_TRUE(ui->tap(field));
    ASSERT_TRUE(ui->type(server));
    ASSERT_TRUE(ui->pressReturn());
    EXPECT_EQ(TovikConfig::get()->getThemeServer(), server);
    auto screen = openServerThemes();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->themeServerUrl(), server);
    EXPECT_GE(rowOf(*screen, "ocean"), 0) << "listed from the typed server";
}

}  // namespace
}  // namespace tovik
