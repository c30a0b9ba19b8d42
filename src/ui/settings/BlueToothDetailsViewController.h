#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::bluetooth {
class Peripheral;
}

namespace tovik {

// One Bluetooth LE button: its name and mode, and while connected its signal strength
// and battery level; it connects, cancels and disconnects the button and records the
// connected one as the active button (in memory) for the hub to reconnect later.
// The hub's events name no button, so a connection event counts for the shown one
// only while the Bluetooth LE buttons report it in that state. Main thread only.
class BlueToothDetailsViewController : public kit::ui::ViewController,
                                       public kit::ui::TableViewDataSource,
                                       public kit::ui::TableViewDelegate,
                                       public EventListener {
public:
    using PeripheralPtr = std::shared_ptr<kit::bluetooth::Peripheral>;
    static constexpr int kVisibleScreenCode = 55;
    static constexpr const char* kCellIdentifier = "BluetoothCell";

    static std::shared_ptr<BlueToothDetailsViewController> initWithPeripheral(PeripheralPtr peripheral);
    ~BlueToothDetailsViewController() override;

    const PeripheralPtr& peripheral() const { return peripheral_; }
    const std::shared_ptr<kit::ui::TableView>& tableDetails() const { return tableDetails_; }
    const std::shared_ptr<kit::ui::Label>& labelInfo() const { return labelInfo_; }
    const std::vector<std::string>& arrayDetails() const { return arrayDetails_; }
    const std::string& headerText() const { return headerText_; }
    bool isConnecting() const { return isConnecting_; }

    void onBackPressed();
    void connectPeripheral();
    void disconnectPeripheral();
    void refreshDetails();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return int64_t(arrayDetails_.size()); }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override { return 44; }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 40; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<BlueToothDetailsViewController> self();
    bool connected() const;
    void getDeviceDetails();
    void setRightBarButton();
    void updateThemeSettings();
    void readSignalStrength();

    PeripheralPtr peripheral_;
    std::shared_ptr<kit::ui::TableView> tableDetails_;
    std::shared_ptr<kit::ui::Label> labelInfo_;
    std::vector<std::string> arrayTitle_;
    std::vector<std::string> arrayDetails_;
    std::string headerText_;
    bool isConnecting_ = false;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
