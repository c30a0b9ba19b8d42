/*
 * Shows one table page with the entry to the theme selection and, outside the mesh edition, a
 * switch for contact pictures. The row list is filled once in viewDidLoad, and the count, height,
 * cell and selection callbacks all read from it. A switch change goes into the configuration, and
 * the reload that follows reads it back from there. Colours are applied again on each appearance,
 * which picks up a theme changed while another screen covered this one.
 */
#include "ui/settings/SettingsProfileViewController.h"

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SettingsCellAccessibility.h"
#include "ui/settings/ThemeSelectionViewController.h"

namespace tovik {

namespace {
// The width a title is measured against to count its lines.
constexpr double kTitleWidth = 180;
// Height of a row apart from its text: a title of two lines gives 33 plus two line heights.
constexpr double kRowBaseHeight = 33;
}  // namespace

SettingsProfileViewController::SettingsProfileViewController() {
    ScreenCreations::add("SettingsProfileViewController init");
    hidesBottomBarWhenPushed = true;
}

// Without a loaded view there is no table to detach. Otherwise its links are cut, because
// tableProfile() hands out shared ownership and the table may outlive the screen.
SettingsProfileViewController::~SettingsProfileViewController() {
    if (tableProfile_ == nullptr) return;
    tableProfile_->dataSource.reset();
    tableProfile_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, so it cannot be used in the constructor or the
// destructor.
std::shared_ptr<SettingsProfileViewController> SettingsProfileViewController::self() {
    return std::dynamic_pointer_cast<SettingsProfileViewController>(shared_from_this());
}

void SettingsProfileViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableProfile_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableProfile_->setFrame(view_->bounds());
    tableProfile_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableProfile_);
}

void SettingsProfileViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // In the mesh edition the themes row stands alone at index 0; elsewhere contact pictures are
    // at 0 and themes at 1. Code must therefore test rowType and not the row number.
    if (!Version::isMesh())
        arrayProfile_.push_back(SettingsRowEntry::initWithRowName(
            SystemHelper::localize("label_show_contact_pictures"), ProfilePageRowContactPictures));
    arrayProfile_.push_back(
        SettingsRowEntry::initWithRowName(SystemHelper::localize("label_themes"), ProfilePageRowThemes));
    updateThemeSettings();
    title = SystemHelper::localize("title_profile");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    // The button's callback holds the screen weakly, so the navigation item does not keep its own
    // screen alive.
    const std::weak_ptr<SettingsProfileViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    tableProfile_->separatorInset = {};
    SystemHelper::adjustGroupTableWidth(tableProfile_.get());
    tableProfile_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableProfile_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

// Uses the view and the table without a null check, so loadView must have run.
void SettingsProfileViewController::updateThemeSettings() {
    tableProfile_->backgroundColor = kit::Color::clearColor();
    tableProfile_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableProfile_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
}

void SettingsProfileViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    updateThemeSettings();
    // updateThemeSettings touches only the table and the view behind it; the reload renews the
    // cells as well.
    tableProfile_->reloadData();
}

void SettingsProfileViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void SettingsProfileViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

std::optional<double> SettingsProfileViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                            kit::ui::IndexPath indexPath) {
    // Tested before the cast to size_t, which would turn a negative row into a huge index.
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayProfile_.size())) return std::nullopt;
    const int lines = SettingsTableViewCell::getLineCount(arrayProfile_[std::size_t(indexPath.row)].rowName, kTitleWidth);
    return lines * SettingsTableViewCell::kLineHeight + kRowBaseHeight;
}

std::shared_ptr<kit::ui::TableViewCell> SettingsProfileViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    // Cleared ahead of the bounds check, so a reused cell keeps no old accessory even when the row
    // is unknown.
    cell->accessoryView = nullptr;
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayProfile_.size())) return cell;
    const SettingsRowEntry& row = arrayProfile_[std::size_t(indexPath.row)];
    // Gives 60 for contact pictures and 61 for themes.
    cell->tag = row.rowType + kTagOffset;
    cell->labelTitle->text = row.rowName;
    if (row.rowType == ProfilePageRowThemes) {
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
        cell->accessoryView = CustomAccessoryControl::accessory();
        // Hidden explicitly, since a reused cell may still show the switch of the contact-pictures
        // row.
        cell->switchEnable->hidden = true;
        cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
        cell->setCellType1();
    } else {
        // Whatever is not the themes row is taken as the contact-pictures row. A third kind would
        // land here too and show this setting, so it needs a branch of its own.
        cell->switchEnable->setOn(TovikConfig::get()->showAllPictures());
        cell->setSlider(false);
        cell->accessibilityLabel = switchAccessibilityLabel(row.rowName, cell->switchEnable->isOn());
    }
    return cell;
}

void SettingsProfileViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    // Comes before the checks, so the highlight also goes away on a row that opens nothing.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayProfile_.size())) return;
    if (arrayProfile_[std::size_t(indexPath.row)].rowType != ProfilePageRowThemes) return;
    if (auto navigation = navigationController())
        navigation->pushViewController(std::make_shared<ThemeSelectionViewController>(), true);
}

// Does not look at the tag, because just one kind of row has a switch; a second switch would have
// to be told apart here. The reload also renews the spoken label, which contains the on or off
// state.
void SettingsProfileViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    TovikConfig::get()->setShowAllPictures(cell.switchEnable->isOn());
    tableProfile_->reloadData();
}

}  // namespace tovik
