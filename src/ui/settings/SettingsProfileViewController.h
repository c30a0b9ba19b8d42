/*
 * Declares the profile page of the settings, a view controller that also serves as data source and
 * delegate of its own table and as delegate of the cells. The table comes into being in loadView
 * and the rows in viewDidLoad, and the callbacks work from that row list. Each entry carries its
 * kind, which also yields the cell's tag.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// Stored as rowType in the entries. The values are not row numbers: in the mesh edition the themes
// row has kind 1 but index 0.
enum ProfilePageRowType : int32_t {
    ProfilePageRowContactPictures = 0,
    ProfilePageRowThemes = 1,
};

// The profile page of the options: the contact-pictures switch (consumer edition
// only), written into the configuration at once and not saved here, and the entry
// to the theme selection. The rows are fixed when the page loads. Main thread only.
class SettingsProfileViewController : public kit::ui::ViewController,
                                      public kit::ui::TableViewDataSource,
                                      public kit::ui::TableViewDelegate,
                                      public SettingsCellDelegate {
public:
    static constexpr int kVisibleScreenCode = 57;
    // Added to the row kind to form the cell's tag, which keeps the tag nonzero even for kind 0.
    static constexpr int kTagOffset = 60;

    SettingsProfileViewController();
    ~SettingsProfileViewController() override;

    // Null until loadView has run.
    const std::shared_ptr<kit::ui::TableView>& tableProfile() const { return tableProfile_; }
    // Empty until viewDidLoad has run.
    const std::vector<SettingsRowEntry>& rows() const { return arrayProfile_; }
    void onBackPressed();
    void updateThemeSettings();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override { return int64_t(arrayProfile_.size()); }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 40; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 44; }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<SettingsProfileViewController> self();

    std::shared_ptr<kit::ui::TableView> tableProfile_;
    std::vector<SettingsRowEntry> arrayProfile_;
};

}  // namespace tovik
