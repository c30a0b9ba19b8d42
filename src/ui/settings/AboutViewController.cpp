/*
 * Builds the support screen in code and reacts to taps on it. loadView creates the views,
 * viewDidLoad gives them rows, text, colours and the long press, and adjustSizes stacks them from
 * top to bottom on every appearance. The rows live in arraySupport_ behind supportMutex_; the
 * table callbacks read them there, and a tap is turned into an action by the row's type. Actions
 * end in a pushed screen or an opened URL. Callbacks kept by buttons and recognisers hold the
 * screen weakly.
 */
#include "ui/settings/AboutViewController.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/Customization.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/UrlOpener.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/DebugViewController.h"
#include "ui/settings/SettingsAdvancedViewController.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "ui/settings/ThirdPartyViewController.h"

namespace tovik {

namespace {
// Used only when the logo image is missing: the space stays reserved, so the version label still
// starts at 20 + 60 + 10 = 90.
constexpr double kLogoHeight = 60;
constexpr double kTop = 20;
constexpr double kGap = 10;
// Separates the table from the footer, and is used again as the margin below the footer at the end
// of the scrollable content.
constexpr double kFooterGap = 5;
}  // namespace

AboutViewController::AboutViewController() {
    ScreenCreations::add("AboutViewController init");
    hidesBottomBarWhenPushed = true;
}

// The table is null if loadView never ran. Otherwise it may outlive the screen, because
// tableSupport() hands out a shared pointer, so its links back to this object are cut here.
AboutViewController::~AboutViewController() {
    if (tableSupport_ == nullptr) return;
    tableSupport_->dataSource.reset();
    tableSupport_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, so it can't be used in the constructor or the
// destructor. The cast brings the base class pointer back to this type.
std::shared_ptr<AboutViewController> AboutViewController::self() {
    return std::dynamic_pointer_cast<AboutViewController>(shared_from_this());
}

// Returns a copy made under the lock, so the caller can walk it while setTableArray refills the
// list. Calling this with supportMutex_ already held would deadlock, as std::mutex is not
// recursive.
std::vector<SettingsRowEntry> AboutViewController::arraySupport() const {
    std::lock_guard lock(supportMutex_);
    return arraySupport_;
}

void AboutViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    scrollView_ = std::make_shared<kit::ui::ScrollView>();
    scrollView_->setFrame(view_->bounds());
    scrollView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    imageLogo_ = std::make_shared<kit::ui::ImageView>();
    labelVersion_ = std::make_shared<kit::ui::Label>();
    labelCopyright_ = std::make_shared<kit::ui::Label>();
    labelFooter_ = std::make_shared<kit::ui::Label>();
    // Zero lines means no limit: the text wraps at the label's width, and adjustSizes measures how
    // tall it becomes.
    for (const auto& label : {labelVersion_, labelCopyright_, labelFooter_}) {
        label->numberOfLines = 0;
        label->font = kit::Font::systemFont(14);
    }
    // Has to follow the loop, which gives all three labels the 14 point font.
    labelVersion_->font = kit::Font::boldSystemFont(16);
    tableSupport_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Plain);
    tableSupport_->scrollEnabled = false;
    // The parts have different types, so the list is spelled out as a vector of View pointers; a
    // bare braced list would not deduce a common type.
    for (const std::shared_ptr<kit::ui::View>& part : std::vector<std::shared_ptr<kit::ui::View>>{
             imageLogo_, labelVersion_, labelCopyright_, tableSupport_, labelFooter_})
        scrollView_->addSubview(part);
    view_->addSubview(scrollView_);
}

void AboutViewController::viewDidLoad() {
    // The registry is asked first, so opening the screen again does not register the cell's nib a
    // second time.
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // Before anything that may lay the page out.
    setTableArray();
    tableSupport_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSupport_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    title = SystemHelper::localize("label_support");
    navigationItem()->title = title;
    labelVersion_->text = fmt::format("{} {}", SystemHelper::localize("tovik_version"), Version::getAppVersion());
    labelCopyright_->text = SystemHelper::localize("copyrights");
    labelFooter_->text = SystemHelper::localize("tovik_trademark");
    imageLogo_->image = ThemeSettings::imageNamed("logo_about.png");
    // Equal margins on both sides: a 320 point wide screen leaves 288. The top and height of 0 set
    // below are placeholders; adjustSizes keeps the x and width and replaces the other two, so
    // this must run before it.
    const double width = kit::Screen::bounds().width() - 2 * kSideMargin;
    for (const auto& label : {labelVersion_, labelCopyright_, labelFooter_}) {
        label->setFrame({kSideMargin, 0, width, 0});
        label->textColor = ThemeSettings::getTextColor();
    }
    tableSupport_->backgroundColor = ThemeSettings::getTableBackgroundColor();
    tableSupport_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableSupport_->separatorColor = ThemeSettings::getTableSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
    longPressRecognizer_ = std::make_shared<kit::ui::LongPressGestureRecognizer>();
    longPressRecognizer_->numberOfTouchesRequired = kLongPressTouches;
    longPressRecognizer_->minimumPressDuration = kLongPressSeconds;
    longPressRecognizer_->allowableMovement = 10;
    // The screen owns the recogniser and the recogniser owns this callback. A strong pointer in
    // the capture would close that circle and the screen would never be destroyed.
    const std::weak_ptr<AboutViewController> weak = self();
    longPressRecognizer_->addTarget([weak](kit::ui::GestureRecognizer& press) {
        // The viewer opens once per press, when it is recognised.
        if (press.state() != kit::ui::GestureRecognizer::State::Began) return;
        if (auto screen = weak.lock()) screen->showDebugView();
    });
    view_->addGestureRecognizer(longPressRecognizer_);
}

// The standard back button is hidden in favour of one that goes through onBackPressed, where
// repeated taps are caught. The layout comes last and relies on the text and label widths set in
// viewDidLoad.
void AboutViewController::viewWillAppear(bool) {
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<AboutViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    adjustSizes();
}

void AboutViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/About");
}

// Clears before filling, so a second call does not duplicate rows. The lock is held from the clear
// to the last row, so a reader sees the old list or the new one, never a partial one.
void AboutViewController::setTableArray() {
    std::lock_guard lock(supportMutex_);
    arraySupport_.clear();
    // Takes no lock itself; it relies on the one held by the enclosing method.
    auto add = [this](const char* key, AboutRowType type) {
        arraySupport_.push_back(SettingsRowEntry::initWithRowName(SystemHelper::localize(key), type));
    };
    // The order of these calls is the order on screen. Taps are resolved by type, so rows can be
    // moved without touching didSelectRowAtIndexPath.
    add("title_help", AboutRowHelp);
    add("options_feedback", AboutRowReport);
    add("third_party_info", AboutRowThirdParty);
    add("advanced_network_settings", AboutRowAdvanced);
}

void AboutViewController::adjustSizes() {
    const double screenWidth = kit::Screen::bounds().width();
    // Measures the text at the label's present width, moves the label to the given top and returns
    // its new bottom edge. Heights are rounded up so that a fraction of a point does not cut off
    // the last line.
    const auto fit = [](kit::ui::Label& label, double top) {
        const kit::Size size =
            SystemHelper::sizeWithFont(label.text, label.font, {label.frame().width(), 960});
        label.setFrame({label.frame().x(), top, label.frame().width(), std::ceil(size.height)});
        return top + std::ceil(size.height);
    };
    const kit::Size logo = imageLogo_->image ? imageLogo_->image->size() : kit::Size{0, kLogoHeight};
    imageLogo_->setFrame({(screenWidth - logo.width) / 2, kTop, logo.width, logo.height});
    double bottom = fit(*labelVersion_, kTop + logo.height + kGap);
    bottom = fit(*labelCopyright_, bottom + kGap);
    // Exactly as tall as its rows: the table itself never scrolls, the page does.
    const double tableHeight = kRowHeight * double(arraySupport().size());
    tableSupport_->setFrame({0, bottom + kGap, screenWidth, tableHeight});
    bottom = fit(*labelFooter_, bottom + kGap + tableHeight + kFooterGap);
    scrollView_->contentSize = {screenWidth, bottom + kFooterGap};
    // supportMutex_ must not be held here: the reload leads to callbacks that lock it. The copy
    // taken by arraySupport() above has already released it.
    tableSupport_->reloadData();
}

int64_t AboutViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(supportMutex_);
    return int64_t(arraySupport_.size());
}

// A dequeued cell may have served another row before, so its look is set again in full. The switch
// is hidden because these rows only lead somewhere.
std::shared_ptr<kit::ui::TableViewCell> AboutViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                  kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->accessoryView = nullptr;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = int(indexPath.row);
    cell->switchEnable->hidden = true;
    cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
    cell->setCellType1();
    // Locked only for the title lookup. A row outside the list skips the assignment instead of
    // reading past the end of the vector.
    std::lock_guard lock(supportMutex_);
    if (indexPath.row >= 0 && indexPath.row < int64_t(arraySupport_.size()))
        cell->labelTitle->text = arraySupport_[size_t(indexPath.row)].rowName;
    return cell;
}

void AboutViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) {
    cell.backgroundColor = ThemeSettings::getBackgroundColor();
    cell.textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell.detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
}

// Looks up the row's type and runs the matching action: row 2 holds AboutRowThirdParty, so it ends
// in thirdPartyPressed. A row outside the list is ignored.
void AboutViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    int32_t type = -1;
    {
        // The type is copied out and the lock released at the end of this block, before any action
        // runs. An action that led back to a method locking supportMutex_ would otherwise
        // deadlock.
        std::lock_guard lock(supportMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arraySupport_.size())) return;
        type = arraySupport_[size_t(indexPath.row)].rowType;
    }
    switch (type) {
        case AboutRowHelp: helpPressed(); break;
        case AboutRowReport: reportPressed(); break;
        case AboutRowThirdParty: thirdPartyPressed(); break;
        case AboutRowAdvanced: advanced(); break;
        default: break;
    }
}

// Without a navigation controller nothing is shown, and the new screen is released once the caller
// drops it.
void AboutViewController::push(const std::shared_ptr<kit::ui::ViewController>& screen) {
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void AboutViewController::helpPressed() {
    kit::ui::UrlOpener::openURL(TovikClient::getCustomization()->supportUrl());
}

void AboutViewController::reportPressed() {
    auto report = std::make_shared<ReportViewController>();
    // Set before the push, so the report screen can already reach reportViewController, which
    // closes it, when it appears.
    report->delegate = std::static_pointer_cast<ReportViewDelegate>(self());
    push(report);
}

void AboutViewController::thirdPartyPressed() { push(std::make_shared<ThirdPartyViewController>()); }

void AboutViewController::advanced() { push(std::make_shared<SettingsAdvancedViewController>()); }

void AboutViewController::showDebugView() {
    auto viewer = std::make_shared<DebugViewController>();
    viewer->navigationItem()->title = "Debug Log";
    push(viewer);
}

// Uses the report screen's own navigation controller and pops the top of its stack, which is the
// report as long as nothing was pushed over it.
void AboutViewController::reportViewController(ReportViewController& screen) {
    if (auto navigation = screen.navigationController()) navigation->popViewControllerAnimated(true);
}

void AboutViewController::onBackPressed() {
    // The pop is animated, so a second tap can arrive while the screen is still visible; without
    // this flag it would pop the screen underneath too.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
