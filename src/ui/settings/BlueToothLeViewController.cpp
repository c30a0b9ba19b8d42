/*
 * Shows a settings table with one section for the service itself and, while the stored option is
 * on, a second one for the known buttons. User actions go out to the hub's client and its
 * Bluetooth LE object; what comes of them returns through onEvent, which updates scanning_ or the
 * device list and reloads the table, so cells are rebuilt from the current state. loadView must
 * run before viewDidLoad, which configures the table and registers the listener; viewWillDisappear
 * unregisters it and viewWillAppear registers it again. The device list is read and written under
 * devicesMutex_.
 */
#include "ui/settings/BlueToothLeViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/UrlOpener.h"
#include "ptt/BlePeripheralDetails.h"
#include "ptt/BlueToothLE.h"
#include "ptt/BlueToothLEDelegate.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/common/HeaderView.h"
#include "ui/settings/BlueToothDetailsViewController.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {
constexpr int kSectionService = 0;
constexpr int kSectionDevices = 1;
// Row indices into arrayService_, used as cell tags too, so that settingsTableViewCellToggle can
// recognise the service switch.
constexpr int kRowBuy = 0;
constexpr int kRowService = 1;
// The central's states as its events report them.
constexpr int kStateUnsupported = 2;
// Doubles as the upper bound in onCentralState: states from 0 up to this one, apart from
// unsupported, only end the scan display.
constexpr int kStatePoweredOff = 4;

// Read afresh on each call, because applyServiceSwitch and onCentralState change the option while
// the screen is up; the section count and the Scan button follow it.
bool optionOn() { return TovikConfig::get()->blueToothLe(); }
}  // namespace

BlueToothLeViewController::~BlueToothLeViewController() {
    headerView_.reset();
    // There is no table if loadView never ran. Otherwise it can outlive the screen, since
    // tableBlueTooth() hands out shared ownership, so its links back to this object are cut.
    if (tableBlueTooth_ == nullptr) return;
    tableBlueTooth_->dataSource.reset();
    tableBlueTooth_->setDelegate(nullptr);
}

// Requires the screen to be owned by a shared_ptr, so it can't be used in the constructor or
// destructor.
std::shared_ptr<BlueToothLeViewController> BlueToothLeViewController::self() {
    return std::dynamic_pointer_cast<BlueToothLeViewController>(shared_from_this());
}

// Returns a copy taken under the lock, so the caller can walk it while an event replaces the
// member.
BlueToothLeViewController::Devices BlueToothLeViewController::devices() const {
    std::lock_guard lock(devicesMutex_);
    return arrayBlueToothLeDevices_;
}

// Creates the view and table that viewDidLoad and showSpinner dereference without a check, so it
// has to come first.
void BlueToothLeViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableBlueTooth_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableBlueTooth_->setFrame(view_->bounds());
    tableBlueTooth_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableBlueTooth_);
}

void BlueToothLeViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // The order must match kRowBuy (0) and kRowService (1), because rowTitle looks titles up by
    // row.
    arrayService_ = {SystemHelper::localize("label_buy_tovik_button"),
                     SystemHelper::localize("label_bluetooth_service")};
    auto& table = *tableBlueTooth_;
    table.backgroundColor = kit::Color::clearColor();
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustGroupTableWidth(&table);
    title = SystemHelper::localize("label_bluetooth_le");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // The button is owned by this screen's navigation item; a strong pointer in its closure would
    // form a cycle and keep the screen alive for good.
    const std::weak_ptr<BlueToothLeViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    table.separatorInset = {};

    const double width = table.frame().width();
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kTableHeaderHeight});
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // Leaves 10 free on both sides: a table 320 wide gives a label 300 wide.
    labelTableHeader_->setFrame({10, 0, width - 20, kTableHeaderHeight});
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->font = kit::Font::systemFont(15);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    labelTableHeader_->text = SystemHelper::localize(Tovik::getClient()->blueToothLeSupported()
                                                         ? "text_bluetooth_info"
                                                         : "bluetoohle_not_supported");
    tableHeader_->addSubview(labelTableHeader_);
    table.tableHeaderView = tableHeader_;
    headerView_ = HeaderView::initWithWidth(width);

    // Attached only now that arrayService_ and headerView_ are filled: once connected, the table
    // may ask for rows and headers, and viewForHeaderInSection dereferences headerView_.
    table.dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table.setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    Tovik::getClient()->addListener(self());
    // Display first, scan second: if the hub reported the end of a scan at once, a later
    // showSpinner(true) would overwrite that state.
    showSpinner(true);
    searchForPeripheals();
}

void BlueToothLeViewController::viewWillAppear(bool) {
    // Needed on each appearance, because viewWillDisappear removed the listener when a details
    // screen covered this one.
    Tovik::getClient()->addListener(self());
    if (!optionOn()) return;
    const auto buttons = Tovik::getBlueToothLe();
    // A missing Bluetooth LE object isn't taken as unsupported; the code then goes on to the
    // client's list.
    if (buttons && !buttons->supported()) {
        alertMessage(SystemHelper::localize("bluetoohle_not_supported"));
        return;
    }
    const Devices known = Tovik::getClient()->getBlueToothDevices();
    // Buttons already known are shown without a new scan; only an empty list starts one.
    if (!known.empty()) {
        showSpinner(false);
        updateDeviceList(known);
    } else {
        showSpinner(true);
        searchForPeripheals();
    }
}

void BlueToothLeViewController::viewDidAppear(bool) {
    AnalyticsTrackerImpl::get().trackPageView("/Settings/BlueToothView");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void BlueToothLeViewController::viewWillDisappear(bool) { Tovik::getClient()->removeListener(self()); }

void BlueToothLeViewController::onBackPressed() {
    // A second tap during the pop animation would pop another screen off the stack, so only the
    // first one counts.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Changes only what is displayed and neither starts nor stops a scan. With the option off, the
// right button is removed and scanning_ keeps its value.
void BlueToothLeViewController::showSpinner(bool scanning) {
    if (optionOn()) {
        scanning_ = scanning;
        const std::weak_ptr<BlueToothLeViewController> weak = self();
        // The button offers the opposite of the current state: Cancel during a scan, Scan
        // otherwise.
        auto action = scanning ? &BlueToothLeViewController::cancelSearch
                               : &BlueToothLeViewController::searchForPeripheals;
        navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
            SystemHelper::localize(scanning ? "button_cancel" : "label_scan"), kit::ui::BarButtonItem::Style::Done,
            [weak, action] {
                if (auto screen = weak.lock()) ((*screen).*action)();
            })});
    } else {
        navigationItem()->setRightBarButtonItems({});
    }
    // Reloads in both cases, as the device header takes its text and animation from scanning_.
    tableBlueTooth_->reloadData();
}

// Does nothing without a Bluetooth LE object. Found buttons reach the list through onEvent, not
// through this call.
void BlueToothLeViewController::searchForPeripheals() {
    if (auto buttons = Tovik::getBlueToothLe()) buttons->findBLEPeripherals(kScanSeconds);
}

// Leaves scanning_ alone; the display changes back when the scan-finished event arrives.
void BlueToothLeViewController::cancelSearch() {
    if (auto buttons = Tovik::getBlueToothLe()) buttons->stopScan();
}

void BlueToothLeViewController::buyButton() { kit::ui::UrlOpener::openURL(Constants::webUrl() + "/getabutton"); }

void BlueToothLeViewController::alertMessage(const std::string& text) {
    kit::ui::AlertView::make(SystemHelper::localize("alert_information"), text, {},
                             SystemHelper::localize("button_dismiss"), {})
        ->show();
}

// Compares the peripherals, not the entries around them, so a new entry for a shown peripheral
// isn't new. With A and B shown, a list of B and C gives true because C matches nothing; a list of
// just B gives false.
bool BlueToothLeViewController::hasNewDevice(const Devices& list) const {
    std::lock_guard lock(devicesMutex_);
    return std::any_of(list.begin(), list.end(), [this](const auto& entry) {
        return std::none_of(arrayBlueToothLeDevices_.begin(), arrayBlueToothLeDevices_.end(),
                            [&entry](const auto& shown) { return shown->peripheral() == entry->peripheral(); });
    });
}

// Skips the reload when the list brings no new peripheral, which also covers an empty list.
void BlueToothLeViewController::updateDeviceList(const Devices& list) {
    if (!hasNewDevice(list)) return;
    {
        std::lock_guard lock(devicesMutex_);
        // Replaces the list as a whole instead of merging, so row numbers follow the order of the
        // list passed in.
        arrayBlueToothLeDevices_ = list;
    }
    tableBlueTooth_->reloadData();
}

// With the option off the device section isn't there at all, so any change of the option needs a
// reload.
int64_t BlueToothLeViewController::numberOfSectionsInTableView(kit::ui::TableView&) { return optionOn() ? 2 : 1; }

int64_t BlueToothLeViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    if (section == kSectionService) return int64_t(arrayService_.size());
    std::lock_guard lock(devicesMutex_);
    return int64_t(arrayBlueToothLeDevices_.size());
}

std::string BlueToothLeViewController::rowTitle(kit::ui::IndexPath indexPath) const {
    // The cast turns a negative row into a huge number, so the size checks below reject it as
    // well.
    const auto row = size_t(indexPath.row);
    if (indexPath.section == kSectionService) return row < arrayService_.size() ? arrayService_[row] : std::string();
    std::lock_guard lock(devicesMutex_);
    // Stale rows and entries without a peripheral get an empty title instead of a failed access.
    if (row >= arrayBlueToothLeDevices_.size() || !arrayBlueToothLeDevices_[row]->peripheral()) return {};
    return arrayBlueToothLeDevices_[row]->peripheral()->name();
}

// Grows with the wrapped title: one that takes two lines at kTextWidth gives 2 * kLineHeight + 33.
// cellForRowAtIndexPath uses the same result to lay out the title.
std::optional<double> BlueToothLeViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                         kit::ui::IndexPath indexPath) {
    return SettingsTableViewCell::getLineCount(rowTitle(indexPath), kTextWidth) * SettingsTableViewCell::kLineHeight +
           33;
}

std::shared_ptr<kit::ui::TableViewCell> BlueToothLeViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                         kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    const std::string title = rowTitle(indexPath);
    const double height = *heightForRowAtIndexPath(table, indexPath);
    // Cells are reused between sections, so the accessory and selection style left by an earlier
    // row are reset before the branches set their own.
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->accessoryView = nullptr;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->labelTitle->text = title;
    if (indexPath.section == kSectionService && indexPath.row == kRowBuy) {
        cell->tag = kRowBuy;
        cell->setCellType1();
        cell->labelTitle->textColor = ThemeSettings::getUrlTextColor();
        cell->accessibilityLabel = valueAccessibilityLabel(title, cell->labelRight->text);
    } else if (indexPath.section == kSectionService) {
        cell->tag = kRowService;
        cell->switchEnable->setOn(optionOn());
        cell->setSlider(false);
        cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
        cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
        cell->accessibilityLabel = switchAccessibilityLabel(title, cell->switchEnable->isOn());
    } else {
        // The shared pointer is copied under the lock and keeps the entry alive after it is
        // released; it stays null for a row past the end.
        std::shared_ptr<BlePeripheralDetails> entry;
        {
            std::lock_guard lock(devicesMutex_);
            if (size_t(indexPath.row) < arrayBlueToothLeDevices_.size())
                entry = arrayBlueToothLeDevices_[size_t(indexPath.row)];
        }
        // The offset keeps device tags clear of the service tags: device row 1 gets 11, whereas a
        // plain 1 would equal kRowService and pass for the service switch.
        cell->tag = kDeviceTagOffset + int(indexPath.row);
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
        cell->accessoryView = CustomAccessoryControl::accessory();
        cell->setCellType1();
        const bool connected = entry && entry->peripheral() && BlueToothLE::isPeripheralConnected(entry->peripheral());
        cell->labelRight->text = connected ? SystemHelper::localize("label_on") : std::string();
        cell->accessibilityLabel = valueAccessibilityLabel(title, cell->labelRight->text);
    }
    cell->adjustTitle(height);
    return cell;
}

// A running scan takes precedence over the list, so the prompt to press the button shows even when
// devices are already listed.
std::string BlueToothLeViewController::deviceSectionText() const {
    if (scanning_) return SystemHelper::localize("label_press_tovik_button");
    std::lock_guard lock(devicesMutex_);
    return SystemHelper::localize(arrayBlueToothLeDevices_.empty() ? "label_no_devices" : "label_discovered_devices");
}

std::optional<std::string> BlueToothLeViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t section) {
    if (section == kSectionService) return std::string();
    return SystemHelper::localize(scanning_ ? "label_press_tovik_button" : "label_discovered_devices");
}

std::optional<double> BlueToothLeViewController::heightForHeaderInSection(kit::ui::TableView&, int64_t section) {
    return section == kSectionService ? 0.1 : 40;
}

std::optional<double> BlueToothLeViewController::heightForFooterInSection(kit::ui::TableView&, int64_t section) {
    return section == kSectionService ? 20 : 44;
}

std::shared_ptr<kit::ui::View> BlueToothLeViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                 int64_t section) {
    if (section != kSectionDevices) return nullptr;
    // One header view is kept and brought up to date on each request, with the table's current
    // width.
    headerView_->animate(scanning_, table.frame().width());
    headerView_->setLabelText(deviceSectionText());
    return headerView_;
}

void BlueToothLeViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == kSectionService) {
        if (indexPath.row == kRowBuy) {
            buyButton();
        } else if (auto cell = flipSwitchForScreenReader(table, indexPath)) {
            // The row tap changes the service only if flipSwitchForScreenReader returns a cell;
            // the new switch position then takes the same path as a direct toggle.
            applyServiceSwitch(cell->switchEnable->isOn());
        }
        return;
    }
    std::shared_ptr<BlePeripheralDetails> entry;
    {
        std::lock_guard lock(devicesMutex_);
        // Checked again under the lock, as the list may have been replaced since the table drew
        // this row.
        if (size_t(indexPath.row) >= arrayBlueToothLeDevices_.size()) return;
        entry = arrayBlueToothLeDevices_[size_t(indexPath.row)];
    }
    // Ends a running scan before the details screen covers this one.
    if (scanning_) cancelSearch();
    auto details = BlueToothDetailsViewController::initWithPeripheral(entry->peripheral());
    if (auto navigation = navigationController()) navigation->pushViewController(details, true);
}

void BlueToothLeViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    // Cells with other tags are ignored.
    if (cell.tag == kRowService) applyServiceSwitch(cell.switchEnable->isOn());
}

void BlueToothLeViewController::applyServiceSwitch(bool on) {
    auto* config = TovikConfig::get();
    const auto buttons = Tovik::getBlueToothLe();
    if (buttons && !buttons->supported()) {
        // Without hardware support the option is forced off whatever was asked, and the reload
        // below puts the switch back.
        config->setBlueToothLe(false);
    } else {
        // The option must be stored before the next two calls: startStopBlueToothLe isn't told the
        // new value, and showSpinner reads the option to decide whether there is a Scan button.
        config->setBlueToothLe(on);
        Tovik::getClient()->startStopBlueToothLe();
        showSpinner(false);
    }
    tableBlueTooth_->reloadData();
}

// Runs from onEvent with devicesMutex_ held. A state above 4 or below 0 only causes the reload.
void BlueToothLeViewController::onCentralState(int state) {
    if (state == kStateUnsupported) {
        // Comes before the option is cleared, while showSpinner can still put up the button that
        // is disabled at the end of this branch.
        showSpinner(false);
        alertMessage(SystemHelper::localize("bluetoohle_not_supported"));
        labelTableHeader_->text = SystemHelper::localize("bluetoohle_not_supported");
        TovikConfig::get()->setBlueToothLe(false);
        Tovik::getClient()->startStopBlueToothLe();
        if (auto button = navigationItem()->rightBarButtonItem()) button->enabled = false;
    } else if (state == kStatePoweredOff) {
        showSpinner(false);
        if (Tovik::getClient()->blueToothLeSupported()) alertMessage(SystemHelper::localize("bluetooth_off"));
    } else if (state >= 0 && state < kStatePoweredOff) {
        showSpinner(false);
    }
    tableBlueTooth_->reloadData();
}

void BlueToothLeViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_BLUETOOTHLE_EVENT) return;
    const auto* ble = dynamic_cast<const BlueToothLeEvent*>(event.get());
    if (ble == nullptr) return;
    // Held over the whole dispatch. updateDeviceList, and the table callbacks if a reload runs
    // them at once, lock it again on the same thread, which works only because the mutex is
    // recursive.
    std::lock_guard lock(devicesMutex_);
    // Kept in a local because the pointers from any_cast below point into it. A payload of an
    // unexpected type yields null and is skipped.
    const std::any data = ble->bluetoothLeData();
    switch (ble->bluetoothLeEventType()) {
        case BLE_EVENT_CENTRAL_STATE:
            if (const int* state = std::any_cast<int>(&data)) onCentralState(*state);
            break;
        case BLE_EVENT_SCAN_STARTED: showSpinner(true); break;
        case BLE_EVENT_SCAN_FINISHED: showSpinner(false); break;
        case BLE_EVENT_DISCOVERED_PERIPHERALS:
            if (const auto* list = std::any_cast<Devices>(&data)) updateDeviceList(*list);
            break;
        case BLE_EVENT_BATTERY_LEVEL: tableBlueTooth_->reloadData(); break;
        default: break;
    }
}

}  // namespace tovik
