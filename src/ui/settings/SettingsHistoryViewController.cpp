/*
 * Shows a table of history switches and storage totals, and runs the deletions a user confirms. A
 * section's type and the row number give a tag, which selects the row's text, the setting a switch
 * writes and the deletion a button asks for. Sizes are measured on a background queue, stored on
 * the main queue and followed by a reload. A confirmed deletion raises the busy overlay; a later
 * storage event starts a new measurement and takes it down. Events arrive only while the screen is
 * registered as a listener, from viewWillAppear to viewWillDisappear.
 */
#include "ui/settings/SettingsHistoryViewController.h"

#include <fmt/format.h>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "history/History.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {

// An empty name stands in when no account is active, so headers, prompts and log lines need no
// null check.
std::string activeUsername() {
    const auto account = AccountManager::getActiveAccount();
    return account ? account->username() : std::string();
}

}  // namespace

SettingsHistoryViewController::SettingsHistoryViewController() {
    ScreenCreations::add("SettingsHistoryViewController init");
    hidesBottomBarWhenPushed = true;
}

// The alert loses its delegate before it is dismissed, so closing it cannot call back into a
// screen that is being destroyed. The table is null if the view was never loaded; otherwise it is
// detached, because it has other owners and may outlive this object.
SettingsHistoryViewController::~SettingsHistoryViewController() {
    if (currentAlertView_ != nullptr) {
        currentAlertView_->delegate.reset();
        currentAlertView_->dismissWithClickedButtonIndex(0, false);
    }
    if (tableHistory_ == nullptr) return;
    tableHistory_->dataSource.reset();
    tableHistory_->setDelegate(nullptr);
}

// Needs a shared_ptr that owns the screen: shared_from_this throws std::bad_weak_ptr in the
// constructor and the destructor, so neither may call this.
std::shared_ptr<SettingsHistoryViewController> SettingsHistoryViewController::self() {
    return std::dynamic_pointer_cast<SettingsHistoryViewController>(shared_from_this());
}

std::string SettingsHistoryViewController::transformedValue(int64_t bytes) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    size_t unit = 0;
    // Division happens only above 1024, so exactly 1024 stays "1024.0 bytes" and 1048576 becomes
    // "1024.0 KB". For 1536 one division gives 1.5, printed as " 1.5 KB" because the number is
    // padded to four characters. The unit index stops at TB, so larger values simply show a bigger
    // TB number.
    if (bytes > 1024) {
        while (value > 1024.0 && unit + 1 < std::size(units)) {
            value /= 1024;
            ++unit;
        }
    }
    return fmt::format("\n({:4.1f} {})", value, units[unit]);
}

// The copy is made under the lock, so a caller can walk through it while refreshSettings replaces
// the list.
std::vector<SettingsSectionEntry> SettingsHistoryViewController::sections() const {
    std::lock_guard lock(listsMutex_);
    return arraySections_;
}

void SettingsHistoryViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableHistory_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableHistory_->setFrame(view_->bounds());
    tableHistory_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableHistory_);
}

void SettingsHistoryViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    sizeAquired_ = false;
    {
        // The order must match rowTag: in each list row 0 is the history entry and row 1 the image
        // entry.
        std::lock_guard lock(listsMutex_);
        arrayEnable_ = {SystemHelper::localize("label_keep_history"), SystemHelper::localize("save_images_to_library")};
        arrayHistoryCurrent_ = {SystemHelper::localize("title_history"), SystemHelper::localize("label_image_history")};
        arrayHistoryAll_ = arrayHistoryCurrent_;
    }
    refreshSettings();
    SystemHelper::adjustWidth(view_.get());
    tableHistory_->backgroundColor = kit::Color::clearColor();
    tableHistory_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableHistory_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    getMediaSizes();
    title = SystemHelper::localize("title_history");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    // A strong pointer in the button's callback could form a cycle through the navigation item and
    // keep the screen alive after it is popped.
    const std::weak_ptr<SettingsHistoryViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    SystemHelper::adjustGroupTableWidth(tableHistory_.get());
    // Connected once the titles and sections are filled, so the table's first queries already find
    // data.
    tableHistory_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableHistory_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void SettingsHistoryViewController::viewWillAppear(bool) {
    // Paired with the removal in viewWillDisappear, so a covered screen handles no client events.
    // The reload in viewDidAppear then brings the switches up to date.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
}

void SettingsHistoryViewController::viewWillDisappear(bool) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

void SettingsHistoryViewController::viewDidAppear(bool) {
    tableHistory_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

// Rebuilds the section list from the current edition, configuration and accounts. The switches
// section is always present. The account section is left out in the mesh edition with protected
// history, and the all-users section as soon as there is a mesh account, so the list holds one to
// three entries and a section's index does not tell its type.
void SettingsHistoryViewController::refreshSettings() {
    auto* config = TovikConfig::get();
    std::vector<SettingsSectionEntry> sections = {
        SettingsSectionEntry::initWithSectionName("", HistorySectionSwitches)};
    if (!(Version::isMesh() && config->isMeshHistoryProtected()))
        sections.push_back(SettingsSectionEntry::initWithSectionName(
            fmt::format("{} ({})", SystemHelper::localize("label_current_account"), activeUsername()),
            HistorySectionCurrentUser));
    if (!AccountManager::anyMeshAccounts())
        sections.push_back(
            SettingsSectionEntry::initWithSectionName(SystemHelper::localize("segment_all"), HistorySectionAllUsers));
    // Only the replacement is locked; the localization and account calls above run without holding
    // listsMutex_.
    std::lock_guard lock(listsMutex_);
    arraySections_ = std::move(sections);
}

// The weak pointer lets a screen close while a measurement is still running, and the result is
// then dropped. The four totals are collected in a local struct and stored in one assignment on
// the main queue, so the table does not mix old and new numbers.
void SettingsHistoryViewController::getMediaSizes() {
    const std::weak_ptr<SettingsHistoryViewController> weak = self();
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::High)->async([weak] {
        Sizes measured;
        measured.mediaCurrentUser = History::getMediaSizeForCurrentUser();
        const auto account = AccountManager::getActiveAccount();
        // Without an active account there is no username or network to look up, so the data size
        // counts as 0.
        measured.dataCurrentUser =
            account ? History::getHistoryDataSizeForUser(account->username(), account->network(),
                                                         SystemHelper::getHistoryPath())
                    : 0;
        measured.mediaAllUsers = History::getMediaSizeForAllUsers();
        measured.dataAllUsers = History::getHistoryDataSizeForAllUsers();
        // The screen reads its sizes on the main thread only.
        kit::DispatchQueue::main()->async([weak, measured] {
            auto screen = weak.lock();
            if (screen == nullptr) return;
            screen->sizes_ = measured;
            // Stays true after the first result, so later measurements leave the old numbers in
            // view, without the activity display, until the new ones arrive.
            screen->sizeAquired_ = true;
            if (screen->tableHistory_) screen->tableHistory_->reloadData();
        });
    });
}

// The bounds check and the read share one lock, so an index left over from a longer list gives
// nullopt instead of reading past the end. numberOfRowsInSection turns that into 0 rows, and
// cellForRowAtIndexPath returns the cell before filling it.
std::optional<int32_t> SettingsHistoryViewController::sectionType(int64_t section) const {
    std::lock_guard lock(listsMutex_);
    if (section < 0 || section >= int64_t(arraySections_.size())) return std::nullopt;
    return arraySections_[size_t(section)].sectionType;
}

// Works from the section type because a missing section shifts the indexes: without the account
// section, the all-users section sits at index 1 but still gives tags 4 and 6. A row other than 0
// counts as the second one. An unknown type gives 0, which matches no setting or deletion.
int SettingsHistoryViewController::rowTag(int32_t type, int64_t row) const {
    switch (type) {
        case HistorySectionSwitches: return row == 0 ? HistoryTagKeepHistory : HistoryTagSaveImages;
        case HistorySectionCurrentUser: return row == 0 ? HistoryTagCurrentHistory : HistoryTagCurrentImages;
        case HistorySectionAllUsers: return row == 0 ? HistoryTagAllHistory : HistoryTagAllImages;
        default: return 0;
    }
}

// Both the cell's title and the row height come from this text, so they change together. A history
// row adds media and data, an image row shows media alone: with 2048 bytes of media and 1024 of
// data they read 3.0 KB and 2.0 KB.
std::string SettingsHistoryViewController::rowText(int32_t type, int64_t row) const {
    // Held until the return. std::mutex is not recursive, so nothing called from here may lock it
    // again; rowTag takes no lock, but sectionType does.
    std::lock_guard lock(listsMutex_);
    const auto& titles = type == HistorySectionSwitches      ? arrayEnable_
                         : type == HistorySectionCurrentUser ? arrayHistoryCurrent_
                                                             : arrayHistoryAll_;
    if (row < 0 || row >= int64_t(titles.size())) return {};
    const std::string& title = titles[size_t(row)];
    switch (rowTag(type, row)) {
        case HistoryTagCurrentHistory:
            return title + transformedValue(sizes_.mediaCurrentUser + sizes_.dataCurrentUser);
        case HistoryTagCurrentImages: return title + transformedValue(sizes_.mediaCurrentUser);
        case HistoryTagAllHistory: return title + transformedValue(sizes_.mediaAllUsers + sizes_.dataAllUsers);
        case HistoryTagAllImages: return title + transformedValue(sizes_.mediaAllUsers);
        default: return title;
    }
}

int64_t SettingsHistoryViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    std::lock_guard lock(listsMutex_);
    return int64_t(arraySections_.size());
}

int64_t SettingsHistoryViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    // The 2 must agree with the two titles in each list and the two tags rowTag gives for a
    // section type.
    return sectionType(section) ? 2 : 0;
}

std::shared_ptr<kit::ui::View> SettingsHistoryViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                    int64_t section) {
    // Copied out under the lock so the header view is created without holding it. An index outside
    // the list gives a header with an empty title.
    std::string name;
    {
        std::lock_guard lock(listsMutex_);
        if (section >= 0 && section < int64_t(arraySections_.size()))
            name = arraySections_[size_t(section)].sectionName;
    }
    return SystemHelper::createSectionHeader(name, table.frame().width());
}

std::optional<double> SettingsHistoryViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                             kit::ui::IndexPath indexPath) {
    const auto type = sectionType(indexPath.section);
    if (!type) return kRowBaseHeight + SettingsTableViewCell::kLineHeight;
    // Storage rows carry their size after a line break, so the count covers title and size. Two
    // lines give 33 plus two line heights.
    const int lines = SettingsTableViewCell::getLineCount(rowText(*type, indexPath.row), kTextWidth);
    return kRowBaseHeight + SettingsTableViewCell::kLineHeight * lines;
}

std::shared_ptr<kit::ui::TableViewCell> SettingsHistoryViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    const auto type = sectionType(indexPath.section);
    if (!type) return cell;
    cell->tag = rowTag(*type, indexPath.row);
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    // A dequeued cell can still carry the state of an earlier row, so these properties are reset
    // before the row's own content is set.
    cell->accessoryView = nullptr;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelRight->text.clear();
    cell->buttonAction->setTitle(SystemHelper::localize("button_delete"), kit::ui::ControlState::Normal);
    cell->labelTitle->text = rowText(*type, indexPath.row);
    if (*type == HistorySectionSwitches) {
        auto* config = TovikConfig::get();
        const bool keep = cell->tag == HistoryTagKeepHistory;
        // The keep-history switch shows the client's state, the image switch the stored
        // configuration. Only the first can be locked: in the mesh edition a nonzero
        // meshHistoryValue disables it.
        cell->switchEnable->setOn(keep ? Tovik::getClient()->isHistoryAvailable() : config->saveImagesToLibrary());
        cell->switchEnable->enabled = !(keep && Version::isMesh() && config->meshHistoryValue() != 0);
        cell->labelSliderInfo->text.clear();
        cell->setSwitch();
    } else {
        cell->setButton(true);
        // Before the first measurement the totals are still 0, so the activity display marks them
        // as not yet known.
        cell->showActivity(!sizeAquired_);
    }
    // Built after the title and the switch are set, since the spoken label repeats both.
    if (!cell->switchEnable->hidden)
        cell->accessibilityLabel = switchAccessibilityLabel(cell->labelTitle->text, cell->switchEnable->isOn());
    // Asks the same function that gives the table its row height, so the title is laid out for the
    // height the row really has.
    cell->adjustTitle(heightForRowAtIndexPath(table, indexPath).value_or(kRowBaseHeight));
    return cell;
}

void SettingsHistoryViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (indexPath.row != 0) return;
    if (auto cell = flipSwitchForScreenReader(table, indexPath)) settingsTableViewCellToggle(*cell);
}

// The tag tells which setting changed. The reload then reads both switches back from the client
// and the configuration, so the table shows the state they report and the spoken labels follow it.
void SettingsHistoryViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    const bool on = cell.switchEnable->isOn();
    if (cell.tag == HistoryTagKeepHistory) Tovik::getClient()->enableHistory(on);
    if (cell.tag == HistoryTagSaveImages) TovikConfig::get()->setSaveImagesToLibrary(on);
    tableHistory_->reloadData();
}

// Only asks the question; the deletion itself waits for clickedButtonAtIndex. Tags of the switch
// rows reach the default case and open no prompt.
void SettingsHistoryViewController::settingsTableViewonButtonAction(SettingsTableViewCell& cell) {
    std::string message;
    switch (cell.tag) {
        case HistoryTagCurrentHistory:
            message = SystemHelper::localize("alert_delete_user_history_confirm", "%username%", activeUsername());
            break;
        case HistoryTagCurrentImages:
            message = SystemHelper::localize("alert_delete_user_images_confirm", "%username%", activeUsername());
            break;
        case HistoryTagAllHistory: message = SystemHelper::localize("alert_delete_all_history_confirm"); break;
        case HistoryTagAllImages: message = SystemHelper::localize("alert_delete_all_images_confirm"); break;
        default: return;
    }
    // With no text to show there is no alert, so a deletion cannot be confirmed without its
    // question.
    if (message.empty()) return;
    // An earlier prompt that is still held loses its delegate, so its answer cannot be applied to
    // the tag stored for the new one.
    if (currentAlertView_ != nullptr) currentAlertView_->delegate.reset();
    currentAlertView_ = kit::ui::AlertView::make(SystemHelper::localize("alert_confirmation"), message,
                                                 std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()),
                                                 SystemHelper::localize("button_no"),
                                                 {SystemHelper::localize("button_yes")});
    // The answer comes later, when the cell may already serve another row, so the tag is copied
    // now.
    alertTag_ = cell.tag;
    currentAlertView_->show();
}

void SettingsHistoryViewController::clickedButtonAtIndex(kit::ui::AlertView&, int index) {
    // Dropped for either answer, so the destructor does not dismiss an alert that has already been
    // answered.
    currentAlertView_.reset();
    // "No" is the cancel button at index 0 and "yes" follows at 1; other indexes end here without
    // deleting.
    if (index != 1) return;
    const auto& hub = Tovik::getClient();
    switch (alertTag_) {
        case HistoryTagCurrentHistory:
            TLOG_INFO("[SHVC] Delete history for current user {}", activeUsername());
            hub->deleteUserHistory();
            break;
        case HistoryTagCurrentImages:
            TLOG_INFO("[SHVC] Delete images for current user {}", activeUsername());
            hub->deleteUserMediaFiles();
            break;
        case HistoryTagAllHistory:
            TLOG_INFO("[SHVC]Delete all history");
            hub->deleteAllUsersHistory();
            break;
        case HistoryTagAllImages:
            TLOG_INFO("[SHVC]Delete images for all");
            hub->deleteAllUserImages();
            break;
        default:
            getMediaSizes();
            tableHistory_->reloadData();
            return;
    }
    // Reached only after a deletion was requested. The overlay stays up until onEvent receives
    // EVENT_HISTORY_STORAGE_CHANGED, the one place that calls hideActivityView.
    showActivityView(SystemHelper::localize("hint_wait"));
}

void SettingsHistoryViewController::showActivityView(const std::string& text) {
    // busy_ remembers that the overlay is already up, so a second request does not raise it again
    // or change its text.
    if (busy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(true, text);
    busy_ = true;
}

void SettingsHistoryViewController::hideActivityView() {
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    busy_ = false;
}

void SettingsHistoryViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_HISTORY_STORAGE_CHANGED:
            // The measurement finishes later, so the reload right after it still shows the
            // previous sizes; getMediaSizes reloads once more when the new ones are in.
            getMediaSizes();
            tableHistory_->reloadData();
            hideActivityView();
            break;
        case EVENT_HISTORY_STATE_CHANGED:
            getMediaSizes();
            tableHistory_->reloadData();
            break;
        case EVENT_SAVE_SETTINGS:
            // A settings change can add or remove sections, so the list is rebuilt before the
            // table asks for its counts.
            refreshSettings();
            tableHistory_->reloadData();
            break;
        default: break;
    }
}

void SettingsHistoryViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
