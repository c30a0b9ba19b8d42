/*
 * Gathers the nib registrations of the common views behind one call; a new common view with a nib
 * needs its own line here.
 */
#include "ui/common/CommonNibs.h"

#include "ui/common/CustomAnnotationViews.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/HeaderView.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/common/NavigationTableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/SettingCells.h"
#include "ui/common/StatusHeaderView.h"

namespace tovik {

void registerCommonNibs() {
    SelectionViewController::registerNib();
    PromptViewHeader::registerNib();
    StatusHeaderView::registerNib();
    CustomTableViewCell::registerNib();
    CustomAnnotationViewContent::registerNib();
    // One call covers the three setting cells: switch, editing and info selection.
    registerSettingCellNibs();
    LeftNavigationViewController::registerNib();
    NavigationTableViewCell::registerNib();
}

}  // namespace tovik
