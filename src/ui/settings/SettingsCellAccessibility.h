#pragma once

#include <memory>
#include <string>

#include "kit/ui/IndexPath.h"

namespace tovik::kit::ui {
class TableView;
}

namespace tovik {

class SettingsTableViewCell;

// The screen reader's labels of the settings rows, and its way of working a switch.

// "title, on,, double tap to change"
std::string switchAccessibilityLabel(const std::string& title, bool on);
// "title , value , hint" of a row that opens a choice.
std::string valueAccessibilityLabel(const std::string& title, const std::string& value);
// The screen reader selects a switch row rather than its switch: while it runs this
// flips the row's switch and gives the cell back, to be handled as a toggle; nullptr
// otherwise (or for a row that shows no switch).
std::shared_ptr<SettingsTableViewCell> flipSwitchForScreenReader(kit::ui::TableView& table,
                                                                 kit::ui::IndexPath indexPath);

}  // namespace tovik
