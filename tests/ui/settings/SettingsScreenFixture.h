#pragma once

#include <memory>

#include "harness/UiHarness.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik::test {

// A settings screen pushed over a root screen, as the options push it, and its rows
// brought on screen to be read or worked.
template <class Screen>
struct SettingsScreenFixture {
    explicit SettingsScreenFixture(UiHarness& ui, std::shared_ptr<Screen> made = std::make_shared<Screen>())
        : ui(ui), screen(std::move(made)) {
        registerCommonNibs();
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<kit::ui::ViewController>());
        ui.setRootViewController(navigation);
        ui.pump();
        navigation->pushViewController(screen, false);
        ui.pump();
    }
    // The row's cell, scrolled into view; nullptr for a row the table does not have.
    std::shared_ptr<SettingsTableViewCell> cell(kit::ui::TableView& table, int64_t section, int64_t row) {
        if (section >= table.numberOfSections() || row >= table.numberOfRowsInSection(section)) return nullptr;
        table.scrollToRowAtIndexPath({section, row}, kit::ui::ScrollPosition::Middle, false);
        ui.pump();
        return std::dynamic_pointer_cast<SettingsTableViewCell>(table.cellForRowAtIndexPath({section, row}));
    }
    // Taps the row's title rather than its controls: the row is selected.
    bool selectRow(kit::ui::TableView& table, int64_t section, int64_t row) {
        auto shown = cell(table, section, row);
        if (shown == nullptr) return false;
        return ui.tap(shown->labelTitle->hidden ? shown->labelSlider : shown->labelTitle);
    }

    UiHarness& ui;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<SafeNavigationController> navigation;
};

}  // namespace tovik::test
