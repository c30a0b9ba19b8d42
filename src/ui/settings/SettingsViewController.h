#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/PasscodeViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

class SettingsViewController;

// Told when the user leaves the options with Done; the opener dismisses the screen.
class SettingsViewDelegate {
public:
    virtual ~SettingsViewDelegate() = default;
    virtual void settingsViewController(SettingsViewController& screen) = 0;
};

// The options screen's row kinds.
enum OptionsRowType : int32_t {
    OptionsRowThemes = 0,
    OptionsRowAlerts = 1,
    OptionsRowAudio = 2,
    OptionsRowPttButton = 3,
    OptionsRowRestrictions = 4,
    OptionsRowHistory = 5,
    OptionsRowListenOnly = 6,
    OptionsRowSupport = 8,
    OptionsRowProfile = 9,
};

// The root of the settings, presented by the side menu in a navigation stack of its
// own: one row per settings area, each opening its screen; the restrictions behind
// the restriction passcode. Done applies the audio category and, when the picture
// permission changed, a fresh status, then tells the delegate. It saves no
// configuration. Main thread only.
class SettingsViewController : public kit::ui::ViewController,
                               public kit::ui::TableViewDataSource,
                               public kit::ui::TableViewDelegate,
                               public EventListener,
                               public SettingsCellDelegate,
                               public PasscodeViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 32;
    static constexpr int kRestrictionsTagOffset = 40;
    static constexpr double kRowBaseHeight = 33;
    static constexpr double kTextWidth = 300;
    // The note under the rows that tells how to sign out: two lines of 15 points.
    static constexpr double kSignOutNoteHeight = 60;
    // The restrictions row also shows its lock state beside the title.
    static constexpr double kRestrictionsTextWidth = 180;

    ~SettingsViewController() override;

    std::weak_ptr<SettingsViewDelegate> delegate;
    const std::shared_ptr<kit::ui::TableView>& tableSettings() const { return tableSettings_; }
    std::vector<SettingsSectionRowEntry> rows() const;
    bool originalAllowImageMessage() const { return originalAllowImageMessage_; }

    void reload();
    void closeWindow();
    void askForPasscode();
    void showRestrictions();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void passcodeController(PasscodeViewController& screen, const std::string& passcodeEntered) override;
    void passcodeController(PasscodeViewController& screen, bool cancelPressed) override;
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<SettingsViewController> self();
    void setTableArray();
    void push(const std::shared_ptr<kit::ui::ViewController>& screen);
    // Signing out is the menu's status Offline; a person looks for it here first.
    void addSignOutNote();

    std::shared_ptr<kit::ui::TableView> tableSettings_;
    mutable std::mutex rowsMutex_;
    std::vector<SettingsSectionRowEntry> arraySections_;
    bool originalAllowImageMessage_ = true;
};

}  // namespace tovik
