/*
 * Lets the user pick a start and a length within a song for an alert sound and listen to the
 * result before handing both to the delegate. The start is a slider in whole seconds, mirrored in
 * seekValue_; the length is a slider in the table, kept in currentDuration_ in tenths of a second.
 * Playback hangs on playing_ and two timers: currentTimer_ refreshes the position every second,
 * and playerTimer_ ends a preview after the chosen length. Releasing the position slider and
 * pressing Preview both go through playFromPosition. Done and Back share one flag, so the screen
 * is left once.
 */
#include "ui/settings/SoundEditorViewController.h"

#include <cmath>

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
constexpr const char* kCellIdentifier = "CellStatus";
constexpr double kPanelHeight = 130;

// Decides both the range of the length slider and the wording of the explanation, so the two agree
// as long as both ask here.
bool isLongAlert(int soundType) { return soundType == 5 || soundType == 11; }

// When the replacement yields no value, the text is kept as it was.
std::string replaced(const std::string& text, const std::string& find, const std::string& with) {
    return StringHelper::replace(text, find, with).value_or(text);
}
}  // namespace

// In tenths of a second, like currentDuration_: 10 stands for one second and 5 for half a second.
float SoundEditorViewController::maximumDuration(int soundType) { return isLongAlert(soundType) ? 10.0f : 5.0f; }
// Half of the maximum, so the length slider starts at 0.50 sec for a long alert and at 0.25 sec
// for the others.
float SoundEditorViewController::startDuration(int soundType) { return isLongAlert(soundType) ? 5.0f : 2.5f; }

std::shared_ptr<SoundEditorViewController> SoundEditorViewController::initWithMediaItem(kit::MediaItem mediaItem,
                                                                                         int soundType) {
    // A shared_ptr owns the screen from the start, which self() relies on.
    return std::shared_ptr<SoundEditorViewController>(new SoundEditorViewController(std::move(mediaItem), soundType));
}

SoundEditorViewController::SoundEditorViewController(kit::MediaItem mediaItem, int soundType)
    : mediaItem_(std::move(mediaItem)), soundType_(soundType), currentDuration_(startDuration(soundType)) {
    hidesBottomBarWhenPushed = true;
}

// viewDidDisappear has usually released the timers and the player already; this covers a screen
// that goes away without having disappeared. The table is null when loadView never ran.
SoundEditorViewController::~SoundEditorViewController() {
    if (currentTimer_) currentTimer_->invalidate();
    if (playerTimer_) playerTimer_->invalidate();
    if (avPlayer_) avPlayer_->stop();
    if (tableDetails_ == nullptr) return;
    tableDetails_->dataSource.reset();
    tableDetails_->setDelegate(nullptr);
}

std::shared_ptr<SoundEditorViewController> SoundEditorViewController::self() {
    return std::dynamic_pointer_cast<SoundEditorViewController>(shared_from_this());
}

// Turns the tenths into seconds: 2.5 becomes "0.25 sec" and 10 becomes "1.00 sec".
std::string SoundEditorViewController::alertLengthText() const {
    return fmt::format("{:.2f} sec", currentDuration_ / 10.0);
}

void SoundEditorViewController::loadView() {
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(kit::Screen::bounds());
    const double width = view_->bounds().width();
    tableDetails_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableDetails_->setFrame(view_->bounds());
    // Only the width is flexible, because viewWillAppear sets the height to fit the content.
    tableDetails_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    view_->addSubview(tableDetails_);
    viewPlayer = std::make_shared<kit::ui::View>();
    // The top edge of 0 is provisional: viewWillAppear moves the panel under the table. The parts
    // inside keep 20 points from both edges. With a width of 320 the panel is 300 wide, and the
    // preview button runs from 160 to 280.
    viewPlayer->setFrame({10, 0, width - 20, kPanelHeight});
    buttonPlay = std::make_shared<kit::ui::Button>();
    buttonPlay->setFrame({20, 80, 120, 37});
    buttonPreview = std::make_shared<kit::ui::Button>();
    buttonPreview->setFrame({width - 160, 80, 120, 37});
    sliderSongPosition = std::make_shared<kit::ui::Slider>();
    sliderSongPosition->setFrame({20, 40, width - 60, 23});
    labelCurrent = std::make_shared<kit::ui::Label>();
    labelCurrent->setFrame({20, 10, 160, 21});
    labelTotal = std::make_shared<kit::ui::Label>();
    labelTotal->setFrame({width - 140, 10, 100, 21});
    labelTotal->textAlignment = kit::ui::TextAlignment::Right;
    for (const auto& part : std::vector<std::shared_ptr<kit::ui::View>>{buttonPlay, buttonPreview, sliderSongPosition,
                                                                       labelCurrent, labelTotal})
        viewPlayer->addSubview(part);
    view_->addSubview(viewPlayer);
}

void SoundEditorViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    // The string table's blank before the placeholder is the only one: "half" brings the
    // blank after it, and a long alert's length puts nothing there ("up to a second").
    arrayDetails_ = {replaced(SystemHelper::localize("label_custom_alert_info"), "%maxtime%",
                              isLongAlert(soundType_) ? "" : SystemHelper::localize("label_half") + " "),
                     kSliderMarker};
    // Without a title for the type there are no sections at all.
    if (const auto typeTitle = SystemHelper::titleForSoundType(soundType_))
        arrayHeaders_ = {*typeTitle, replaced(SystemHelper::localize("label_edit_audio"), "%songname%", mediaItem_.title)};
    std::string error;
    // A song that can't be opened leaves avPlayer_ null. The screen stays usable without sound, so
    // each use of the player has to check for null.
    avPlayer_ = kit::audio::SoundPlayer::make(mediaItem_.path, error);
    if (avPlayer_ == nullptr) TLOG_INFO("[SEVC] The song {} does not play: {}", mediaItem_.assetURL, error);
    sliderSongPosition->minimumValue = 0;
    // The range is the song's length in seconds, so the slider's value is itself a position in the
    // song.
    sliderSongPosition->maximumValue = mediaItem_.playbackDuration;
    sliderSongPosition->setValue(0);
    sliderSongPosition->continuous = true;
    const std::weak_ptr<SoundEditorViewController> weak = self();
    // Makes a handler from a method. It holds the screen weakly, because the screen owns the
    // controls that keep the handler, and it does nothing once the screen has gone.
    const auto call = [weak](void (SoundEditorViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    sliderSongPosition->addTarget(call(&SoundEditorViewController::sliderValueChanged),
                                  kit::ui::ControlEvent::ValueChanged);
    // A finger can be lifted on or beside the slider after a drag. Both end the move, so both have
    // to start playback from the new position.
    sliderSongPosition->addTarget(call(&SoundEditorViewController::sliderStopped), kit::ui::ControlEvent::TouchUpInside);
    sliderSongPosition->addTarget(call(&SoundEditorViewController::sliderStopped),
                                  kit::ui::ControlEvent::TouchUpOutside);
    buttonPlay->addTarget(call(&SoundEditorViewController::onButtonPlay), kit::ui::ControlEvent::TouchUpInside);
    buttonPreview->addTarget(call(&SoundEditorViewController::onButtonPreview), kit::ui::ControlEvent::TouchUpInside);
    ThemeSettings::buttonThemeNormal(*buttonPlay);
    ThemeSettings::buttonThemeNormal(*buttonPreview);
    setPlayTitle("label_play");
    buttonPreview->setTitle(SystemHelper::localize("button_preview"), kit::ui::ControlState::Normal);
    buttonPreview->setTitle(SystemHelper::localize("button_preview"), kit::ui::ControlState::Highlighted);
    title = SystemHelper::localize("label_sounds");
    navigationItem()->title = title;
    // The standard back button is replaced by one that goes through onBackPressed, where the flag
    // shared with Done is checked.
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems(
        {UINavigationBarTovik::createButtonItem("back_arrow.png", call(&SoundEditorViewController::onBackPressed))});
    navigationItem()->setRightBarButtonItems({UINavigationBarTovik::createNavButton(
        SystemHelper::localize("button_done"), kit::ui::BarButtonItem::Style::Done,
        call(&SoundEditorViewController::soundSelected))});
    labelTotal->text = SystemHelper::durationString(int64_t(mediaItem_.playbackDuration));
    positionText(0);
    viewPlayer->cornerRadius = 10;
    viewPlayer->borderWidth = 1.3;
    viewPlayer->borderColor = kit::Color::white(92 / 255.0, 0.5);
    viewPlayer->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    tableDetails_->backgroundColor = kit::Color::clearColor();
    // Set after arrayDetails_ has been filled: infoHeight and the first cell read its front
    // element, which an empty list doesn't have.
    tableDetails_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableDetails_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void SoundEditorViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The content height is only right after a reload, so the table is reloaded, then measured,
    // then resized. With a table at 0 and 260 points of content, the panel starts at 260.
    tableDetails_->reloadData();
    const double content = tableDetails_->contentSize.height;
    kit::Rect table = tableDetails_->frame();
    tableDetails_->setFrame({table.x(), table.y(), table.width(), content});
    // The panel begins under the table: reaching 15 points up into it, it would hide
    // the lower half of the song's title, the table's last line.
    const kit::Rect panel = viewPlayer->frame();
    viewPlayer->setFrame({panel.x(), table.y() + content, panel.width(), panel.height()});
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

// Releases the player and the timers here and not just in the destructor, so the sound ends with
// the screen's disappearance even when something still holds the object.
void SoundEditorViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (currentTimer_) currentTimer_->invalidate();
    if (playerTimer_) playerTimer_->invalidate();
    currentTimer_.reset();
    playerTimer_.reset();
    if (avPlayer_) avPlayer_->stop();
    avPlayer_.reset();
    playing_ = false;
}

// Only the first section has rows, the explanation and the length slider. The second consists of
// its header alone, which shows the song's title.
int64_t SoundEditorViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    return section == 0 ? int64_t(arrayDetails_.size()) : 0;
}

// The measured height is rounded down and 10 points are added, so 61.4 gives 71. The font size has
// to match the one set on the cell, or the text won't fit its row.
double SoundEditorViewController::infoHeight() const {
    const auto size = SystemHelper::sizeWithFont(arrayDetails_.front(), kit::Font::systemFont(17), {280, 600});
    return std::floor(size.height) + 10;
}

std::optional<double> SoundEditorViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                         kit::ui::IndexPath indexPath) {
    return indexPath.row == 0 ? infoHeight() : kSliderRowHeight;
}

std::shared_ptr<kit::ui::View> SoundEditorViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                 int64_t section) {
    // arrayHeaders_ is empty when the sound type has no title, so the index is checked before it
    // is used.
    if (section < 0 || section >= int64_t(arrayHeaders_.size())) return nullptr;
    auto header = std::make_shared<kit::ui::View>();
    header->setFrame({0, 0, table.bounds().width(), 38});
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({20, 0, table.bounds().width() - 40, 38});
    label->font = kit::Font::boldSystemFont(17);
    label->textColor = ThemeSettings::getTableGroupTitleColor();
    label->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    label->text = arrayHeaders_[std::size_t(section)];
    header->addSubview(label);
    return header;
}

std::shared_ptr<kit::ui::TableViewCell> SoundEditorViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                         kit::ui::IndexPath indexPath) {
    // The slider row. Its entry in arrayDetails_ only makes the row count two; the text of that
    // entry isn't shown.
    if (indexPath.row == 1) {
        auto cell = SettingsTableViewCell::dequeue(table);
        cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
        cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
        cell->setSlider2();
        // From 1 to the maximum for the type, which reads as 0.10 to 0.50 sec, or up to 1.00 sec
        // for a long alert.
        cell->setSliderMin(1.0f, maximumDuration(soundType_), currentDuration_);
        cell->labelSlider->text = SystemHelper::localize("label_alert_length");
        cell->labelSliderInfo->text = alertLengthText();
        // Lets a screen reader speak the length in seconds instead of the slider's raw value.
        cell->sliderVolume->accessibilityValue = alertLengthText();
        return cell;
    }
    // The whole width for the explanation, whose height infoHeight measures at that width.
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell == nullptr) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel->text = arrayDetails_.front();
    cell->textLabel->font = kit::Font::systemFont(17);
    cell->textLabel->numberOfLines = 0;
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    return cell;
}

// Runs during the drag and changes the labels of the cell in place. A reload at this point could
// swap the cell under the moving finger, so it waits until the slider is let go.
void SoundEditorViewController::settingsTableViewSliderMove(SettingsTableViewCell& cell) {
    currentDuration_ = float(cell.sliderVolume->value());
    cell.labelSliderInfo->text = alertLengthText();
    cell.sliderVolume->accessibilityValue = alertLengthText();
}

void SoundEditorViewController::settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) {
    currentDuration_ = float(cell.sliderVolume->value());
    tableDetails_->reloadData();
}

// Both states get the title, otherwise the button would show the previous one while it is pressed.
void SoundEditorViewController::setPlayTitle(const std::string& key) {
    buttonPlay->setTitle(SystemHelper::localize(key), kit::ui::ControlState::Normal);
    buttonPlay->setTitle(SystemHelper::localize(key), kit::ui::ControlState::Highlighted);
}

// Begins playback at the player's current position and sets no end. Only playFromPosition adds the
// timer that limits it to the alert's length, so the Play button lets the song run on.
void SoundEditorViewController::startPlaying() {
    playing_ = true;
    // Pausing leaves this timer in place, so it is created only when missing; otherwise each press
    // of Play would add another one.
    if (!currentTimer_)
        currentTimer_ = kit::RunLoopTimer::schedule<SoundEditorViewController>(
            kit::RunLoop::main(), 1.0, true, self(), [](SoundEditorViewController& screen) { screen.refreshCurrent(); });
    if (avPlayer_) avPlayer_->play();
    setPlayTitle("label_pause");
}

void SoundEditorViewController::onButtonPlay() {
    if (!playing_) return startPlaying();
    playing_ = false;
    if (avPlayer_) {
        // Read before the player is stopped, so that seekValue_ holds the place of the pause, from
        // which Preview then starts.
        seekValue_ = int64_t(avPlayer_->currentTime());
        avPlayer_->stop();
    }
    setPlayTitle("label_play");
}

// Called once a second by currentTimer_. Positions are cut to whole seconds, so 12.8 shows as 12.
// Without a player the last known position is shown again.
void SoundEditorViewController::refreshCurrent() {
    if (avPlayer_) seekValue_ = int64_t(avPlayer_->currentTime());
    positionText(seekValue_);
    sliderSongPosition->setValue(double(seekValue_), true);
}

// While the slider moves only the text follows. Playback changes when the slider is released, in
// sliderStopped.
void SoundEditorViewController::sliderValueChanged() { positionText(int64_t(sliderSongPosition->value())); }

void SoundEditorViewController::sliderStopped() {
    seekValue_ = int64_t(sliderSongPosition->value());
    playFromPosition(seekValue_);
}

void SoundEditorViewController::onButtonPreview() { playFromPosition(seekValue_); }

// Plays one stretch of the chosen length. The old playback has to end before the position is set,
// and the position has to be set before playing starts, or the wrong part would be heard.
void SoundEditorViewController::playFromPosition(int64_t position) {
    stopPlayer();
    // stopPlayer cancels this timer only while something plays. After a pause in the middle of a
    // preview it can still be pending and would cut the new preview short.
    if (playerTimer_) playerTimer_->invalidate();
    playerTimer_.reset();
    if (avPlayer_) avPlayer_->setCurrentTime(double(position));
    startPlaying();
    // Fires once, after the length in seconds: a currentDuration_ of 2.5 ends the preview after
    // 0.25 seconds.
    playerTimer_ = kit::RunLoopTimer::schedule<SoundEditorViewController>(
        kit::RunLoop::main(), currentDuration_ / 10.0, false, self(),
        [](SoundEditorViewController& screen) { screen.stopPlayer(); });
}

// Serves as the end of a preview and as the first step of a new one. When nothing plays, the
// player and the button are left alone.
void SoundEditorViewController::stopPlayer() {
    if (playing_) {
        if (avPlayer_) avPlayer_->stop();
        if (playerTimer_) playerTimer_->invalidate();
        playerTimer_.reset();
        playing_ = false;
        setPlayTitle("label_play");
    }
    // Outside the condition, because a pause clears playing_ but keeps the position timer running.
    if (currentTimer_) currentTimer_->invalidate();
    currentTimer_.reset();
}

// Zero is written as a plain "0" instead of going through durationString.
void SoundEditorViewController::positionText(int64_t seconds) {
    labelCurrent->text = SystemHelper::localize("label_position") + " " +
                         (seconds == 0 ? std::string("0") : SystemHelper::durationString(seconds));
}

// Hands over the start in whole seconds, 42 for a slider at 42.7, and the length still in tenths,
// so 2.5 and not 0.25. The flag makes a second tap, or Back after Done, do nothing. The screen
// isn't closed here; that is up to the delegate.
void SoundEditorViewController::soundSelected() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto opener = delegate.lock())
        opener->soundEditorViewController(*this, int64_t(sliderSongPosition->value()), currentDuration_, mediaItem_);
}

// Leaves without telling the delegate, so the chosen start and length are dropped.
void SoundEditorViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
