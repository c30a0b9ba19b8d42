/*
 * Runs the screen for the connection options, a grouped table of switches and keep-alive sliders.
 * viewDidLoad notes the starting values and fills the section and row lists before the table gets
 * its data source, and the table methods then answer from those lists. A cell carries its section
 * in its tag and its title in a label, and the change handlers use these to find the setting to
 * write, then reload the table. The back button brings the client up to date, in part by comparing
 * with the starting values, and leaves the screen.
 */
#include "ui/settings/SettingsAdvancedViewController.h"

#include <cmath>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {
// Both serve as row types and as row positions: isSliderRow compares the table's row index with
// kRowKeepAlive, so the keep-alive row has to stay second in both network lists.
constexpr int32_t kRowSwitch = 0;
constexpr int32_t kRowKeepAlive = 1;
}  // namespace

// The stops of both keep-alive sliders, in seconds and ascending. With nine entries the slider
// runs over positions 0 to 8.
const std::vector<double>& SettingsAdvancedViewController::arrayKeepAlive() {
    static const std::vector<double> seconds = {30, 50, 80, 110, 140, 230, 290, 590, 890};
    return seconds;
}

// The table is null if loadView never ran. Otherwise it is detached here, because tableAdvanced()
// shares its ownership and a table that outlives the screen must not call back into it.
SettingsAdvancedViewController::~SettingsAdvancedViewController() {
    if (tableAdvanced_ == nullptr) return;
    tableAdvanced_->dataSource.reset();
    tableAdvanced_->setDelegate(nullptr);
}

std::shared_ptr<SettingsAdvancedViewController> SettingsAdvancedViewController::self() {
    return std::dynamic_pointer_cast<SettingsAdvancedViewController>(shared_from_this());
}

std::vector<SettingsSectionEntry> SettingsAdvancedViewController::sections() const {
    std::lock_guard lock(listsMutex_);
    return arraySections_;
}

void SettingsAdvancedViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableAdvanced_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableAdvanced_->setFrame(view_->bounds());
    tableAdvanced_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableAdvanced_);
}

void SettingsAdvancedViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    returningToDelegate_ = false;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // The button's action holds a weak pointer, since a strong one would let the screen own,
    // through its navigation item, a closure that owns the screen. A tap after the screen is gone
    // does nothing.
    const std::weak_ptr<SettingsAdvancedViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    title = SystemHelper::localize("advanced_network_settings");
    navigationItem()->title = title;
    auto* config = TovikConfig::get();
    orgSnKa_ = config->serverSnKeepServerAliveInterval();
    orgSnKaWifi_ = config->serverSnKeepServerAliveIntervalWiFi();
    orgAlwaysOn_ = config->alwaysOn();
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustGroupTableWidth(tableAdvanced_.get());
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    tableAdvanced_->backgroundColor = kit::Color::clearColor();
    tableAdvanced_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableAdvanced_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    // Both lists are filled before the data source is set below, so the table can't ask for counts
    // while they are empty.
    setTableSectionArray();
    setTableRowArrays();
    tableAdvanced_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableAdvanced_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void SettingsAdvancedViewController::viewWillAppear(bool) {
    AnalyticsTrackerImpl::get().trackPageView("/Settings/Advanced");
    Tovik::setVisibleScreen(kVisibleScreenCode);
    tableAdvanced_->reloadData();
}

void SettingsAdvancedViewController::viewWillDisappear(bool) { TovikConfig::get()->saveConfig(); }

// The order of the calls must match AdvancedSectionType, because isSliderRow,
// cellForRowAtIndexPath and the cell tags compare a section's position with these constants.
// Clearing first keeps a second call from doubling the sections.
void SettingsAdvancedViewController::setTableSectionArray() {
    std::lock_guard lock(listsMutex_);
    arraySections_.clear();
    auto add = [this](const char* key, AdvancedSectionType type) {
        arraySections_.push_back(SettingsSectionEntry::initWithSectionName(SystemHelper::localize(key), type));
    };
    add("advanced_call_setup", AdvancedSectionCallSetup);
    add("advanced_networking_mobile", AdvancedSectionNetworkMobile);
    add("advanced_networking_wifi", AdvancedSectionNetworkWifi);
    add("advanced_security", AdvancedSectionSecurity);
    // The conditional section comes last, so leaving it out moves no other: below platform 8 the
    // table has sections 0 to 3 and their positions still match their types.
    if (Tovik::iOsMajorVersion() >= kFirstAlwaysOnPlatform) add("advanced_behavior", AdvancedSectionBehavior);
}

void SettingsAdvancedViewController::setTableRowArrays() {
    std::lock_guard lock(listsMutex_);
    auto row = [](const char* key, int32_t type) {
        return SettingsRowEntry::initWithRowName(SystemHelper::localize(key), type);
    };
    // cellForRowAtIndexPath reads row 0 as asynchronous mode and row 1 as call pre-setup, so these
    // two can't be swapped here alone.
    arrayCallSetup_ = {row("details_async", 0), row("call_pre_setup", 1)};
    arrayNetworkMobile_ = {row("use_tcp_only", kRowSwitch), row("keep_alive_inverval", kRowKeepAlive)};
    arrayNetworkWifi_ = {row("use_tcp_only", kRowSwitch), row("keep_alive_inverval", kRowKeepAlive)};
    arraySecurity_ = {row("enable_tls", 0)};
    arrayBehavior_ = {row("always_on", 0)};
}

// The caller must hold listsMutex_ while it uses the result, which points into a member list. An
// out-of-range section or unknown type gives null.
const std::vector<SettingsRowEntry>* SettingsAdvancedViewController::rowsOfSection(int64_t section) const {
    if (section < 0 || section >= int64_t(arraySections_.size())) return nullptr;
    switch (arraySections_[size_t(section)].sectionType) {
        case AdvancedSectionCallSetup: return &arrayCallSetup_;
        case AdvancedSectionNetworkMobile: return &arrayNetworkMobile_;
        case AdvancedSectionNetworkWifi: return &arrayNetworkWifi_;
        case AdvancedSectionSecurity: return &arraySecurity_;
        case AdvancedSectionBehavior: return &arrayBehavior_;
        default: return nullptr;
    }
}

bool SettingsAdvancedViewController::isSliderRow(int64_t section, int64_t row) const {
    return (section == AdvancedSectionNetworkMobile || section == AdvancedSectionNetworkWifi) && row == kRowKeepAlive;
}

int64_t SettingsAdvancedViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    std::lock_guard lock(listsMutex_);
    return int64_t(arraySections_.size());
}

int64_t SettingsAdvancedViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    std::lock_guard lock(listsMutex_);
    const auto* rows = rowsOfSection(section);
    return rows ? int64_t(rows->size()) : 0;
}

std::shared_ptr<kit::ui::View> SettingsAdvancedViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                      int64_t section) {
    std::lock_guard lock(listsMutex_);
    const std::string name =
        section >= 0 && section < int64_t(arraySections_.size()) ? arraySections_[size_t(section)].sectionName : "";
    return SystemHelper::createSectionHeader(name, table.frame().width());
}

std::optional<double> SettingsAdvancedViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                              kit::ui::IndexPath indexPath) {
    std::lock_guard lock(listsMutex_);
    const auto* rows = rowsOfSection(indexPath.section);
    if (rows == nullptr || indexPath.row < 0 || indexPath.row >= int64_t(rows->size())) return std::nullopt;
    // A title that wraps adds one kLineHeight for each line after the first: a one-line switch row
    // is 51 high, a two-line one 51 + kLineHeight, and a two-line slider row 75 + kLineHeight.
    const int lines = SettingsTableViewCell::getLineCount((*rows)[size_t(indexPath.row)].rowName, kTextWidth);
    const double base = isSliderRow(indexPath.section, indexPath.row) ? kSliderRowHeight : kSwitchRowHeight;
    return base + SettingsTableViewCell::kLineHeight * (lines - 1);
}

std::shared_ptr<kit::ui::TableViewCell> SettingsAdvancedViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    std::string name;
    {
        std::lock_guard lock(listsMutex_);
        const auto* rows = rowsOfSection(indexPath.section);
        if (rows == nullptr || indexPath.row < 0 || indexPath.row >= int64_t(rows->size())) return cell;
        name = (*rows)[size_t(indexPath.row)].rowName;
    }
    const double height = heightForRowAtIndexPath(table, indexPath).value_or(kSwitchRowHeight);
    auto* config = TovikConfig::get();
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    // The tag tells the change handlers which network a row belongs to, since the mobile and Wi-Fi
    // sections use the same titles. The lines after it reset what a reused cell may still carry.
    cell->tag = int(indexPath.section);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->accessoryView = nullptr;
    if (isSliderRow(indexPath.section, indexPath.row)) {
        const int seconds = indexPath.section == AdvancedSectionNetworkMobile
                                ? config->serverSnKeepServerAliveInterval()
                                : config->serverSnKeepServerAliveIntervalWiFi();
        cell->setSlider(true);
        cell->setSliderArray(arrayKeepAlive());
        // The range is given in positions of arrayKeepAlive, 0 to 8, while the current value is
        // given in seconds, for example 110.
        cell->setSliderMin(0, float(arrayKeepAlive().size() - 1), float(seconds));
        cell->labelSlider->text = name;
        cell->labelSliderInfo->text = std::to_string(seconds);
        cell->sliderVolume->accessibilityValue = cell->labelSliderInfo->text;
        cell->accessibilityLabel = fmt::format("{}, {}", name, cell->labelSliderInfo->text);
    } else {
        bool on = false;
        switch (indexPath.section) {
            case AdvancedSectionCallSetup:
                on = indexPath.row == 0 ? config->asynchronousMode() : config->preSetUp();
                break;
            case AdvancedSectionNetworkMobile: on = config->getTcpOnlyMobile(); break;
            case AdvancedSectionNetworkWifi: on = config->getTcpOnlyWiFi(); break;
            case AdvancedSectionSecurity: on = config->tls(); break;
            case AdvancedSectionBehavior: on = config->alwaysOn(); break;
            default: break;
        }
        cell->labelTitle->text = name;
        cell->switchEnable->setOn(on);
        cell->setSlider(false);
        cell->accessibilityLabel = switchAccessibilityLabel(name, on);
    }
    cell->adjustTitle(height);
    return cell;
}

// Finds the setting by comparing the cell's title with the localized keys, so the titles must
// differ from one another in each language; the first match wins. The TCP title appears in two
// sections, and there the tag decides: 1 writes the mobile value, 2 the Wi-Fi one. An unknown
// title writes nothing and just reloads the table.
void SettingsAdvancedViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    auto* config = TovikConfig::get();
    const std::string& title = cell.labelTitle->text;
    const bool on = cell.switchEnable->isOn();
    if (title == SystemHelper::localize("details_async")) {
        config->setAsynchronousMode(on);
    } else if (title == SystemHelper::localize("call_pre_setup")) {
        config->setPreSetUp(on);
    } else if (title == SystemHelper::localize("use_tcp_only")) {
        if (cell.tag == AdvancedSectionNetworkMobile) config->setTcpOnlyMobile(on);
        if (cell.tag == AdvancedSectionNetworkWifi) config->setTcpOnlyWiFi(on);
    } else if (title == SystemHelper::localize("enable_tls")) {
        config->setTls(on);
    } else if (title == SystemHelper::localize("always_on")) {
        config->setAlwaysOn(on);
    }
    tableAdvanced_->reloadData();
}

void SettingsAdvancedViewController::settingsTableViewSliderMove(SettingsTableViewCell& cell) {
    const int seconds = int(std::floor(cell.sliderArrayValue()));
    auto* config = TovikConfig::get();
    if (cell.tag == AdvancedSectionNetworkMobile) config->setServerSnkaInterval(seconds);
    if (cell.tag == AdvancedSectionNetworkWifi) config->setServerSnkaIntervalWiFi(seconds);
    tableAdvanced_->reloadData();
}

void SettingsAdvancedViewController::settingsTableViewOnSliderDoneMoving(SettingsTableViewCell&) {
    tableAdvanced_->reloadData();
}

void SettingsAdvancedViewController::onBackPressed() {
    // The flag stays set until viewDidLoad runs again, so a second tap during the pop animation
    // neither repeats the client updates nor pops another screen.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    const auto& hub = Tovik::getClient();
    hub->updateTcp();
    hub->updateTls();
    auto* config = TovikConfig::get();
    const bool wifi = hub->isNetworkTypeWiFi();
    // Just the interval of the network in use counts. On Wi-Fi, a mobile interval changed from 30
    // to 110 triggers no update, while a changed Wi-Fi interval does.
    if ((!wifi && config->serverSnKeepServerAliveInterval() != orgSnKa_) ||
        (wifi && config->serverSnKeepServerAliveIntervalWiFi() != orgSnKaWifi_))
        hub->updateSnKa();
    const bool alwaysOn = config->alwaysOn();
    // Acts on a change since load and not on the value itself: off to on registers for VoIP
    // pushes, on to off removes the token and then resends the settings, and switching there and
    // back does nothing.
    if (!orgAlwaysOn_ && alwaysOn) {
        TovikAppDelegate::sharedInstance().registerForVoIPPushes();
    } else if (orgAlwaysOn_ && !alwaysOn) {
        config->removeVoIPApnToken();
        hub->resendSettings();
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
