#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/PasscodeViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

// The permission rows of the restrictions screen, by tag.
enum RestrictionRow : int {
    RestrictionRowTrending = 0,
    RestrictionRowImageMessaging = 1,
    RestrictionRowContactPictures = 2,
    RestrictionRowAddRemoveContacts = 3,
    RestrictionRowContactInvitations = 4,
    RestrictionRowAddRemoveChannels = 5,
    RestrictionRowChannelInvitations = 6,
    RestrictionRowAccounts = 7,
};

// What the device's holder allows the signed-in user, and the four-digit lock over
// it. Every value is a configuration key written in memory at once; locking and
// unlocking save the configuration. Invitations follow adding and removing: they
// cannot be on while it is off. Main thread only.
class RestrictionsViewController : public kit::ui::ViewController,
                                   public kit::ui::TableViewDataSource,
                                   public kit::ui::TableViewDelegate,
                                   public SettingsCellDelegate,
                                   public SelectionViewDelegate,
                                   public PasscodeViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 60;
    static constexpr double kLockRowHeight = 44;
    static constexpr double kRowBaseHeight = 33;
    static constexpr double kTextWidth = 249;

    RestrictionsViewController();
    ~RestrictionsViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableRestrictions() const { return tableRestrictions_; }
    const std::vector<std::string>& arrayTrendingSelections() const { return arrayTrendingSelections_; }
    // The first entry of a new passcode, while one is being set.
    const std::string& passcode() const { return passcode_; }
    // The screen shown for the lock change under way, if any.
    std::shared_ptr<PasscodeViewController> passcodeScreen() const { return passcodeScreen_.lock(); }
    // The right-hand text of the recommended-channels row for a stored value.
    static std::string trendingText(int trendingType);

    void handleLockChange();
    void onBackPressed();

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override { return 2; }
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override {
        return section == 0 ? 0.1 : 40;
    }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 1; }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void selectionViewController(SelectionViewController& screen, int statusSelection) override;
    void passcodeController(PasscodeViewController& screen, const std::string& passcodeEntered) override;
    void passcodeController(PasscodeViewController& screen, bool cancelPressed) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<RestrictionsViewController> self();
    void applyToggle(int tag, bool on);

    std::shared_ptr<kit::ui::TableView> tableRestrictions_;
    std::vector<std::string> arrayRestrictions_;
    std::vector<std::string> arrayTrendingSelections_;
    std::weak_ptr<PasscodeViewController> passcodeScreen_;
    std::string passcode_;
    bool enableLock_ = false;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
