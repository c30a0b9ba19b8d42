/*
 * Runs the alert settings screen: a table with a volume slider, switches for sounds, vibration and
 * visual alerts, and a row that opens the customize screen. The switches are described by constant
 * tables that pair a tag with a getter and a setter. viewDidLoad builds the row lists, the cells
 * carry the tag, and a toggled switch is stored by looking its tag up again. Row heights are
 * measured by one table method and kept in the row entries, where the cell builder reads them. One
 * mutex guards the lists.
 */
#include "ui/settings/SettingsAudioAlertsViewController.h"

#include <cmath>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/settings/CustomAlertsViewController.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {
// One switch: its cell tag, its title and its configuration value.
struct AlertSwitch {
    // Has to be unique over all three tables, because switchOfTag searches them one after another
    // and returns the first match. It must also differ from kRowVolume and kRowCustomize, which
    // share the tag field of the cells in the sound section.
    int tag;
    const char* titleKey;
    bool (TovikConfig::*read)() const;
    void (TovikConfig::*write)(bool);
};

// The sound switches in list order, between the volume and the customize row.
constexpr AlertSwitch kSoundSwitches[] = {
    {1, "alert_cts", &TovikConfig::getAudioCTS, &TovikConfig::setAudioCTS},
    {2, "alert_pttup", &TovikConfig::getAudioPttUp, &TovikConfig::setAudioPttUp},
    {4, "alert_incoming", &TovikConfig::getAudioIncoming, &TovikConfig::setAudioIncoming},
    {5, "alert_incoming_over", &TovikConfig::getAudioIncomingOver, &TovikConfig::setAudioIncomingOver},
    {6, "alert_error", &TovikConfig::getAudioError, &TovikConfig::setAudioError},
    {7, "incoming_alert_message", &TovikConfig::getAudioAlertMessage, &TovikConfig::setAudioAlert},
    {14, "channel_alert", &TovikConfig::getAudioChannelAlertMessage, &TovikConfig::setAudioChannelAlert},
    {8, "connection_lost_message", &TovikConfig::getAudioConnectionLost, &TovikConfig::setAudioConnectionLost},
    {9, "connection_restored_message", &TovikConfig::getAudioConnectionRestored,
     &TovikConfig::setAudioConnectionRestored},
    {10, "alert_kicked", &TovikConfig::getAudioKicked, &TovikConfig::setAudioKicked},
    {11, "title_image_messaging", &TovikConfig::getAudioImageMessage, &TovikConfig::setAudioImageMessage},
    {12, "alert_location", &TovikConfig::getAudioLocationMessage, &TovikConfig::setAudioLocationMessage},
    {3, "alert_pttup_offline", &TovikConfig::getAudioPttUpOffline, &TovikConfig::setAudioPttUpOffline},
    {15, "alert_new_conversation", &TovikConfig::getAudioAdHocConversation, &TovikConfig::setAudioAdHocConversation},
};
// Must equal the tag of the title_image_messaging entry above; setAudioArray uses it to leave that
// row out.
constexpr int kTagImageMessage = 11;

// Tags have to run on without gaps in list order, because the cell builder works out a tag as
// kVibrationTagOffset plus the row: row 1 must come out as 21 to reach alert_incoming.
constexpr AlertSwitch kVibrationSwitches[] = {
    {20, "alert_cts", &TovikConfig::getVibrateCTS, &TovikConfig::setVibrateCTS},
    {21, "alert_incoming", &TovikConfig::getVibrateIncoming, &TovikConfig::setVibrateIncoming},
    {22, "alert_incoming_busy", &TovikConfig::getVibrateIncomingBusy, &TovikConfig::setVibrateIncomingBusy},
};

// Follows the same rule with kVisualTagOffset, so row 0 must come out as 30.
constexpr AlertSwitch kVisualSwitches[] = {
    {30, "alert_incoming_visual", &TovikConfig::getNotificationIncoming, &TovikConfig::setNotificationIncoming},
};

// Searches the tables in turn; tag 21 passes over the sound switches and matches the second
// vibration entry. Null means the tag belongs to no switch, and both callers check for it. The
// pointer refers to constant data and stays valid.
const AlertSwitch* switchOfTag(int tag) {
    for (const AlertSwitch& entry : kSoundSwitches)
        if (entry.tag == tag) return &entry;
    for (const AlertSwitch& entry : kVibrationSwitches)
        if (entry.tag == tag) return &entry;
    for (const AlertSwitch& entry : kVisualSwitches)
        if (entry.tag == tag) return &entry;
    return nullptr;
}
}  // namespace

SettingsAudioAlertsViewController::~SettingsAudioAlertsViewController() {
    // The table exists once loadView has run. It is detached because others may still share it
    // when the screen goes, and it must not call back then.
    if (tableAudioAlerts_ == nullptr) return;
    tableAudioAlerts_->dataSource.reset();
    tableAudioAlerts_->setDelegate(nullptr);
}

std::shared_ptr<SettingsAudioAlertsViewController> SettingsAudioAlertsViewController::self() {
    return std::dynamic_pointer_cast<SettingsAudioAlertsViewController>(shared_from_this());
}

// A tag without a switch reads as off, so the member pointer is never followed through null.
bool SettingsAudioAlertsViewController::flagOfTag(const TovikConfig& config, int tag) {
    const AlertSwitch* entry = switchOfTag(tag);
    return entry != nullptr && (config.*(entry->read))();
}

void SettingsAudioAlertsViewController::storeTag(TovikConfig& config, int tag, bool on) {
    if (const AlertSwitch* entry = switchOfTag(tag)) (config.*(entry->write))(on);
}

std::vector<SettingsSectionEntry> SettingsAudioAlertsViewController::sections() const {
    std::lock_guard lock(listsMutex_);
    return arraySections_;
}

// Returns a copy made under the lock and selects by section type, not position. The visual rows
// are returned even when setSectionsArray has left their section out.
std::vector<SettingsRowEntry> SettingsAudioAlertsViewController::rowsOf(int32_t sectionType) const {
    std::lock_guard lock(listsMutex_);
    switch (sectionType) {
        case AlertSectionAudio: return arrayAudioAlerts_;
        case AlertSectionVibration: return arrayVibrationAlerts_;
        case AlertSectionVisual: return arrayVisualAlerts_;
        default: return {};
    }
}

void SettingsAudioAlertsViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableAudioAlerts_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableAudioAlerts_->setFrame(view_->bounds());
    tableAudioAlerts_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableAudioAlerts_);
}

void SettingsAudioAlertsViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableAudioAlerts_.get());
    // The four lists are built here, before the table gets its data source at the end, so its
    // first questions find them filled.
    setSectionsArray();
    setAudioArray();
    setVibrationArray();
    setVisualArray();
    auto& table = *tableAudioAlerts_;
    table.backgroundColor = kit::Color::clearColor();
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    title = SystemHelper::localize("audio_alerts_title");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // A strong pointer in the button's action would form a cycle, screen to navigation item to
    // button to screen, and keep the screen from being freed.
    const std::weak_ptr<SettingsAudioAlertsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    table.separatorInset = {};
    SystemHelper::adjustGroupTableWidth(&table);
    table.dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table.setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void SettingsAudioAlertsViewController::viewDidAppear(bool) {
    tableAudioAlerts_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void SettingsAudioAlertsViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SettingsAudioAlertsViewController::setSectionsArray() {
    std::lock_guard lock(listsMutex_);
    arraySections_.clear();
    arraySections_.push_back(SettingsSectionEntry::initWithSectionName(SystemHelper::localize("label_audio"),
                                                                       AlertSectionAudio));
    arraySections_.push_back(SettingsSectionEntry::initWithSectionName(
        SystemHelper::localize("vibration_alerts_title"), AlertSectionVibration));
    // The visual section is last, so its absence moves no other. heightForRowAtIndexPath relies on
    // it being at position 2.
    if (Tovik::getClient()->blueToothLeSupported())
        arraySections_.push_back(SettingsSectionEntry::initWithSectionName(
            SystemHelper::localize("visual_alerts_title"), AlertSectionVisual));
}

void SettingsAudioAlertsViewController::setAudioArray() {
    std::lock_guard lock(listsMutex_);
    arrayAudioAlerts_.clear();
    // The volume has to be the first row: heightForRowAtIndexPath gives the slider height to row 0
    // of this list without looking at its type.
    arrayAudioAlerts_.push_back(
        SettingsRowEntry::initWithRowName(SystemHelper::localize("alerts_volume_title"), kRowVolume));
    // Read when the list is built, so a permission that changes later doesn't alter the rows until
    // the list is built again.
    const bool pictures = TovikConfig::get()->allowImageMessage();
    for (const AlertSwitch& entry : kSoundSwitches) {
        if (entry.tag == kTagImageMessage && !pictures) continue;
        arrayAudioAlerts_.push_back(
            SettingsRowEntry::initWithRowName(SystemHelper::localize(entry.titleKey), entry.tag));
    }
    arrayAudioAlerts_.push_back(
        SettingsRowEntry::initWithRowName(SystemHelper::localize("label_customize_alerts"), kRowCustomize));
}

void SettingsAudioAlertsViewController::setVibrationArray() {
    std::lock_guard lock(listsMutex_);
    arrayVibrationAlerts_.clear();
    for (size_t i = 0; i < std::size(kVibrationSwitches); ++i)
        arrayVibrationAlerts_.push_back(
            SettingsRowEntry::initWithRowName(SystemHelper::localize(kVibrationSwitches[i].titleKey), int32_t(i)));
}

void SettingsAudioAlertsViewController::setVisualArray() {
    std::lock_guard lock(listsMutex_);
    arrayVisualAlerts_.clear();
    // The title is named here and not taken from kVisualSwitches, so a row added there needs one
    // here as well.
    arrayVisualAlerts_.push_back(SettingsRowEntry::initWithRowName(SystemHelper::localize("alert_incoming_visual"), 0));
}

// The caller must hold listsMutex_ for as long as it uses the pointer. It is not const because
// heightForRowAtIndexPath writes the measured height into the row. A section outside the list
// gives null.
std::vector<SettingsRowEntry>* SettingsAudioAlertsViewController::rowsOfSection(int64_t section) {
    if (section < 0 || section >= int64_t(arraySections_.size())) return nullptr;
    switch (arraySections_[size_t(section)].sectionType) {
        case AlertSectionAudio: return &arrayAudioAlerts_;
        case AlertSectionVibration: return &arrayVibrationAlerts_;
        case AlertSectionVisual: return &arrayVisualAlerts_;
        default: return nullptr;
    }
}

int64_t SettingsAudioAlertsViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    std::lock_guard lock(listsMutex_);
    return int64_t(arraySections_.size());
}

int64_t SettingsAudioAlertsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    std::lock_guard lock(listsMutex_);
    const auto* rows = rowsOfSection(section);
    return rows ? int64_t(rows->size()) : 0;
}

std::optional<std::string> SettingsAudioAlertsViewController::titleForHeaderInSection(kit::ui::TableView&,
                                                                                      int64_t section) {
    std::lock_guard lock(listsMutex_);
    if (section < 0 || section >= int64_t(arraySections_.size())) return std::string();
    return arraySections_[size_t(section)].sectionName;
}

std::shared_ptr<kit::ui::View> SettingsAudioAlertsViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                         int64_t section) {
    return SystemHelper::createSectionHeader(titleForHeaderInSection(table, section).value_or(""),
                                             table.frame().width());
}

// Measures a row and also stores the result in its entry, which cellForRowAtIndexPath later passes
// to adjustTitle. A row therefore has to be measured before its cell is built, and a changed title
// has to be measured again.
std::optional<double> SettingsAudioAlertsViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                                 kit::ui::IndexPath indexPath) {
    std::lock_guard lock(listsMutex_);
    auto* rows = rowsOfSection(indexPath.section);
    if (rows == nullptr || indexPath.row < 0 || indexPath.row >= int64_t(rows->size())) return std::nullopt;
    SettingsRowEntry& row = (*rows)[size_t(indexPath.row)];
    if (rows == &arrayAudioAlerts_ && indexPath.row == 0) {
        row.height = float(kSliderRowHeight);
        return kSliderRowHeight;
    }
    const double width = indexPath.section == 2 && indexPath.row == 0 ? kVisualTextWidth : kSwitchTextWidth;
    // Each line after the first adds one kLineHeight: a one-line title gives 51, a three-line one
    // 51 + 2 * kLineHeight.
    const int lines = SettingsTableViewCell::getLineCount(row.rowName, width);
    row.height = float(51 + SettingsTableViewCell::kLineHeight * (lines - 1));
    return row.height;
}

std::string SettingsAudioAlertsViewController::volumeText(int volume) const {
    return volume == 0 ? SystemHelper::localize("label_off") : std::to_string(volume);
}

std::shared_ptr<kit::ui::TableViewCell> SettingsAudioAlertsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = int(indexPath.row);
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    cell->accessoryView = nullptr;
    cell->accessibilityLabel.clear();
    cell->accessibilityHint.clear();
    std::lock_guard lock(listsMutex_);
    auto* rows = rowsOfSection(indexPath.section);
    if (rows == nullptr || indexPath.row < 0 || indexPath.row >= int64_t(rows->size())) return cell;
    const SettingsRowEntry row = (*rows)[size_t(indexPath.row)];
    auto* config = TovikConfig::get();
    const int32_t sectionType = arraySections_[size_t(indexPath.section)].sectionType;
    if (sectionType == AlertSectionAudio) {
        // In the sound section the row type is the tag, so the order of the switches can change,
        // or one be left out, without affecting which value a switch writes.
        cell->tag = row.rowType;
        if (row.rowType == kRowVolume) {
            cell->setSlider(true);
            const int volume = config->getAlertsVolume();
            cell->setSliderMin(0, 100, float(volume));
            cell->labelSlider->text = row.rowName;
            cell->labelSliderInfo->text = volumeText(volume);
            cell->sliderVolume->accessibilityValue = cell->labelSliderInfo->text;
        } else if (row.rowType == kRowCustomize) {
            cell->setCellType1();
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
            cell->accessoryView = CustomAccessoryControl::accessory();
            cell->labelRight->text.clear();
            // Besides hiding the control, this keeps the check near the end from replacing the
            // accessibility label set below with a switch's label.
            cell->switchEnable->hidden = true;
            cell->accessibilityLabel = row.rowName;
            cell->accessibilityHint = SystemHelper::localize("hint_cell_selections");
        } else {
            cell->switchEnable->setOn(flagOfTag(*config, row.rowType));
            cell->setSlider(false);
        }
    } else {
        // These sections number their rows from 0, so the offset turns the position into a tag:
        // the third vibration row has to become 22.
        const int offset = sectionType == AlertSectionVibration ? kVibrationTagOffset : kVisualTagOffset;
        cell->tag = offset + int(indexPath.row);
        cell->setSlider(false);
        cell->switchEnable->setOn(flagOfTag(*config, cell->tag));
    }
    cell->labelTitle->text = row.rowName;
    if (!cell->switchEnable->hidden)
        cell->accessibilityLabel = switchAccessibilityLabel(row.rowName, cell->switchEnable->isOn());
    cell->adjustTitle(row.height);
    return cell;
}

void SettingsAudioAlertsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                                kit::ui::IndexPath indexPath) {
    // Stays -1 for the vibration and visual sections, whose row types are plain positions and
    // could be mistaken for kRowCustomize.
    int32_t rowType = -1;
    {
        std::lock_guard lock(listsMutex_);
        auto* rows = rowsOfSection(indexPath.section);
        if (rows == nullptr || indexPath.row < 0 || indexPath.row >= int64_t(rows->size())) return;
        if (rows == &arrayAudioAlerts_) rowType = (*rows)[size_t(indexPath.row)].rowType;
    }
    if (rowType == kRowCustomize) {
        if (auto navigation = navigationController())
            navigation->pushViewController(std::make_shared<CustomAlertsViewController>(), true);
        return;
    }
    // When a cell comes back, its switch state is stored by the same handler a direct toggle uses;
    // without one the selection has no effect.
    if (auto cell = flipSwitchForScreenReader(table, indexPath)) settingsTableViewCellToggle(*cell);
}

// The tag alone picks the setting, so titles may repeat, as alert_cts does for sound and
// vibration. The reload then redraws the switches from the stored values.
void SettingsAudioAlertsViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    storeTag(*TovikConfig::get(), cell.tag, cell.switchEnable->isOn());
    tableAudioAlerts_->reloadData();
}

void SettingsAudioAlertsViewController::settingsTableViewSliderMove(SettingsTableViewCell& cell) {
    if (!StringHelper::safeCompareIgnoreCase(cell.labelSlider->text, SystemHelper::localize("alerts_volume_title")))
        return;
    // Fractions are dropped, so 47.9 is stored as 47. During the drag the label shows plain
    // digits, 0 included, while the accessibility value uses the off text.
    const int volume = int(std::trunc(cell.sliderVolume->value()));
    cell.labelSliderInfo->text = std::to_string(volume);
    TovikConfig::get()->setAlertsVolume(volume);
    cell.sliderVolume->accessibilityValue = volumeText(volume);
}

void SettingsAudioAlertsViewController::settingsTableViewOnSliderDoneMoving(SettingsTableViewCell&) {
    // Rebuilding the cell lets volumeText set the label, so a volume dragged to 0 now reads as
    // off.
    tableAudioAlerts_->reloadData();
}

}  // namespace tovik
