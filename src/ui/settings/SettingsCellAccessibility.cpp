/*
 * Builds the spoken text for settings rows and, while a screen reader runs, flips a row's switch
 * on the user's behalf. The switch is changed before the cell is returned, so a handler that reads
 * isOn sees the new state.
 */
#include "ui/settings/SettingsCellAccessibility.h"

#include <fmt/format.h>

#include "foundation/SystemHelper.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/ui/TableView.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

std::string switchAccessibilityLabel(const std::string& title, bool on) {
    return fmt::format("{}, {},, {}", title, SystemHelper::localize(on ? "access_on" : "access_off"),
                       SystemHelper::localize("access_double_tap"));
}

std::string valueAccessibilityLabel(const std::string& title, const std::string& value) {
    return fmt::format("{} , {} , {}", title, value, SystemHelper::localize("hint_cell_selections"));
}

std::shared_ptr<SettingsTableViewCell> flipSwitchForScreenReader(kit::ui::TableView& table,
                                                                 kit::ui::IndexPath indexPath) {
    if (!kit::ScreenReader::isRunning()) return nullptr;
    // Casting a null pointer yields null, so an index path without a cell ends at the same check.
    auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(table.cellForRowAtIndexPath(indexPath));
    if (cell == nullptr || cell->switchEnable->hidden) return nullptr;
    cell->switchEnable->setOn(!cell->switchEnable->isOn());
    return cell;
}

}  // namespace tovik
