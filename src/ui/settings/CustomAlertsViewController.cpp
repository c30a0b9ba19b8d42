/*
 * Lists the app's alert sounds with the name of the sound chosen for each, plays a test of one
 * when its row is tapped and opens the sound choice from its accessory button. kRows drives it
 * all: viewDidLoad splits it into titles and types, and a row number then indexes those vectors
 * and kRows alike. The sounds on offer come from the client: viewWillAppear asks for them behind a
 * busy display, onEvent stores them, and they are handed to the selection screen.
 */
#include "ui/settings/CustomAlertsViewController.h"

#include <any>
#include <functional>

#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/SystemHelper.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "ui/common/ScreenCreations.h"
#include "ui/settings/SoundSelectionViewController.h"

namespace tovik {

namespace {
constexpr const char* kCellIdentifier = "CellStatus";

// One row: its title, its alert sound type and the alerter's test play.
struct AlertRow {
    const char* titleKey;
    AlertSoundType type;
    // Pointer to a member function, so playDefaultSound can call the right test without a switch
    // over the types.
    void (Alerter::*play)();
};

// The order here is the order on screen. Row 1, for example, shows alert_pttup, looks up
// AlertSoundPttUp and plays testOnMessageOutEnd; keeping the three in one entry means they can't
// drift apart when rows are added or moved.
const AlertRow kRows[] = {
    {"alert_cts", AlertSoundOutgoing, &Alerter::testOnMessageOutBegin},
    {"alert_pttup", AlertSoundPttUp, &Alerter::testOnMessageOutEnd},
    {"alert_incoming", AlertSoundIncoming, &Alerter::testOnMessageInBegin},
    {"alert_incoming_over", AlertSoundOver, &Alerter::testOnMessageInEnd},
    {"alert_error", AlertSoundError, &Alerter::testOnError},
    {"incoming_alert_message", AlertSoundAlert, &Alerter::testOnAlert},
    {"channel_alert", AlertSoundChannelAlert, &Alerter::testOnChannelAlert},
    {"connection_lost_message", AlertSoundConnectionLost, &Alerter::testOnConnectionLost},
    {"connection_restored_message", AlertSoundConnectionFound, &Alerter::testOnConnectionRestored},
    {"alert_kicked", AlertSoundKicked, &Alerter::testOnKicked},
    {"title_image_messaging", AlertSoundImageMessage, &Alerter::testOnImageMessageAlert},
    {"alert_location", AlertSoundLocation, &Alerter::testOnLocationMessageAlert},
    {"alert_pttup_offline", AlertSoundPttUpOffline, &Alerter::testOnMessageOutEndOffline},
    {"alert_new_conversation", AlertSoundLocalNotification, &Alerter::testOnAdHocConversation},
};
}  // namespace

CustomAlertsViewController::CustomAlertsViewController() {
    ScreenCreations::add("CustomAlertsViewController init");
    // Set in the constructor because it has to hold before the screen is pushed.
    hidesBottomBarWhenPushed = true;
}

CustomAlertsViewController::~CustomAlertsViewController() {
    // Null when the screen was created but its view never loaded. Otherwise the table's links back
    // to this object are cut, in case something else still holds the table.
    if (tableAlertSounds_ == nullptr) return;
    tableAlertSounds_->dataSource.reset();
    tableAlertSounds_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, hence not in the constructor or destructor.
std::shared_ptr<CustomAlertsViewController> CustomAlertsViewController::self() {
    return std::dynamic_pointer_cast<CustomAlertsViewController>(shared_from_this());
}

// Must run before viewDidLoad, which dereferences the view and the table without a check.
void CustomAlertsViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    tableAlertSounds_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableAlertSounds_->setFrame(view_->bounds());
    tableAlertSounds_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    view_->addSubview(tableAlertSounds_);
}

void CustomAlertsViewController::viewDidLoad() {
    // Appends one title and one type per entry, so both vectors match kRows index by index. It
    // relies on them being empty, so this method may run only once per screen.
    for (const AlertRow& row : kRows) {
        arrayAudioAlerts_.push_back(SystemHelper::localize(row.titleKey));
        arraySoundType_.push_back(row.type);
    }
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableAlertSounds_.get());
    auto& table = *tableAlertSounds_;
    table.backgroundColor = kit::Color::clearColor();
    table.separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table.separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    title = SystemHelper::localize("title_alert_sounds");
    navigationItem()->title = title;
    navigationItem()->hidesBackButton = true;
    // A strong pointer here would make the screen own itself through its navigation item and
    // button, and it would never be destroyed.
    const std::weak_ptr<CustomAlertsViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    table.separatorInset = {};
    SystemHelper::adjustGroupTableWidth(&table);
    // Connected after the vectors are filled, so the first row count the table asks for is already
    // the full one.
    table.dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table.setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void CustomAlertsViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    // Asks again on each appearance until a list with entries has arrived; after that the stored
    // one is reused without a busy display.
    if (!alertsList_ || alertsList_->empty()) {
        showActivityView(SystemHelper::localize("hint_wait"));
        Tovik::getClient()->getSoundAlertsList();
    }
    // Also runs on the way back from the selection screen, so a newly chosen sound name appears in
    // its row.
    tableAlertSounds_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void CustomAlertsViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // From here on a reply to getSoundAlertsList no longer reaches this screen.
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

void CustomAlertsViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int64_t CustomAlertsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return int64_t(arrayAudioAlerts_.size());
}

std::shared_ptr<kit::ui::TableViewCell> CustomAlertsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    // A cell is created only when the table has none to reuse; the lines below therefore set its
    // texts, fonts and colours anew each time.
    if (cell == nullptr)
        cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const auto row = std::size_t(indexPath.row);
    // The table needs a cell in any case, so a row out of range gets one without content.
    if (row >= arrayAudioAlerts_.size()) return cell;
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->text = arrayAudioAlerts_[row];
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    std::optional<std::string> name;
    const auto alerter = Tovik::getClient()->alerter();
    const auto type = AlertSoundType(arraySoundType_[row]);
    // The name stays unset when there is no alerter or the sound isn't a custom one; the next line
    // turns that, and an empty name, into the default label.
    if (alerter && alerter->isCustom(type)) name = alerter->getSoundName(type);
    cell->detailTextLabel->text = name && !name->empty() ? *name : SystemHelper::localize("label_default");
    // Gives the row a second target: a tap on the row plays the sound, a tap on this button opens
    // the selection.
    cell->accessoryType = kit::ui::TableViewCellAccessoryType(SystemHelper::tableViewCellDisclosureButton());
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    return cell;
}

void CustomAlertsViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    playDefaultSound(indexPath.row);
}

void CustomAlertsViewController::playDefaultSound(int64_t row) {
    // The sign is tested before the cast, which would turn -1 into a huge number. With 14 entries,
    // 13 is the last row that plays.
    if (row < 0 || std::size_t(row) >= std::size(kRows)) return;
    // Plays nothing when the client has no alerter.
    if (const auto alerter = Tovik::getClient()->alerter()) std::invoke(kRows[std::size_t(row)].play, *alerter);
}

void CustomAlertsViewController::accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView&,
                                                                         kit::ui::IndexPath indexPath) {
    const auto row = std::size_t(indexPath.row);
    if (row >= arraySoundType_.size()) return;
    auto screen = SoundSelectionViewController::initWithSoundType(arraySoundType_[row]);
    // If no list has arrived yet, the selection screen is given an empty one.
    screen->setAlertsList(alertsList_.value_or(std::vector<AlertSoundEntry>{}));
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void CustomAlertsViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event == nullptr || event->type() != EVENT_ALERTS_LIST_RECEIVED) return;
    // Comes before the payload is examined, so the busy display ends even if the reply holds
    // nothing usable.
    hideActivityView();
    if (const auto object = std::dynamic_pointer_cast<const ObjectEvent>(event)) {
        // A named local, because the pointer from any_cast points into it. If the type differs,
        // the pointer is null and the earlier list stays.
        const std::any held = object->object();
        if (const auto* sounds = std::any_cast<std::vector<AlertSoundEntry>>(&held)) alertsList_ = *sounds;
    }
}

void CustomAlertsViewController::showActivityView(const std::string& text) {
    // Keeps the busy display from being raised twice, for instance when the screen reappears
    // before the reply has come.
    if (busy_) return;
    TovikAppDelegate::sharedInstance().showBusyHud(true, text);
    busy_ = true;
}

void CustomAlertsViewController::hideActivityView() {
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
    // Lets the next showActivityView raise the display again.
    busy_ = false;
}

}  // namespace tovik
