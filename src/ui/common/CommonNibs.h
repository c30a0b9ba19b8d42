#pragma once

namespace tovik {

// Registers the interface files of the common views with kit::ui::NibRegistry:
// "SelectionViewController", "PromptViewHeader", "StatusHeaderView",
// "CustomTableViewCell", "CustomAnnotationViewContent", "SwitchTableViewCell",
// "EditingTableViewCell", "InfoSelectionTableViewCell", "LeftNavigationViewController"
// and "NavigationTableViewCell". The application shell
// calls it once at launch, before any screen loads; main thread.
void registerCommonNibs();

}  // namespace tovik
