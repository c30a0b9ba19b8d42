// The settings rows as a person reads them in the client's window: every title and
// caption shows whole, a title sits level with its switch, and a list scrolled by
// the wheel stays under its bar.
#include <cmath>
#include <memory>
#include <string>

#include "foundation/SystemHelper.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/SettingsAdvancedViewController.h"
#include "ui/settings/SettingsProfileViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowSettingsRowsTest : public WindowProgramFixture {
protected:
    static double middleInTheWindow(const kit::ui::View& view) {
        const kit::Rect shown = view.convertRectToView(view.bounds(), nullptr);
        return shown.y() + shown.height() / 2;
    }
    std::shared_ptr<SettingsTableViewCell> cellAt(kit::ui::TableView& table, int64_t section, int64_t row) {
        return std::dynamic_pointer_cast<SettingsTableViewCell>(table.cellForRowAtIndexPath({section, row}));
    }
    // The window's pixels over the status bar, row by row.
    std::vector<kit::Pixel> statusBarPixels() {
        const auto image = ui_->screenshot();
        std::vector<kit::Pixel> pixels;
        const int rows = int(kit::ui::Window::kStatusBarHeight * image->scale());
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) pixels.push_back(image->pixelAt(x, y));
        return pixels;
    }
};

TEST_F(WindowSettingsRowsTest, TheProfilePagesSwitchRowShowsItsWholeTitleLevelWithTheSwitch) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto page = pushedByRow<SettingsProfileViewController>(stack, "title_profile");
    ASSERT_TRUE(page) << ui_->tree();
    settle();
    ui_->saveScreen("window-settings-profile");
    const auto cell = cellAt(*page->tableProfile(), 0, 0);
    ASSERT_NE(cell, nullptr) << ui_->tree();
    ASSERT_EQ(cell->labelTitle->text, SystemHelper::localize("label_show_contact_pictures"));
    EXPECT_TRUE(showsWhole(*cell->labelTitle));
    EXPECT_NEAR(middleInTheWindow(*cell->labelTitle), middleInTheWindow(*cell->switchEnable), 1)
        << "the title is not level with its switch";
}

TEST_F(WindowSettingsRowsTest, TheAdvancedNetworkSettingsShowTheirWholeTitlesAndScrollUnderTheirBar) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto about = pushedByRow<AboutViewController>(stack, "label_support");
    ASSERT_TRUE(about) << ui_->tree();
    settle();
    ui_->saveScreen("window-about-rows");
    const auto row = std::dynamic_pointer_cast<kit::ui::Label>(
        ui_->findByText(SystemHelper::localize("advanced_network_settings")));
    ASSERT_NE(row, nullptr) << ui_->tree();
    EXPECT_TRUE(showsWhole(*row)) << "the about screen's row";

    const auto advanced = pushedByRow<SettingsAdvancedViewController>(stack, "advanced_network_settings");
    ASSERT_TRUE(advanced) << ui_->tree();
    settle();
    ui_->saveScreen("window-advanced-settings");
    auto& table = *advanced->tableAdvanced();
    for (int64_t section = 0; section < table.numberOfSections(); ++section) {
        for (int64_t r = 0; r < table.numberOfRowsInSection(section); ++r) {
            table.scrollToRowAtIndexPath({section, r}, kit::ui::ScrollPosition::Middle, false);
            settle();
            const auto cell = cellAt(table, section, r);
            ASSERT_NE(cell, nullptr) << section << "," << r;
            const auto& shown = cell->labelTitle->hidden ? cell->labelSlider : cell->labelTitle;
            EXPECT_TRUE(showsWhole(*shown)) << "row " << r << " of section " << section;
        }
    }

    // From the top, the wheel turned down notch by notch: the rows and headers go
    // under the bars, none shows over the status bar on its way.
    table.setContentOffset({0, 0});
    settle();
    const auto before = statusBarPixels();
    const auto middle = centreOf(advanced->tableAdvanced());
    for (int notch = 0; notch < 12 && !table.showsContentEnd(); ++notch) {
        wheelNotch(middle, false);
        settle();
        if (statusBarPixels() == before) continue;
        ui_->saveScreen("window-advanced-settings-over-the-status-bar");
        ADD_FAILURE() << "scrolled to " << table.contentOffset().y << ", the list shows over the status bar";
        break;
    }
    EXPECT_GT(table.contentOffset().y, kit::ui::Window::kStatusBarHeight + kit::ui::NavigationBar::kHeight);
    ui_->saveScreen("window-advanced-settings-scrolled");
}

}  // namespace
}  // namespace tovik
