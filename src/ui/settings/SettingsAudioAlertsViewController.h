/*
 * Declares a table screen that serves as its own data source, table delegate and cell delegate:
 * the table asks it for sections, rows and heights, and the cells report switch and slider changes
 * back to it. The sections and their rows are kept in four vectors, with one mutex beside them.
 * Three kinds of number address them and must not be mixed: the table's calls pass a section's
 * position, the public row lookup takes a section type, and a cell's tag picks the setting to read
 * or write.
 */
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

class TovikConfig;

// The alert screen's sections.
enum AlertSettingsSectionType : int32_t {
    // The values start at 2 while table positions count from 0, so a section type cannot be passed
    // where a position is expected.
    AlertSectionAudio = 2,
    AlertSectionVibration = 3,
    AlertSectionVisual = 4,
};

// The alert preferences: the alert volume and one switch per alert sound, the
// vibrations and, with Bluetooth LE support, the notification of an incoming
// message. Each control writes its value at once; nothing is saved here. The lists
// are built once when the screen loads. Main thread only.
class SettingsAudioAlertsViewController : public kit::ui::ViewController,
                                          public kit::ui::TableViewDataSource,
                                          public kit::ui::TableViewDelegate,
                                          public SettingsCellDelegate {
public:
    static constexpr int kVisibleScreenCode = 54;
    static constexpr int32_t kRowVolume = 0;
    static constexpr int32_t kRowCustomize = 13;
    // Added to row numbers below 10, the two offsets give separate tag ranges, 20 to 29 and 30 to
    // 39, both clear of kRowCustomize at 13.
    static constexpr int kVibrationTagOffset = 20;
    static constexpr int kVisualTagOffset = 30;
    static constexpr double kSliderRowHeight = 75;
    static constexpr double kSwitchTextWidth = 249;
    static constexpr double kVisualTextWidth = 300;

    ~SettingsAudioAlertsViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableAudioAlerts() const { return tableAudioAlerts_; }
    // Both getters return copies, so a caller may keep the result while the lists change.
    std::vector<SettingsSectionEntry> sections() const;
    std::vector<SettingsRowEntry> rowsOf(int32_t sectionType) const;
    void onBackPressed();

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 44; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 10; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void settingsTableViewSliderMove(SettingsTableViewCell& cell) override;
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<SettingsAudioAlertsViewController> self();
    void setSectionsArray();
    void setAudioArray();
    void setVibrationArray();
    void setVisualArray();
    // Takes the section's position, not its type, and returns a pointer where rowsOf() returns a
    // copy, so what is read through it follows later changes to the vector.
    std::vector<SettingsRowEntry>* rowsOfSection(int64_t section);
    std::string volumeText(int volume) const;
    // The switch setting of a cell tag: its stored flag, and writing it.
    static bool flagOfTag(const TovikConfig& config, int tag);
    // Both tag helpers are static: they work on the config passed in and touch neither the lists
    // nor the mutex.
    static void storeTag(TovikConfig& config, int tag, bool on);

    std::shared_ptr<kit::ui::TableView> tableAudioAlerts_;
    // Recursive, so a method that holds it can call another that locks it again on the same
    // thread; mutable, so the const getters can lock it.
    mutable std::recursive_mutex listsMutex_;
    std::vector<SettingsSectionEntry> arraySections_;
    std::vector<SettingsRowEntry> arrayAudioAlerts_;
    std::vector<SettingsRowEntry> arrayVibrationAlerts_;
    std::vector<SettingsRowEntry> arrayVisualAlerts_;
};

}  // namespace tovik
