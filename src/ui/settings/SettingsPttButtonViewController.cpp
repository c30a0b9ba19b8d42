/*
 * Shows four talk-input options as a grouped table and writes a change to TovikConfig as soon as
 * it is made. viewDidLoad turns the row keys into localized titles, and from then on a row is
 * recognised by comparing its title with a key's localized text. A tap either pushes a further
 * screen or, on a switch row, ends in applySwitch, which a direct toggle of the switch reaches
 * too. Cells read their values from the configuration and the Bluetooth LE client while they are
 * built, so the handlers store first and reload the table afterwards.
 */
#include "ui/settings/SettingsPttButtonViewController.h"

#include "app/RemoteControlTalk.h"
#include "app/TovikAppDelegate.h"
#include "audio/AudioHelperEx.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ptt/BlePeripheralDetails.h"
#include "ptt/BlueToothLE.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/settings/BlueToothLeViewController.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {
// The order here is the row order on screen. A key added here also needs its branches in
// cellForRowAtIndexPath and didSelectRowAtIndexPath, and in isSwitchRow if it carries a switch;
// without them it is drawn as a value row with the wireless button's value.
constexpr const char* kRowKeys[] = {"ptt_button_lock", "wireless_button", "remote_control_title", "clear_busy_on_ptt"};
}  // namespace

// The table exists only once loadView has run, so a screen destroyed before that has nothing to
// detach. Otherwise both links are cut, because tablePttButton() hands the table out and it may
// outlive the screen.
SettingsPttButtonViewController::~SettingsPttButtonViewController() {
    if (tablePttButton_ == nullptr) return;
    tablePttButton_->dataSource.reset();
    tablePttButton_->setDelegate(nullptr);
}

// Needs the screen to be owned by a shared_ptr already, so it cannot be used from a constructor or
// the destructor.
std::shared_ptr<SettingsPttButtonViewController> SettingsPttButtonViewController::self() {
    return std::dynamic_pointer_cast<SettingsPttButtonViewController>(shared_from_this());
}

void SettingsPttButtonViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tablePttButton_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tablePttButton_->setFrame(view_->bounds());
    tablePttButton_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tablePttButton_);
}

void SettingsPttButtonViewController::viewDidLoad() {
    // Registering again would replace the factory in place, so this happens only when there is
    // none.
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // Titles are appended and localized once, so this relies on viewDidLoad running a single time
    // per screen.
    for (const char* key : kRowKeys) arrayPttButton_.push_back(SystemHelper::localize(key));
    // The positions matter: index 0 is toggle and index 1 is push-and-hold, which
    // didSelectRowAtIndexPath and selectionViewController both count on.
    arrayButtonAction_ = {SystemHelper::localize("text_toggle"), SystemHelper::localize("text_push_hold")};
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tablePttButton_.get());
    SystemHelper::adjustGroupTableWidth(tablePttButton_.get());
    tablePttButton_->backgroundColor = kit::Color::clearColor();
    tablePttButton_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tablePttButton_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    tablePttButton_->separatorInset = {};
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    title = SystemHelper::localize("title_ptt_button");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // The button's action is kept by the screen's own navigation item, so a strong pointer in it
    // would keep the screen alive for good.
    const std::weak_ptr<SettingsPttButtonViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    // Connected last, when the titles that give the row count are in place.
    tablePttButton_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tablePttButton_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

// Runs again on return from a pushed screen, so a button connected or a mode picked there shows up
// at once.
void SettingsPttButtonViewController::viewDidAppear(bool) {
    tablePttButton_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void SettingsPttButtonViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// The bounds test comes first, so an index past the end gives false instead of reading outside the
// list. Since the match is on localized text, the four titles must differ from one another in
// every language by more than letter case.
bool SettingsPttButtonViewController::isRow(size_t row, const char* key) const {
    return row < arrayPttButton_.size() &&
           StringHelper::safeCompareIgnoreCase(arrayPttButton_[row], SystemHelper::localize(key));
}

bool SettingsPttButtonViewController::isSwitchRow(size_t row) const {
    return isRow(row, "remote_control_title") || isRow(row, "clear_busy_on_ptt");
}

std::string SettingsPttButtonViewController::wirelessButtonValue() const {
    const bool on = TovikConfig::get()->blueToothLe();
    if (on) {
        // A missing client object, no active entry, an entry without a peripheral and a peripheral
        // that is not connected all fall through to the plain "on" text below.
        const auto buttons = Tovik::getClient()->getBlueToothLe();
        const auto active = buttons ? buttons->getActiveEntry() : nullptr;
        if (active && active->peripheral() && BlueToothLE::isPeripheralConnected(active->peripheral()))
            return active->peripheral()->name();
    }
    return SystemHelper::localize(on ? "label_on" : "label_off");
}

std::optional<double> SettingsPttButtonViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                               kit::ui::IndexPath indexPath) {
    // A negative row becomes a huge unsigned number here, so the one comparison below rejects it
    // too.
    const auto row = size_t(indexPath.row);
    if (row >= arrayPttButton_.size()) return std::nullopt;
    // The switch takes room from the title, so switch rows are measured with 249 points and value
    // rows with 300. A title of two lines gives 2 * 18 + 33 = 69 points. Use the same widths in
    // cellForRowAtIndexPath, or the text is laid out for another number of lines than the row has
    // room for.
    const int lines =
        SettingsTableViewCell::getLineCount(arrayPttButton_[row], isSwitchRow(row) ? kSwitchTextWidth : kTextWidth);
    return lines * SettingsTableViewCell::kLineHeight + 33;
}

std::shared_ptr<kit::ui::TableViewCell> SettingsPttButtonViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    const auto row = size_t(indexPath.row);
    if (row >= arrayPttButton_.size()) return cell;
    const std::string& title = arrayPttButton_[row];
    const bool switchRow = isSwitchRow(row);
    // One point less than the row height reported for the same title: 50 against 51 for a single
    // line.
    const double layoutHeight =
        SettingsTableViewCell::getLineCount(title, switchRow ? kSwitchTextWidth : kTextWidth) *
            SettingsTableViewCell::kLineHeight + 32;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelTitle->text = title;
    cell->tag = int(row);
    if (switchRow) {
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
        // A reused cell may still carry the accessory of a value row.
        cell->accessoryView = nullptr;
        cell->setSwitch();
        auto* config = TovikConfig::get();
        cell->switchEnable->setOn(isRow(row, "remote_control_title") ? config->remoteControlEnabled()
                                                                      : config->getClearBusyOnPttPress());
        cell->labelSliderInfo->text.clear();
        cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
        cell->accessibilityLabel = switchAccessibilityLabel(title, cell->switchEnable->isOn());
    } else {
        // The accessory has to be set before setCellTypeSubtitle, which takes 40 points off the
        // label width when it finds one.
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
        cell->accessoryView = CustomAccessoryControl::accessory();
        cell->labelRight->text =
            isRow(row, "ptt_button_lock")
                ? SystemHelper::localize(TovikConfig::get()->pttButtonLock() ? "text_toggle" : "text_push_hold")
                : wirelessButtonValue();
        cell->setCellTypeSubtitle(layoutHeight);
        cell->accessibilityLabel = valueAccessibilityLabel(title, cell->labelRight->text);
    }
    // Centres the title and the switch on a switch row. On a value row it returns at once, as
    // setCellTypeSubtitle has already placed both labels.
    cell->adjustTitle(layoutHeight);
    return cell;
}

void SettingsPttButtonViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    const auto row = size_t(indexPath.row);
    if (row >= arrayPttButton_.size()) return;
    auto navigation = navigationController();
    if (isRow(row, "wireless_button")) {
        auto screen = std::make_shared<BlueToothLeViewController>();
        screen->title = SystemHelper::localize("label_bluetooth_le");
        if (navigation) navigation->pushViewController(screen, true);
    } else if (isRow(row, "ptt_button_lock")) {
        auto selection = SelectionViewController::init();
        selection->title = SystemHelper::localize("ptt_button_lock");
        selection->arraySelections = arrayButtonAction_;
        selection->selection = TovikConfig::get()->pttButtonLock() ? 0 : 1;
        selection->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
        if (navigation) navigation->pushViewController(selection, true);
    } else if (auto cell = flipSwitchForScreenReader(*tablePttButton_, indexPath)) {
        applySwitch(arrayPttButton_[row], cell->switchEnable->isOn());
    }
}

// The selection screen is recognised by the title it was given when pushed, so both places must
// use the same key. The choice is stored before the reload, since the cells read it back from the
// configuration.
void SettingsPttButtonViewController::selectionViewController(SelectionViewController& controller,
                                                              int statusSelection) {
    if (controller.title == SystemHelper::localize("ptt_button_lock")) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        TovikConfig::get()->setPttButtonLock(statusSelection == 0);
    }
    tablePttButton_->reloadData();
}

void SettingsPttButtonViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    applySwitch(cell.labelTitle->text, cell.switchEnable->isOn());
}

// The title may be a reference to the toggled cell's own label text, which reuse clears, so it is
// not to be read after the reload at the end.
void SettingsPttButtonViewController::applySwitch(const std::string& title, bool on) {
    auto* config = TovikConfig::get();
    if (StringHelper::safeCompareIgnoreCase(title, SystemHelper::localize("remote_control_title"))) {
        config->setRemoteControlEnabled(on);
        auto& app = TovikAppDelegate::sharedInstance();
        // Turning the option off has nothing to stop when no remote control object exists. The
        // audio session is updated in both directions, after the events have been started or
        // stopped.
        if (on) {
            app.startRemoteControlEvents(false);
        } else if (const auto& remote = app.remoteControlTalk()) {
            remote->stopRemoteControlEvents();
        }
        AudioHelperEx::instance().smartSessionChange(Tovik::smartAudioSession());
    } else if (StringHelper::safeCompareIgnoreCase(title, SystemHelper::localize("clear_busy_on_ptt"))) {
        config->setClearBusyOnPttPress(on);
    }
    tablePttButton_->reloadData();
}

}  // namespace tovik
