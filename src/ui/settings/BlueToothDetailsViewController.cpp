/*
 * Shows the name, button mode, signal strength and battery level of one Bluetooth button and lets
 * the user connect or disconnect it. Requests go to the shared BlueToothLE object and their
 * results come back as client events in onEvent. That method sets the header text and calls
 * refreshDetails, which rebuilds the values and then the right button and the table. isConnecting_
 * marks a connection that was requested but not yet confirmed, and selects the spinner and the
 * cancel button.
 */
#include "ui/settings/BlueToothDetailsViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/bluetooth/Peripheral.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ptt/BlePeripheralDetails.h"
#include "ptt/BlueToothLE.h"
#include "ptt/BlueToothLEDelegate.h"

namespace tovik {

// Creates the screen through make_shared because self() needs a shared owner. The peripheral may
// be null: the name row is then empty.
std::shared_ptr<BlueToothDetailsViewController> BlueToothDetailsViewController::initWithPeripheral(
    PeripheralPtr peripheral) {
    auto screen = std::make_shared<BlueToothDetailsViewController>();
    screen->peripheral_ = std::move(peripheral);
    screen->hidesBottomBarWhenPushed = true;
    return screen;
}

// The table exists only after loadView, so a screen that was never displayed has nothing to
// detach.
BlueToothDetailsViewController::~BlueToothDetailsViewController() {
    if (tableDetails_ == nullptr) return;
    tableDetails_->dataSource.reset();
    tableDetails_->setDelegate(nullptr);
}

std::shared_ptr<BlueToothDetailsViewController> BlueToothDetailsViewController::self() {
    return std::dynamic_pointer_cast<BlueToothDetailsViewController>(shared_from_this());
}

// Asks BlueToothLE on every call instead of keeping a copy, so the answer can differ between two
// calls. What is on screen catches up when an event triggers refreshDetails.
bool BlueToothDetailsViewController::connected() const { return BlueToothLE::isPeripheralConnected(peripheral_); }

void BlueToothDetailsViewController::loadView() {
    const kit::Rect screen = kit::Screen::bounds();
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(screen);
    tableDetails_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableDetails_->setFrame({0, 0, screen.width(), 260});
    view_->addSubview(tableDetails_);
    labelInfo_ = std::make_shared<kit::ui::Label>();
    // Starts 10 points below the table, which ends at 260, with a margin of 20 on each side.
    labelInfo_->setFrame({20, 270, screen.width() - 40, 120});
    labelInfo_->numberOfLines = 0;
    labelInfo_->textAlignment = kit::ui::TextAlignment::Center;
    view_->addSubview(labelInfo_);
}

// Runs on load and again before every appearance, so a theme changed in the meantime is picked up.
// The table itself is clear and lets the view's background show through.
void BlueToothDetailsViewController::updateThemeSettings() {
    tableDetails_->backgroundColor = kit::Color::clearColor();
    tableDetails_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableDetails_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    labelInfo_->textColor = ThemeSettings::getTextColor();
}

void BlueToothDetailsViewController::viewDidLoad() {
    arrayDetails_.clear();
    updateThemeSettings();
    title = SystemHelper::localize("label_device_details");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    const std::weak_ptr<BlueToothDetailsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    tableDetails_->separatorInset = {};
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustGroupTableWidth(tableDetails_.get());
    SystemHelper::adjustLabel(labelInfo_.get());
    // cellForRowAtIndexPath dequeues by this identifier, so the factory is registered before the
    // table gets its data source.
    tableDetails_->registerCell(kCellIdentifier, [] {
        return std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
    });
    tableDetails_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableDetails_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    // The positions matter: getDeviceDetails fills arrayDetails_ in the same order, with name at
    // 0, button mode at 1, signal at 2 and battery at 3.
    arrayTitle_ = {SystemHelper::localize("label_name"), SystemHelper::localize("label_button_mode"),
                   SystemHelper::localize("label_RSSI"), SystemHelper::localize("label_batteryLevel")};
    headerText_ = SystemHelper::localize(connected() ? "label_connected" : "label_disconnected");
    // Listening starts before the requests below, so that the events they cause can reach onEvent.
    Tovik::getClient()->addListener(self());
    getDeviceDetails();
    const auto buttons = Tovik::getBlueToothLe();
    if (connected()) {
        readSignalStrength();
        if (buttons) buttons->refreshPeripheralData();
    } else if (buttons) {
        // Opening the page connects on its own only if no other button is active. If one is, its
        // name is not empty here, and the user has to press the connect button.
        const std::optional<std::string> active = buttons->getConnectedPeripheralName();
        if (!active || active->empty()) connectPeripheral();
    }
    // Comes last because connectPeripheral may just have set isConnecting_, which turns the button
    // into a cancel button. It also loads the table with the values gathered above.
    setRightBarButton();
}

void BlueToothDetailsViewController::viewWillAppear(bool) {
    labelInfo_->text.clear();
    // Needed on every appearance, since viewWillDisappear removes the listener, for example when
    // another screen covers this one.
    Tovik::getClient()->addListener(self());
    updateThemeSettings();
    AnalyticsTrackerImpl::get().trackPageView("/Settings/BlueToothDetails");
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void BlueToothDetailsViewController::viewWillDisappear(bool) { Tovik::getClient()->removeListener(self()); }

void BlueToothDetailsViewController::onBackPressed() {
    // Lets only the first tap through; another one during the animated pop would remove a further
    // screen.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Returns nothing: the value arrives later with BLE_EVENT_RSSI_UPDATED, and getDeviceDetails reads
// it from the active entry.
void BlueToothDetailsViewController::readSignalStrength() {
    if (auto buttons = Tovik::getBlueToothLe()) buttons->readRSSI(peripheral_);
}

void BlueToothDetailsViewController::connectPeripheral() {
    // Set before the request, so that an event raised during the call already finds the pending
    // state. Nothing is redrawn here; that is left to the caller or to the next event.
    isConnecting_ = true;
    if (auto buttons = Tovik::getBlueToothLe()) buttons->connectPeripheral(peripheral_);
}

// Serves both the disconnect and the cancel button. Clearing the flag first means that the next
// header is built without a spinner.
void BlueToothDetailsViewController::disconnectPeripheral() {
    isConnecting_ = false;
    if (auto buttons = Tovik::getBlueToothLe()) buttons->disconnectPeripheral(peripheral_);
}

// Rebuilds the values from the start. Name and button mode are always present; signal and battery
// need a live connection and an active entry. A signal of -60 and a battery level of 80 give "-60
// dBm" and "80%". Without a connection the list has two entries, and cellForRowAtIndexPath leaves
// the other rows blank.
void BlueToothDetailsViewController::getDeviceDetails() {
    const auto buttons = Tovik::getBlueToothLe();
    arrayDetails_ = {peripheral_ ? peripheral_->name() : std::string(),
                     buttons ? buttons->getButtonModeString(peripheral_) : SystemHelper::localize("text_unknown")};
    if (!connected() || !buttons) return;
    const auto& entry = buttons->getActiveEntry();
    if (!entry) return;
    // Continues with the object held by the active entry, so later calls refer to the connected
    // peripheral.
    if (entry->peripheral()) peripheral_ = entry->peripheral();
    arrayDetails_.push_back(fmt::format("{} dBm", entry->RSSI()));
    // A level of 0 or less is left out and its row stays blank. This shifts no other value only
    // because battery is the last row.
    if (entry->batteryLevel() > 0) arrayDetails_.push_back(fmt::format("{}%", entry->batteryLevel()));
}

// Picks the button from the state: disconnect when connected, cancel while a connection is
// pending, connect otherwise.
void BlueToothDetailsViewController::setRightBarButton() {
    const std::weak_ptr<BlueToothDetailsViewController> weak = self();
    // Captured when the button is built, so a tap does what its label says even if the state has
    // changed since. The button therefore has to be rebuilt after each change of state.
    const bool disconnects = connected() || isConnecting_;
    const char* key = connected() ? "button_disconnect" : isConnecting_ ? "button_cancel" : "button_connect";
    navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize(key), kit::ui::BarButtonItem::Style::Done, [weak, disconnects] {
            auto screen = weak.lock();
            if (!screen) return;
            if (disconnects) {
                screen->disconnectPeripheral();
            } else {
                screen->connectPeripheral();
            }
        })});
    // Redraws the rows and the header as well; refreshDetails relies on this and does no reload of
    // its own.
    tableDetails_->reloadData();
}

void BlueToothDetailsViewController::refreshDetails() {
    // The values must be rebuilt first, because setRightBarButton ends by reloading the table from
    // them.
    getDeviceDetails();
    setRightBarButton();
}

std::shared_ptr<kit::ui::TableViewCell> BlueToothDetailsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A negative row becomes a huge unsigned number and fails the size checks below, just like a
    // row past the end. Titles and values are checked separately because there can be fewer values
    // than titles.
    const auto row = size_t(indexPath.row);
    cell->textLabel->font = kit::Font::systemFont(17);
    cell->detailTextLabel->font = kit::Font::systemFont(17);
    cell->textLabel->textColor = ThemeSettings::getTableGroupTitleColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->textLabel->text = row < arrayTitle_.size() ? arrayTitle_[row] : std::string();
    cell->detailTextLabel->text = row < arrayDetails_.size() ? arrayDetails_[row] : std::string();
    return cell;
}

// Built anew for each request from headerText_ and isConnecting_, so a change to either shows only
// after a reload.
std::shared_ptr<kit::ui::View> BlueToothDetailsViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                      int64_t) {
    const double width = table.frame().width();
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, width, 40});
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({0, 0, width, 40});
    label->text = headerText_;
    label->textAlignment = kit::ui::TextAlignment::Center;
    label->font = kit::Font::boldSystemFont(17);
    label->textColor = ThemeSettings::getTableGroupTitleColor();
    label->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    header->addSubview(label);
    if (isConnecting_) {
        auto spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
        // A 20 point spinner at y = 10 is centred in the 40 point header.
        spinner->setFrame({20, 10, 20, 20});
        spinner->startAnimating();
        header->addSubview(spinner);
    } else {
        // A side effect of drawing the header: once no connection is pending, the help text below
        // the table disappears with the spinner.
        labelInfo_->text.clear();
    }
    return header;
}

void BlueToothDetailsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
}

// Receives client events of many kinds; anything that is not a Bluetooth event is dropped before
// the switch.
void BlueToothDetailsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() != EVENT_BLUETOOTHLE_EVENT) return;
    const auto* ble = dynamic_cast<const BlueToothLeEvent*>(event.get());
    if (ble == nullptr) return;
    auto* config = TovikConfig::get();
    switch (ble->bluetoothLeEventType()) {
        // Does not ask for another reading. Doing so would make each answer trigger the next
        // request without end.
        case BLE_EVENT_RSSI_UPDATED: refreshDetails(); break;
        case BLE_EVENT_BATTERY_LEVEL:
            refreshDetails();
            readSignalStrength();
            break;
        case BLE_EVENT_CONNECTING:
            headerText_ = SystemHelper::localize("label_connecting");
            // Stays visible after the reload only while isConnecting_ is set, because
            // viewForHeaderInSection clears it otherwise.
            labelInfo_->text = SystemHelper::localize("text_connection_help");
            refreshDetails();
            break;
        case BLE_EVENT_CONNECTED:
            // Another button connecting (the hub reconnecting the saved one) must not
            // become the active button under this one's name.
            if (!connected()) break;
            isConnecting_ = false;
            headerText_ = SystemHelper::localize("label_connected");
            refreshDetails();
            // Follows refreshDetails, which may have replaced peripheral_ with the active entry's
            // object; the identifier saved is that of the current one.
            config->setActiveBlueToothPeripheral(BlueToothLE::UUIDStringFromPeripheral(peripheral_));
            readSignalStrength();
            break;
        case BLE_EVENT_DISCONNECTING:
            headerText_ = SystemHelper::localize("label_disconnecting");
            refreshDetails();
            break;
        case BLE_EVENT_DISCONNECTED_PERIPHERAL:
            // If this peripheral is still connected, the event concerned another one, so the
            // header and the saved active button are left alone.
            if (connected()) break;
            headerText_ = SystemHelper::localize("label_disconnected");
            refreshDetails();
            config->setActiveBlueToothPeripheral("");
            break;
        default: break;
    }
}

}  // namespace tovik
