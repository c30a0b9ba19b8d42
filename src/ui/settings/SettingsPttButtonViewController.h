#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// The options of the physical talk inputs: push-and-hold or toggle, the Bluetooth LE
// buttons, the headset and remote-control buttons and whether a talk press clears
// the busy status. Every value is read again from the configuration and the hub's
// Bluetooth LE buttons whenever the table reloads, and written at once; nothing is
// saved here. Rows are told by their titles. Main thread only.
class SettingsPttButtonViewController : public kit::ui::ViewController,
                                        public kit::ui::TableViewDataSource,
                                        public kit::ui::TableViewDelegate,
                                        public SettingsCellDelegate,
                                        public SelectionViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 62;
    static constexpr double kSwitchTextWidth = 249;
    static constexpr double kTextWidth = 300;

    ~SettingsPttButtonViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tablePttButton() const { return tablePttButton_; }
    const std::vector<std::string>& arrayPttButton() const { return arrayPttButton_; }
    // The second row's value: the connected button's name, else the option's state.
    std::string wirelessButtonValue() const;
    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return int64_t(arrayPttButton_.size()); }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 10; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<SettingsPttButtonViewController> self();
    bool isRow(size_t row, const char* key) const;
    bool isSwitchRow(size_t row) const;
    void applySwitch(const std::string& title, bool on);

    std::shared_ptr<kit::ui::TableView> tablePttButton_;
    std::vector<std::string> arrayPttButton_;
    std::vector<std::string> arrayButtonAction_;
};

}  // namespace tovik
