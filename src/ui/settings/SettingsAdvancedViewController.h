#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// The advanced screen's sections, by position.
enum AdvancedSectionType : int32_t {
    AdvancedSectionCallSetup = 0,
    AdvancedSectionNetworkMobile = 1,
    AdvancedSectionNetworkWifi = 2,
    AdvancedSectionSecurity = 3,
    AdvancedSectionBehavior = 4,
};

// The connection options: asynchronous mode and call pre-setup, TCP only and the
// supernode keep-alive for mobile data and for Wi-Fi, TLS and (platform 8 on)
// always on. Each change is written at once and shown as the effective value (a
// server's setting wins); the back button brings the live connection in line once,
// comparing effective values with those at load, and the configuration is saved
// whenever the screen disappears. Main thread only.
class SettingsAdvancedViewController : public kit::ui::ViewController,
                                       public kit::ui::TableViewDataSource,
                                       public kit::ui::TableViewDelegate,
                                       public SettingsCellDelegate {
public:
    static constexpr int kVisibleScreenCode = 75;
    static constexpr int kFirstAlwaysOnPlatform = 8;
    static constexpr double kSwitchRowHeight = 51;
    static constexpr double kSliderRowHeight = 75;
    static constexpr double kTextWidth = 249;

    ~SettingsAdvancedViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableAdvanced() const { return tableAdvanced_; }
    std::vector<SettingsSectionEntry> sections() const;
    static const std::vector<double>& arrayKeepAlive();
    void onBackPressed();

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 44; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 10; }

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void settingsTableViewSliderMove(SettingsTableViewCell& cell) override;
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<SettingsAdvancedViewController> self();
    void setTableSectionArray();
    void setTableRowArrays();
    const std::vector<SettingsRowEntry>* rowsOfSection(int64_t section) const;
    bool isSliderRow(int64_t section, int64_t row) const;

    std::shared_ptr<kit::ui::TableView> tableAdvanced_;
    mutable std::recursive_mutex listsMutex_;
    std::vector<SettingsSectionEntry> arraySections_;
    std::vector<SettingsRowEntry> arrayCallSetup_;
    std::vector<SettingsRowEntry> arrayNetworkMobile_;
    std::vector<SettingsRowEntry> arrayNetworkWifi_;
    std::vector<SettingsRowEntry> arraySecurity_;
    std::vector<SettingsRowEntry> arrayBehavior_;
    int orgSnKa_ = 0;
    int orgSnKaWifi_ = 0;
    bool orgAlwaysOn_ = false;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
