/*
 * Shows the audio settings in a table and runs a press-and-hold microphone test below it. The row
 * list is built once when the view loads; each reload reads the current values from TovikConfig,
 * and switches, sliders and the pushed on/off choice write back there, finding their setting by
 * its localized title. In the test, a press starts the recorder, whose reports are queued to the
 * main thread, where they show the meter and start a timer; the release stops the recorder and
 * asks for playback. Recording and playback share one meter and one timer, so a second start is
 * ignored while the timer runs.
 */
#include "ui/settings/SettingsAudioViewController.h"

#include <cmath>

#include <fmt/format.h>

#include "audio/AudioHelperEx.h"
#include "audio/CodecId.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/CustomAccessoryControl.h"
#include "ui/settings/SettingsCellAccessibility.h"

namespace tovik {

namespace {
constexpr double kPanelHeight = 60;
constexpr double kPanelBottomGap = 69;
constexpr double kMeterInset = 7;

// Must agree with the default branch in cellForRowAtIndexPath, which draws a slider for each type
// it has no case for; a new row type without a slider needs its own case there.
bool isSlider(int32_t type) {
    return type == AudioRowPlaybackAmplifier || type == AudioRowRecordAmplifier || type == AudioRowMicrophoneGain;
}
// Compares displayed text with the key's text in the current language, so the settings told apart
// this way need titles that differ by more than upper and lower case in each translation.
bool titled(const std::string& text, const char* key) {
    return StringHelper::safeCompareIgnoreCase(text, SystemHelper::localize(key));
}
std::string decibels(int64_t value) { return fmt::format("{} dB", value); }
std::string gainText(double value) { return fmt::format("{:.2f}", value); }
}  // namespace

SettingsAudioViewController::~SettingsAudioViewController() {
    // The null checks cover a screen destroyed before its view was loaded, as the table is made in
    // loadView and the recorder and timer later still. The table and the recorder are handed out
    // by getters as shared pointers and may outlive the screen, so they are detached from it here.
    if (usageTimer_ != nullptr) usageTimer_->invalidate();
    if (playerRecorder_ != nullptr) playerRecorder_->setDelegate({});
    if (tableAudio_ == nullptr) return;
    tableAudio_->dataSource.reset();
    tableAudio_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, hence not in a constructor or in the destructor.
// The cast is needed because shared_from_this() yields a base class pointer.
std::shared_ptr<SettingsAudioViewController> SettingsAudioViewController::self() {
    return std::dynamic_pointer_cast<SettingsAudioViewController>(shared_from_this());
}

// Returns a copy made under the lock, so the caller can walk it without holding rowsMutex_.
std::vector<SettingsSectionRowEntry> SettingsAudioViewController::rows() const {
    std::lock_guard lock(rowsMutex_);
    return arrayAudio_;
}

void SettingsAudioViewController::loadView() {
    const kit::Rect screen = kit::Screen::bounds();
    view_ = std::make_shared<kit::ui::View>();
    view_->setFrame(screen);
    tableAudio_ = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    // The table takes what the panel and the gap below it leave. On a screen 667 high it ends at
    // 667 - 60 - 69 = 538, the panel covers 538 to 598, and the last 69 stay free.
    tableAudio_->setFrame({0, 0, screen.width(), screen.height() - kPanelHeight - kPanelBottomGap});
    view_->addSubview(tableAudio_);
    viewTalk_ = std::make_shared<kit::ui::View>();
    viewTalk_->setFrame({0, screen.height() - kPanelHeight - kPanelBottomGap, screen.width(), kPanelHeight});
    view_->addSubview(viewTalk_);
    levelMeter_ = std::make_shared<LevelMeterView>();
    levelMeter_->setFrame({kMeterInset, 0, screen.width() - 2 * kMeterInset, 12});
    viewTalk_->addSubview(levelMeter_);
    levelMeter_->awakeFromNib();
    // Stays hidden until the recorder or the player reports that it has started.
    levelMeter_->hidden = true;
    buttonTalk_ = std::make_shared<kit::ui::Button>();
    buttonTalk_->setFrame({0, 16, 200, 40});
    buttonTalk_->accessibilityIdentifier = "button_test_audio";
    viewTalk_->addSubview(buttonTalk_);
}

void SettingsAudioViewController::viewDidLoad() {
    if (!kit::ui::NibRegistry::hasNib(SettingsTableViewCell::kNibName)) SettingsTableViewCell::registerNib();
    talkButtonDown_ = false;
    // The order matters: the index is the value, 0 for off and 1 for on, both in pushOnOff, which
    // preselects it, and in selectionViewController, which reads it back.
    arrayOffOn_ = {SystemHelper::localize("label_off"), SystemHelper::localize("label_on")};
    SystemHelper::adjustWidth(view_.get());
    SystemHelper::adjustWidth(tableAudio_.get());
    const double width = kit::Screen::bounds().width();
    const kit::Rect meter = levelMeter_->frame();
    levelMeter_->setFrame({kMeterInset, meter.y(), width - 2 * kMeterInset, meter.height()});
    // Runs before the table gets its data source further down, so the rows are in place by the
    // time the table can ask for them; the reload in viewWillAppear then shows them.
    setTableArray();
    auto* config = TovikConfig::get();
    buttonTalk_->hidden = config->speakerMode();
    SystemHelper::centerView(buttonTalk_.get());
    tableAudio_->backgroundColor = kit::Color::clearColor();
    tableAudio_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    tableAudio_->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
    view_->backgroundColor = ThemeSettings::getBackgroundColor();
    title = SystemHelper::localize("advanced_audio_title");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    navigationItem()->hidesBackButton = true;
    // The handlers hold the screen weakly. The screen owns the button that stores them, so a
    // strong pointer would form a cycle and keep both alive for good.
    const std::weak_ptr<SettingsAudioViewController> weak = self();
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    tableAudio_->separatorInset = {};
    SystemHelper::adjustGroupTableWidth(tableAudio_.get());
    ThemeSettings::buttonThemeNormal(*buttonTalk_);
    SystemHelper::setupImageButton(*buttonTalk_, ThemeSettings::imageNamed("microphone_white.png"),
                                   SystemHelper::localize("label_test_audio"));
    levelMeter_->setBandsColor(kit::Color::rgb255(200, 0, 0));
    levelMeter_->backgroundColor = kit::Color::clearColor();
    viewTalk_->backgroundColor = kit::Color::clearColor();
    buttonTalk_->enabled = true;
    buttonTalk_->addTarget([weak] {
        if (auto screen = weak.lock()) screen->onButtonTalkPressed();
    }, kit::ui::ControlEvent::TouchDown);
    // A touch can end in three ways, and each must end the test. With TouchUpInside alone, sliding
    // the finger off the button or an interruption by the system would leave the recorder running
    // and talkButtonDown_ set, which blocks the next press.
    for (auto event : {kit::ui::ControlEvent::TouchUpInside, kit::ui::ControlEvent::TouchUpOutside,
                       kit::ui::ControlEvent::TouchCancel}) {
        buttonTalk_->addTarget([weak] {
            if (auto screen = weak.lock()) screen->onButtonTalkReleased();
        }, event);
    }
    playerRecorder_ = PlayerRecorderHelper::initWithCodec(kCodecSpeex);
    playerRecorder_->setDelegate(std::static_pointer_cast<PlayerRecorderHelperDelegate>(self()));
    tableAudio_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableAudio_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
}

void SettingsAudioViewController::viewWillAppear(bool) {
    // The meter has this screen as its level source only between appearing and disappearing;
    // viewWillDisappear takes it away again.
    levelMeter_->delegate = std::static_pointer_cast<AudioLevelSource>(self());
    tableAudio_->reloadData();
}

void SettingsAudioViewController::viewDidAppear(bool) {
    tableAudio_->reloadData();
    Tovik::setVisibleScreen(kVisibleScreenCode);
}

void SettingsAudioViewController::viewWillDisappear(bool) { levelMeter_->delegate.reset(); }

void SettingsAudioViewController::onBackPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SettingsAudioViewController::setTableArray() {
    auto* config = TovikConfig::get();
    {
        // The lock ends with this block, before reloadData(). rowsMutex_ is not recursive, and the
        // data source methods lock it too, so a reload that called them while it was held would
        // deadlock.
        std::lock_guard lock(rowsMutex_);
        arrayAudio_.clear();
        auto add = [this](const char* key, AudioSettingsRowType type) {
            arrayAudio_.push_back(SettingsSectionRowEntry::initWithName(SystemHelper::localize(key), type));
        };
        add("details_bluetooth", AudioRowBluetooth);
        add("mix_other_audio", AudioRowMixWithOthers);
        // This row and the microphone gain row are optional, so a row's position does not tell its
        // kind. Playback amplifier is at position 3 with the speaker mode row and at 2 without it;
        // callers must go through rowType.
        if (config->speakerModeEnabled()) add("audio_speaker_mode", AudioRowSpeakerMode);
        add("playback_amplifier", AudioRowPlaybackAmplifier);
        add("recording_amplifier", AudioRowRecordAmplifier);
        if (AudioHelperEx::instance().inputGainAvailable()) add("microphone_gain", AudioRowMicrophoneGain);
    }
    tableAudio_->reloadData();
}

int64_t SettingsAudioViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard lock(rowsMutex_);
    return int64_t(arrayAudio_.size());
}

// Text rows are 51 high for one line and grow by kLineHeight for each further one, so a title of
// three lines gives 51 + 2 * kLineHeight. The Bluetooth row wraps at 249 instead of 300 to leave
// room for its switch. Takes no lock, because heightForRowAtIndexPath calls it with rowsMutex_
// held.
double SettingsAudioViewController::rowHeight(const SettingsSectionRowEntry& row) const {
    if (isSlider(row.rowType)) return kSliderRowHeight;
    const double width = row.rowType == AudioRowBluetooth ? kSwitchTextWidth : kTextWidth;
    return 51 + SettingsTableViewCell::kLineHeight * (SettingsTableViewCell::getLineCount(row.name, width) - 1);
}

std::optional<double> SettingsAudioViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                           kit::ui::IndexPath indexPath) {
    std::lock_guard lock(rowsMutex_);
    // A position outside the list gets no height of its own instead of reading past the end of the
    // vector.
    if (indexPath.row < 0 || indexPath.row >= int64_t(arrayAudio_.size())) return std::nullopt;
    return rowHeight(arrayAudio_[size_t(indexPath.row)]);
}

std::shared_ptr<kit::ui::TableViewCell> SettingsAudioViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = SettingsTableViewCell::dequeue(table);
    SettingsSectionRowEntry row;
    {
        std::lock_guard lock(rowsMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arrayAudio_.size())) return cell;
        // Copies the entry so that the config reads and the cell setup below run without the lock.
        row = arrayAudio_[size_t(indexPath.row)];
    }
    const double height = rowHeight(row);
    auto* config = TovikConfig::get();
    // Cells are reused, so the accessory, tag and delegate are set anew for each row; otherwise a
    // disclosure arrow from a former row could show up on the Bluetooth or a slider row.
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->tag = row.rowType;
    cell->delegate = std::static_pointer_cast<SettingsCellDelegate>(self());
    cell->accessoryView = nullptr;
    cell->labelTitle->text = row.name;
    switch (row.rowType) {
        case AudioRowBluetooth:
            cell->switchEnable->setOn(config->blueTooth());
            cell->setSlider(false);
            cell->accessibilityLabel = switchAccessibilityLabel(row.name, cell->switchEnable->isOn());
            break;
        case AudioRowSpeakerMode:
        case AudioRowMixWithOthers: {
            cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
            cell->accessoryView = CustomAccessoryControl::accessory();
            // Both rows look alike and open the on/off choice when tapped, so only the source of
            // the value differs.
            const bool on = row.rowType == AudioRowSpeakerMode ? config->speakerMode() : config->mixWithOthers();
            cell->labelRight->text = SystemHelper::localize(on ? "label_on" : "label_off");
            cell->setCellTypeSubtitle(height);
            cell->accessibilityLabel = fmt::format("{}, {}", row.name, cell->labelRight->text);
            break;
        }
        default: {
            cell->setSlider(true);
            std::string value;
            if (row.rowType == AudioRowMicrophoneGain) {
                const float gain = config->getMicrophoneGain();
                // The microphone gain runs from 0 to 1 and is shown with two decimals, 0.5 as
                // "0.50". The amplifiers run from -16 to 16 and are shown in whole decibels, such
                // as "-3 dB".
                cell->setSliderMin(0, 1, gain);
                value = gainText(gain);
            } else {
                // Every slider type that is neither the microphone gain nor the playback amplifier
                // ends up with the record amplifier's gain here.
                const auto gain = int64_t(row.rowType == AudioRowPlaybackAmplifier ? config->getPlaybackAmplifierGain()
                                                                                   : config->getRecordAmplifierGain());
                cell->setSliderMin(-float(kAmplifierRange), float(kAmplifierRange), float(gain));
                value = decibels(gain);
            }
            cell->labelSlider->text = row.name;
            cell->labelSliderInfo->text = value;
            cell->sliderVolume->accessibilityValue = value;
            cell->accessibilityLabel = fmt::format("{}, {}", row.name, value);
            break;
        }
    }
    // Comes after the switch because the title is fitted to the same height that
    // heightForRowAtIndexPath reports for this row.
    cell->adjustTitle(height);
    return cell;
}

void SettingsAudioViewController::settingsTableViewCellToggle(SettingsTableViewCell& cell) {
    // The switch is matched by its title, not by the cell's tag. The new state is stored before
    // the audio helper is called, since that call is passed no value.
    if (titled(cell.labelTitle->text, "details_bluetooth")) {
        TovikConfig::get()->setBlueTooth(cell.switchEnable->isOn());
        AudioHelperEx::instance().enableBluetoothInput();
    }
    tableAudio_->reloadData();
}

// The title does double duty: it is the heading of the pushed screen and also the only thing by
// which selectionViewController later knows which setting was chosen. A new setting opened here
// needs a matching branch there.
void SettingsAudioViewController::pushOnOff(const char* informationKey, const char* titleKey, bool on) {
    auto selection = SelectionViewController::initWithInformation(SystemHelper::localize(informationKey));
    selection->title = SystemHelper::localize(titleKey);
    selection->selection = on ? 1 : 0;
    selection->arraySelections = arrayOffOn_;
    selection->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    if (auto navigation = navigationController()) navigation->pushViewController(selection, true);
}

void SettingsAudioViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    int32_t type = -1;
    {
        std::lock_guard lock(rowsMutex_);
        if (indexPath.row < 0 || indexPath.row >= int64_t(arrayAudio_.size())) return;
        // Only the type is copied out, so the lock is released before a screen is pushed or a
        // toggle reloads the table, which would lock rowsMutex_ again.
        type = arrayAudio_[size_t(indexPath.row)].rowType;
    }
    auto* config = TovikConfig::get();
    if (type == AudioRowBluetooth) {
        // A null result means that no switch was flipped, and the tap does nothing. Otherwise the
        // flipped cell takes the same path as a switch moved by hand. Taps on slider rows match no
        // branch and are ignored.
        if (auto cell = flipSwitchForScreenReader(table, indexPath)) settingsTableViewCellToggle(*cell);
    } else if (type == AudioRowSpeakerMode) {
        pushOnOff("speaker_mode_info", "audio_speaker_mode", config->speakerMode());
    } else if (type == AudioRowMixWithOthers) {
        pushOnOff("mix_other_audio_info", "mix_other_audio", config->mixWithOthers());
    }
}

void SettingsAudioViewController::selectionViewController(SelectionViewController& controller, int statusSelection) {
    // Index 1 is "on" in arrayOffOn_; any other index counts as off.
    const bool on = statusSelection == 1;
    auto* config = TovikConfig::get();
    if (titled(controller.title, "audio_speaker_mode")) {
        config->setSpeakerMode(on);
        // viewDidLoad set the button's visibility once and does not run again on the way back from
        // the choice, so it has to be updated here.
        buttonTalk_->hidden = on;
        AudioHelperEx::instance().setAudioCategoryWithRecord(!on);
        tableAudio_->reloadData();
    } else if (titled(controller.title, "mix_other_audio")) {
        config->setMixWithOthers(on);
        AudioHelperEx::instance().smartSessionChange(Tovik::smartAudioSession());
        tableAudio_->reloadData();
    }
    // Leaves the choice screen even when its title matched neither setting and nothing was stored.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SettingsAudioViewController::settingsTableViewSliderMove(SettingsTableViewCell& cell) {
    auto* config = TovikConfig::get();
    const double value = cell.sliderVolume->value();
    std::string text;
    // Slider rows are recognised by labelSlider, whereas the switch row uses labelTitle. This runs
    // while the thumb moves, so each step writes the config at once and updates the texts in the
    // cell itself, without reloading the table.
    if (titled(cell.labelSlider->text, "recording_amplifier") || titled(cell.labelSlider->text, "playback_amplifier")) {
        // Cuts toward zero: 3.7 becomes 3, -3.7 becomes -3, and everything between -1 and 1
        // becomes 0.
        const auto gain = int32_t(std::trunc(value));
        text = decibels(gain);
        if (titled(cell.labelSlider->text, "recording_amplifier")) {
            config->setRecordAmplifierGain(gain);
        } else {
            config->setPlaybackAmplifierGain(gain);
        }
    } else if (titled(cell.labelSlider->text, "microphone_gain")) {
        text = gainText(value);
        config->setMicrophoneGain(float(value));
        AudioHelperEx::instance().setMaxMicGain();
    } else {
        return;
    }
    cell.labelSliderInfo->text = text;
    cell.sliderVolume->accessibilityValue = text;
}

void SettingsAudioViewController::settingsTableViewOnSliderDoneMoving(SettingsTableViewCell&) {
    // Waits for the end of the drag, then redraws the slider from the stored gain. A thumb let go
    // at 3.7 on an amplifier row thus settles at 3, in line with the text beside it.
    tableAudio_->reloadData();
}

// Reports -100 as the level while there is no recorder, that is, before viewDidLoad has made one.
float SettingsAudioViewController::getLevel() { return playerRecorder_ ? playerRecorder_->getLevel() : -100; }

// ---- The microphone test ----------------------------------------------------------------

void SettingsAudioViewController::onButtonTalkPressed() {
    std::lock_guard lock(testMutex_);
    // Ignores a second press during a running test, and any press in speaker mode, even if the
    // button were still visible.
    if (talkButtonDown_ || TovikConfig::get()->speakerMode()) return;
    // Set before the recorder starts, because recorderStart drops a start report that finds the
    // flag cleared.
    talkButtonDown_ = true;
    playerRecorder_->startRecorder();
}

void SettingsAudioViewController::onButtonTalkReleased() {
    std::lock_guard lock(testMutex_);
    // Of several touch-end events only the first one acts, and a release whose press was refused
    // does nothing, so neither can start a playback.
    if (!talkButtonDown_) return;
    // Cleared first, so a start report that is still queued finds the test ended and does not
    // bring up the meter.
    talkButtonDown_ = false;
    playerRecorder_->stopRecorder();
    recorderStop();
    playRecording();
}

// Queues the step even if the report already arrives on the main thread. A report raised inside
// startRecorder() or stopRecorder() therefore runs after the button handler has returned and
// released testMutex_, never in the middle of it.
void SettingsAudioViewController::onMain(void (SettingsAudioViewController::*step)()) {
    const std::weak_ptr<SettingsAudioViewController> weak = self();
    kit::DispatchQueue::main()->async([weak, step] {
        if (auto screen = weak.lock()) ((*screen).*step)();
    });
}

void SettingsAudioViewController::onRecorderDidStart() { onMain(&SettingsAudioViewController::recorderStart); }
void SettingsAudioViewController::onRecorderDidStop() { onMain(&SettingsAudioViewController::recorderStop); }
// An error ends the test display the same way as a normal stop, here and for the player below; the
// user sees no message from this screen.
void SettingsAudioViewController::onRecorderHasError() { onMain(&SettingsAudioViewController::recorderStop); }
void SettingsAudioViewController::onPlayerDidStart() { onMain(&SettingsAudioViewController::playerStart); }
void SettingsAudioViewController::onPlayerDidStop() { onMain(&SettingsAudioViewController::playerStop); }
void SettingsAudioViewController::onPlayerHasError() { onMain(&SettingsAudioViewController::playerStop); }

void SettingsAudioViewController::recorderStart() {
    // A release before the recorder came up already ended the test.
    if (!talkButtonDown_) return;
    TLOG_DEBUG("[SAVC] encoderstart - showing level meter");
    levelMeter_->hidden = false;
    levelMeter_->setBandsColor(kit::Color::rgb255(205, 0, 0));
    startTimeAnimation(kit::Clock::nowSinceReferenceDate());
}

void SettingsAudioViewController::recorderStop() {
    if (playerRecorder_->isRecording()) stopTimeAnimation();
}

void SettingsAudioViewController::playerStart() {
    TLOG_DEBUG("[SAVC] playerStart - showing level meter");
    // The meter's visibility and colour are set before the timer is asked for, so it turns green
    // even when startTimeAnimation returns early because a timer is still running.
    levelMeter_->hidden = false;
    levelMeter_->setBandsColor(kit::Color::rgb255(129, 215, 63));
    startTimeAnimation(kit::Clock::nowSinceReferenceDate());
}

void SettingsAudioViewController::playerStop() { stopTimeAnimation(); }

void SettingsAudioViewController::playRecording() {
    // Nothing was captured, for instance after a very short press, so there is nothing to play and
    // the player is left alone.
    if (!playerRecorder_->hasVoiceData()) {
        TLOG_DEBUG("[SAVC] Huh?");
        return;
    }
    // Works as a toggle: if a playback is under way it is stopped and not started over; otherwise
    // the sample is played.
    if (playerRecorder_->isPlaying()) {
        playerRecorder_->stopPlayer();
    } else {
        playerRecorder_->playRecordedAudio();
    }
}

void SettingsAudioViewController::startTimeAnimation(double start) {
    // Keeps to one timer at a time. While one exists, its start time and the meter stay as they
    // are; stopTimeAnimation must have cleared the pointer before a new start takes effect.
    if (usageTimer_ != nullptr) {
        TLOG_INFO("[SAVC] Timer is still running or has been canceled");
        return;
    }
    startTime_ = start;
    levelMeter_->start();
    TLOG_INFO("[SAVC] Starting Level Meter");
    // Repeats every 0.2 seconds until stopTimeAnimation or the destructor invalidates it.
    usageTimer_ = kit::RunLoopTimer::schedule<SettingsAudioViewController>(
        kit::RunLoop::main(), kTestTickSeconds, true, self(),
        [](SettingsAudioViewController& screen) { screen.showOnlineUsage(); });
}

void SettingsAudioViewController::stopTimeAnimation() {
    // Stop and error reports may both arrive for one run; the second finds no timer and changes
    // nothing.
    if (usageTimer_ == nullptr) return;
    usageTimer_->invalidate();
    // Clearing the pointer is what lets the next startTimeAnimation through and makes
    // testTimerRunning() report false.
    usageTimer_.reset();
    levelMeter_->hidden = true;
    levelMeter_->stop();
}

void SettingsAudioViewController::showOnlineUsage() {
    // Checked once per tick, so a recording ends on the first tick at or after 30 seconds, usually
    // by 30.2, counted from when recorderStart ran and not from the press. Playback has no such
    // limit, as isRecording() is then expected to be false. The button still counts as held after
    // the cut, so the sample is played only on release.
    if (playerRecorder_->isRecording() && kit::Clock::nowSinceReferenceDate() - startTime_ >= kMaxRecordSeconds)
        playerRecorder_->stopRecorder();
}

}  // namespace tovik
