// The profile page of the options in both editions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SettingsProfileViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsProfileViewController>;

TEST(SettingsProfileTest, RowsByEdition) {
    for (bool enterprise : {false, true}) {
        test::UiHarness::Setup setup;
        setup.enterprise = enterprise;
        test::UiHarness ui(setup);
        Fixture f(ui);
        std::vector<std::string> titles;
        for (const auto& row : f.screen->rows()) titles.push_back(row.rowName);
        std::vector<std::string> expected = {SystemHelper::localize("label_themes")};
        // The contact pictures row exists in the consumer edition alone and stands before the
        // themes, so the themes are row 1 there and row 0 in the enterprise edition.
        if (!enterprise) expected.insert(expected.begin(), SystemHelper::localize("label_show_contact_pictures"));
        EXPECT_EQ(titles, expected) << enterprise;
        EXPECT_EQ(f.screen->navigationItem()->title, SystemHelper::localize("title_profile"));
        EXPECT_EQ(ui.visibleScreen(), SettingsProfileViewController::kVisibleScreenCode);
        ui.saveScreen(enterprise ? "settings_profile_enterprise" : "settings_profile");
    }
}

TEST(SettingsProfileTest, TheSwitchShowsTheStoredValueAndThemesOpenTheirScreen) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    const bool start = config->showAllPictures();
    Fixture f(ui);
    auto& table = *f.screen->tableProfile();
    // Two flips make the test independent of the stored value: the first must leave !start, the
    // second start again, which also hands the configuration back as it was found.
    for (int flip = 0; flip < 2; ++flip) {
        auto cell = f.cell(table, 0, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->tag, SettingsProfileViewController::kTagOffset);
        ASSERT_TRUE(ui.tap(cell->switchEnable));
        EXPECT_EQ(config->showAllPictures(), flip == 0 ? !start : start);
        // The cell is fetched again after the tap, so the switch is compared with the stored value
        // as the table shows it now.
        EXPECT_EQ(f.cell(table, 0, 0)->switchEnable->isOn(), config->showAllPictures());
    }
    // Cleared right before the row is selected, so the exact comparison below sees just the
    // screens created by that selection.
    ScreenCreations::clear();
    ASSERT_TRUE(f.selectRow(table, 0, 1));
    ui.advance(1);
    EXPECT_EQ(ScreenCreations::lines(), std::vector<std::string>{"ThemeSelectionViewController init"});
    EXPECT_NE(f.navigation->topViewController(), f.screen);
}

}  // namespace
}  // namespace tovik
