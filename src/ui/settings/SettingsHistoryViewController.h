#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// The history screen's sections, by what they show.
enum HistorySectionType : int32_t {
    HistorySectionSwitches = 0,
    HistorySectionCurrentUser = 1,
    HistorySectionAllUsers = 2,
};

// The tags of its rows.
enum HistoryRowTag : int {
    HistoryTagKeepHistory = 1,
    HistoryTagSaveImages = 2,
    HistoryTagCurrentHistory = 3,
    HistoryTagAllHistory = 4,
    HistoryTagCurrentImages = 5,
    HistoryTagAllImages = 6,
};

// Whether messages are kept and camera pictures saved to the library, the storage
// the history uses (the active account's and all stored accounts', measured off the
// main thread) and its confirmed deletions, with the busy overlay until the hub
// reports the storage changed. A section's rows follow the header it shows. Sizes
// are 64-bit byte counts. Main thread only, but for the measurement.
class SettingsHistoryViewController : public kit::ui::ViewController,
                                      public kit::ui::TableViewDataSource,
                                      public kit::ui::TableViewDelegate,
                                      public SettingsCellDelegate,
                                      public kit::ui::AlertViewDelegate,
                                      public EventListener {
public:
    static constexpr int kVisibleScreenCode = 65;
    static constexpr double kRowBaseHeight = 33;
    static constexpr double kTextWidth = 249;

    SettingsHistoryViewController();
    ~SettingsHistoryViewController() override;

    // "\n(%4.1f unit)": bytes up to 1024, then KB, MB, GB, TB.
    static std::string transformedValue(int64_t bytes);

    const std::shared_ptr<kit::ui::TableView>& tableHistory() const { return tableHistory_; }
    std::vector<SettingsSectionEntry> sections() const;
    bool sizeAquired() const { return sizeAquired_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    void refreshSettings();
    void getMediaSizes();
    void onBackPressed();

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override {
        return section == 0 ? 0.5 : 44;
    }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 1; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void settingsTableViewonButtonAction(SettingsTableViewCell& cell) override;
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    struct Sizes {
        int64_t dataCurrentUser = 0;
        int64_t mediaCurrentUser = 0;
        int64_t dataAllUsers = 0;
        int64_t mediaAllUsers = 0;
    };

    std::shared_ptr<SettingsHistoryViewController> self();
    std::optional<int32_t> sectionType(int64_t section) const;
    // The row's title as the cell shows it, with the size text on storage rows.
    std::string rowText(int32_t type, int64_t row) const;
    int rowTag(int32_t type, int64_t row) const;
    void showActivityView(const std::string& text);
    void hideActivityView();

    std::shared_ptr<kit::ui::TableView> tableHistory_;
    mutable std::mutex listsMutex_;
    std::vector<std::string> arrayEnable_;
    std::vector<std::string> arrayHistoryCurrent_;
    std::vector<std::string> arrayHistoryAll_;
    std::vector<SettingsSectionEntry> arraySections_;
    Sizes sizes_;
    bool sizeAquired_ = false;
    bool busy_ = false;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
    int alertTag_ = 0;
};

}  // namespace tovik
