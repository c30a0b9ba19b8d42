/*
 * Shows the list of settings areas as a table and turns a tap on a row into a pushed screen, with
 * a passcode step in front of the restrictions when they are locked. The rows live in
 * arraySections_, which reload() rebuilds before it makes the table read them again; the table's
 * callbacks then look entries up by index under rowsMutex_. A height worked out for a row is
 * stored in its entry, where the cell layout picks it up. Between appearing and disappearing the
 * screen listens to the client and reloads on history events. The picture permission is remembered
 * at load and compared when the window closes.
 */
#include "ui/settings/SettingsViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "app/RemoteControlTalk.h"
#include "app/TovikAppDelegate.h"
#include "audio/AudioHelperEx.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/RestrictionsViewController.h"
#include "ui/settings/SettingsCellAccessibility.h"
#include "ui/settings/SettingsAudioAlertsViewController.h"
#include "ui/settings/SettingsAudioViewController.h"
#include "ui/settings/SettingsHistoryViewController.h"
#include "ui/settings/SettingsPttButtonViewController.h"
#include "ui/settings/SettingsProfileViewController.h"
#include "ui/settings/ThemeSelectionViewController.h"

namespace tovik {

namespace {
// The place in kRows decides the place in the table, not the value of the enum: OptionsRowAudio
// has the value 2 but stands first, at row 0. titleKey is a localization key, looked up again on
// each rebuild of the list.
struct OptionsRow {
    OptionsRowType type;
    const char* titleKey;
};
// The list order; the restrictions row only in the consumer edition.
constexpr OptionsRow kRows[] = {
    {OptionsRowAudio, "advanced_audio_title"},  {OptionsRowAlerts, "audio_alerts_title"},
    {OptionsRowHistory, "title_history"},       {OptionsRowPttButton, "title_ptt_button"},
    {OptionsRowRestrictions, "label_restrictions"}, {OptionsRowThemes, "label_themes"},
    {OptionsRowSupport, "label_support"},       {OptionsRowProfile, "title_profile"},
};
}  // namespace

// The table is shared with the view and with callers of tableSettings(), so it can outlive this
// object and must not keep calling it. It is null when loadView never ran.
SettingsViewController::~SettingsViewController() {
    if (tableSettings_ == nullptr) return;
    tableSettings_->dataSource.reset();
    tableSettings_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, so it can't be used in the constructor or the
// destructor. The cast brings the base class pointer back to this type, from which the callers
// convert to the interface they need.
std::shared_ptr<SettingsViewController> SettingsViewController::self() {
    return std::dynamic_pointer_cast<SettingsViewController>(shared_from_this());
}

// Returns a copy made under the lock, so a caller can walk through it while reload() replaces the
// list.
std::vector<SettingsSectionRowEntry> SettingsViewController::rows() const {
    std::lock_guard lock(rowsMutex_);
    return arraySections_;
}

void SettingsViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableSettings_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableSettings_->setFrame(view_->bounds());
    // The frame is taken from the screen's bounds once; the mask lets the table follow later size
    // changes of the view.
    tableSettings_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableSettings_);
}

void SettingsViewController::viewDidLoad() {
    // The cells come from this nib, so it has to be registered before the first reload. The check
    // keeps a second visit from registering it again.
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    title = SystemHelper::localize("nav_options");
    navigationItem()->title = title;
    tableSettings_->backgroundColor = kit::Color::clearColor();
    // The value to compare with in closeWindow(). It is taken once per load, not per appearance,
    // so a change made on a screen opened from here still counts as a change.
    originalAllowImageMessage_ = TovikConfig::get()->allowImageMessage();
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableSettings_.get());
    // Both have to be set before reload(), since the table gets its row count, heights and cells
    // through them.
    tableSettings_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableSettings_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    reload();
    SystemHelper::adjustGroupTableWidth(tableSettings_.get());
    tableSettings_->separatorInset = {};
    addSignOutNote();
}

// Reads the table's width, so it runs after the width adjustments in viewDidLoad. The label is
// inset by 15 points on both sides: a table 320 wide gives a label 290 wide.
void SettingsViewController::addSignOutNote() {
    const double width = tableSettings_->frame().width();
    auto note = std::make_shared<kit::ui::View>();
    note->setFrame({0, 0, width, kSignOutNoteHeight});
    note->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({15, 0, width - 30, kSignOutNoteHeight});
    // Zero means no limit on lines, so a longer translation wraps instead of being cut after the
    // first line.
    label->numberOfLines = 0;
    label->font = kit::Font::systemFont(15);
    label->textColor = ThemeSettings::getTableHeaderTextColor();
    label->backgroundColor = kit::Color::clearColor();
    label->text = SystemHelper::localize("hint_sign_out");
    note->addSubview(label);
    tableSettings_->tableFooterView = note;
}

void SettingsViewController::viewWillAppear(bool) {
    // The colours are read at each appearance, because the theme can change on a screen pushed
    // from here.
    tableSettings_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tableSettings_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    // Paired with removeListener in viewWillDisappear, so a covered screen gets no events. What
    // was missed meanwhile is made up for by the reload below.
    Tovik::getClient()->addListener(self());
    // The screen owns the navigation item and through it the button. A strong pointer in the
    // button's handler would close that circle and keep the screen alive for good.
    const std::weak_ptr<SettingsViewController> weak = self();
    auto done = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_done"),
                                                      kit::ui::BarButtonItem::Style::Done, [weak] {
                                                          if (auto screen = weak.lock()) screen->closeWindow();
                                                      });
    done->accessibilityIdentifier = "button_done";
    navigationItem()->setLeftBarButtonItems({done});
    reload();
}

void SettingsViewController::viewDidAppear(bool) {
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/MyInfo/Settings");
    reload();
}

void SettingsViewController::viewWillDisappear(bool) { Tovik::getClient()->removeListener(self()); }

// Refills the list from kRows with freshly localized titles. Row numbers close up when a row is
// left out: without the restrictions at index 4, the themes move from row 5 to row 4, so code has
// to go by rowType and not by a fixed index.
void SettingsViewController::setTableArray() {
    std::lock_guard lock(rowsMutex_);
    arraySections_.clear();
    for (const OptionsRow& row : kRows) {
        if (row.type == OptionsRowRestrictions && Version::isMesh()) continue;
        arraySections_.push_back(SettingsSectionRowEntry::initWithName(SystemHelper::localize(row.titleKey), row.type));
    }
}

// The lock is released when setTableArray returns, before the table is told. The table's callbacks
// take the same mutex, which is not recursive, so holding it across reloadData could block the
// thread on itself.
void SettingsViewController::reload() {
    setTableArray();
    tableSettings_->reloadData();
}

int64_t SettingsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(rowsMutex_);
    return int64_t(arraySections_.size());
}

// Besides answering the table, this writes the height into the entry, where cellForRowAtIndexPath
// reads it. A rebuild replaces the entries, so their heights have to be worked out again. An index
// outside the list gives no height.
std::optional<double> SettingsViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                      kit::ui::IndexPath indexPath) {
    std::lock_guard lock(rowsMutex_);
    if (indexPath.row < 0 || indexPath.row >= int64_t(arraySections_.size())) return std::nullopt;
    SettingsSectionRowEntry& row = arraySections_[size_t(indexPath.row)];
    // The row is recognised by its title, so this key has to stay the same as the one in kRows.
    const bool restrictions =
        StringHelper::safeCompareIgnoreCase(row.name, SystemHelper::localize("label_restrictions"));
    // The narrower width leaves room for the lock state, so a title that fits one line at 300
    // points may need two at 180.
    const int lines = SettingsTableViewCell::getLineCount(row.name, restrictions ? kRestrictionsTextWidth : kTextWidth);
    // The base height is added once, whatever the number of lines: two lines give 33 plus twice
    // kLineHeight.
    row.height = float(lines * SettingsTableViewCell::kLineHeight + kRowBaseHeight);
    return row.height;
}

std::shared_ptr<kit::ui::TableViewCell> SettingsViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    // A copy, so that the lock can be dropped before the cell is filled in. An index outside the
    // list returns the cell without content.
    SettingsSectionRowEntry row;
    {
        std::lock_guard lock(rowsMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arraySections_.size())) return cell;
        row = arraySections_[size_t(indexPath.row)];
    }
    // Cells are reused, so what an earlier row left behind is cleared before the switch sets what
    // this row needs.
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = int(indexPath.row);
    cell->accessoryView = nullptr;
    cell->labelTitle->text = row.name;
    cell->accessibilityLabel.clear();
    cell->accessibilityHint.clear();
    switch (row.rowType) {
        case OptionsRowRestrictions: {
            // Lifts the tag out of the range of row indexes: row 4 becomes 44, which
            // settingsTableViewCellToggle rejects because the list has at most eight entries.
            cell->tag = int(indexPath.row) + kRestrictionsTagOffset;
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
            cell->accessoryView = CustomAccessoryControl::accessory();
            cell->labelRight->text =
                SystemHelper::localize(TovikConfig::get()->lockRestrictions() ? "text_locked" : "text_unlocked");
            // Joins title and lock state into one spoken label, since the state stands in a label
            // of its own.
            cell->accessibilityLabel = valueAccessibilityLabel(cell->labelTitle->text, cell->labelRight->text);
            cell->setCellTypeSubtitle(row.height);
            break;
        }
        case OptionsRowListenOnly:
            cell->switchEnable->setOn(TovikConfig::get()->listenOnly());
            cell->setSlider(false);
            cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
            break;
        default:
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
            cell->accessoryView = CustomAccessoryControl::accessory();
            cell->switchEnable->hidden = true;
            cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
            cell->setCellType1();
            break;
    }
    cell->adjustTitle(row.height);
    return cell;
}

// Without a navigation controller nothing happens and the new screen is simply released.
void SettingsViewController::push(const std::shared_ptr<kit::ui::ViewController>& screen) {
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void SettingsViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    // Starts as a type that the switch has no case for. The type is copied under the lock and the
    // lock dropped, so no screen is created or pushed while the mutex is held.
    int32_t type = OptionsRowListenOnly;
    {
        std::lock_guard lock(rowsMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arraySections_.size())) return;
        type = arraySections_[size_t(indexPath.row)].rowType;
    }
    switch (type) {
        case OptionsRowThemes: push(std::make_shared<ThemeSelectionViewController>()); break;
        case OptionsRowAlerts: push(std::make_shared<SettingsAudioAlertsViewController>()); break;
        case OptionsRowAudio: push(std::make_shared<SettingsAudioViewController>()); break;
        case OptionsRowPttButton: {
            auto screen = std::make_shared<SettingsPttButtonViewController>();
            screen->title = SystemHelper::localize("title_ptt_button");
            push(screen);
            break;
        }
        case OptionsRowRestrictions: {
            auto* config = TovikConfig::get();
            const std::optional<std::string> passcode = config->getPassCode();
            // The passcode is asked for only when the lock is on and a passcode that isn't empty
            // is stored. With the lock on but nothing stored there would be no entry to match, so
            // the restrictions open directly.
            if (config->lockRestrictions() && passcode && !passcode->empty()) {
                askForPasscode();
            } else {
                showRestrictions();
            }
            break;
        }
        case OptionsRowHistory: push(std::make_shared<SettingsHistoryViewController>()); break;
        case OptionsRowSupport: push(std::make_shared<AboutViewController>()); break;
        case OptionsRowProfile: push(std::make_shared<SettingsProfileViewController>()); break;
        default: break;
    }
}

// Presents the entry screen in a navigation stack of its own, over the options. The answer comes
// back through the two passcodeController overloads: one for an entered code, the other for
// leaving without one.
void SettingsViewController::askForPasscode() {
    auto entry = std::make_shared<PasscodeViewController>();
    entry->delegate = std::static_pointer_cast<PasscodeViewControllerDelegate>(self());
    entry->title = SystemHelper::localize("label_enter_passcode");
    entry->navigationItem()->title = entry->title;
    auto stack = SafeNavigationController::initWithRootViewController(entry);
    if (auto navigation = navigationController()) navigation->presentViewController(stack, true);
}

// A wrong code shakes the entry screen and leaves it open for another try; only a matching one
// closes it.
void SettingsViewController::passcodeController(PasscodeViewController& screen, const std::string& passcodeEntered) {
    if (!TovikConfig::get()->isRestrictionPasscodeEqual(passcodeEntered)) {
        screen.resetWithAnimation(PasscodeResetShake);
        return;
    }
    const std::weak_ptr<SettingsViewController> weak = self();
    // The restrictions are pushed once the entry screen has gone, because they belong on the stack
    // beneath it. The weak pointer covers options closed in the meantime.
    screen.dismissViewControllerAnimated(false, [weak] {
        if (auto options = weak.lock()) options->showRestrictions();
    });
}

void SettingsViewController::passcodeController(PasscodeViewController& screen, bool) {
    screen.dismissViewControllerAnimated(true);
}

void SettingsViewController::showRestrictions() {
    auto screen = std::make_shared<RestrictionsViewController>();
    screen->title = SystemHelper::localize("label_restrictions");
    push(screen);
}

// The tag is the row index set in cellForRowAtIndexPath. It is checked against the current list,
// which may have been rebuilt since the cell was made. The lock ends with the inner block because
// reload() takes it again.
void SettingsViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    {
        std::lock_guard lock(rowsMutex_);
        if (cell.tag < 0 || size_t(cell.tag) >= arraySections_.size() ||
            arraySections_[size_t(cell.tag)].rowType != OptionsRowListenOnly)
            return;
    }
    TovikConfig::get()->setListenOnly(cell.switchEnable->isOn());
    reload();
}

// Only these two history events matter here; the rest of what the client sends is ignored.
void SettingsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() == EVENT_HISTORY_STORAGE_CHANGED || event->type() == EVENT_HISTORY_STATE_CHANGED) reload();
}

// The delegate comes last, since it takes the screen down and the steps before it still need the
// configuration and the remembered permission.
void SettingsViewController::closeWindow() {
    auto* config = TovikConfig::get();
    // The flag passed is the opposite of speaker mode: with speaker mode on, the category is set
    // without recording.
    if (config->speakerModeEnabled()) AudioHelperEx::instance().setAudioCategoryWithRecord(!config->speakerMode());
    if (config->allowImageMessage() != originalAllowImageMessage_) Tovik::getClient()->updateStatus();
    if (const auto& remote = TovikAppDelegate::sharedInstance().remoteControlTalk()) remote->touchAudio();
    if (auto opener = delegate.lock()) opener->settingsViewController(*this);
}

}  // namespace tovik
