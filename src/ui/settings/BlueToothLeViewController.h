/*
 * Declares the screen that ties together three sources of change: taps on the table, the service
 * switch in a cell, and events from the hub. Each ends in a table reload, after which the data
 * source methods answer from arrayService_, arrayBlueToothLeDevices_ and scanning_. The screen
 * must be held by a shared_ptr, because it registers itself as listener, data source and delegate
 * through self().
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// Declared only, as this header merely holds pointers to them; code that uses their members must
// include their headers.
class BlePeripheralDetails;
class HeaderView;

// Turns the Bluetooth LE button service on and off, opens the page where a button is
// bought, scans for buttons (10 s from opening) and lists the known ones the hub
// reports, in its order; a row opens that button's details. The scans, connections
// and the list itself are the hub's Bluetooth LE buttons'. The option is written in
// memory only. Main thread only.
class BlueToothLeViewController : public kit::ui::ViewController,
                                  public kit::ui::TableViewDataSource,
                                  public kit::ui::TableViewDelegate,
                                  public EventListener,
                                  public SettingsCellDelegate {
public:
    static constexpr int kVisibleScreenCode = 56;
    static constexpr int kScanSeconds = 10;
    // Must stay above the service row numbers, since device cells are tagged with this plus their
    // row.
    static constexpr int kDeviceTagOffset = 10;
    // Width at which a title is wrapped to count its lines for the row height.
    static constexpr double kTextWidth = 260;
    static constexpr double kTableHeaderHeight = 80;
    using Devices = std::vector<std::shared_ptr<BlePeripheralDetails>>;

    ~BlueToothLeViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableBlueTooth() const { return tableBlueTooth_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<HeaderView>& headerView() const { return headerView_; }
    Devices devices() const;
    bool scanning() const { return scanning_; }

    void onBackPressed();
    // Sets the display only; searchForPeripheals and cancelSearch act on the scan.
    void showSpinner(bool scanning);
    void searchForPeripheals();
    void cancelSearch();
    void buyButton();
    // Takes the list over only if it holds a peripheral not yet shown.
    void updateDeviceList(const Devices& list);

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<BlueToothLeViewController> self();
    bool hasNewDevice(const Devices& list) const;
    void alertMessage(const std::string& text);
    // Shared by the cell's switch and the row tap, so both store the option and start or stop the
    // service alike.
    void applyServiceSwitch(bool on);
    void onCentralState(int state);
    std::string rowTitle(kit::ui::IndexPath indexPath) const;
    std::string deviceSectionText() const;

    std::shared_ptr<kit::ui::TableView> tableBlueTooth_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<HeaderView> headerView_;
    std::vector<std::string> arrayService_;
    // Guards arrayBlueToothLeDevices_. It is recursive because onEvent holds it while calling
    // methods that lock it again, and mutable so that const readers can lock it.
    mutable std::recursive_mutex devicesMutex_;
    Devices arrayBlueToothLeDevices_;
    // Mirrors the last scan state displayed, which is set ahead of the hub's own scan events when
    // the screen opens.
    bool scanning_ = false;
    // Set by the first back tap and not cleared afterwards.
    bool returningToDelegate_ = false;
};

}  // namespace tovik
