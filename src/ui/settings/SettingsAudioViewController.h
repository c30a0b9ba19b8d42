#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/PlayerRecorderHelperDelegate.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/SettingsEntries.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "ui/talk/LevelMeterView.h"

namespace tovik {

class PlayerRecorderHelper;

// The audio screen's row kinds.
enum AudioSettingsRowType : int32_t {
    AudioRowBluetooth = 0,
    AudioRowSpeakerMode = 1,
    AudioRowPlaybackAmplifier = 2,
    AudioRowRecordAmplifier = 3,
    AudioRowMicrophoneGain = 4,
    AudioRowMixWithOthers = 5,
};

// The audio preferences (Bluetooth audio, mixing, speaker mode, the two amplifiers
// in whole dB and the microphone gain), each written at once and applied to the
// audio session where it concerns it; nothing is saved here. Below the table the
// microphone test: held, it records a sample with the stored gains (at most 30 s),
// released it plays it back, the meter red while recording and green while
// playing; not in speaker mode. Main thread only; the recorder's reports are
// forwarded to it.
class SettingsAudioViewController : public kit::ui::ViewController,
                                    public kit::ui::TableViewDataSource,
                                    public kit::ui::TableViewDelegate,
                                    public SettingsCellDelegate,
                                    public SelectionViewDelegate,
                                    public AudioLevelSource,
                                    public PlayerRecorderHelperDelegate {
public:
    static constexpr int kVisibleScreenCode = 71;
    static constexpr int kMaxRecordSeconds = 30;
    static constexpr double kTestTickSeconds = 0.2;
    static constexpr double kSliderRowHeight = 75;
    static constexpr double kSwitchTextWidth = 249;
    static constexpr double kTextWidth = 300;
    static constexpr double kAmplifierRange = 16;

    ~SettingsAudioViewController() override;

    const std::shared_ptr<kit::ui::TableView>& tableAudio() const { return tableAudio_; }
    const std::shared_ptr<kit::ui::Button>& buttonTalk() const { return buttonTalk_; }
    const std::shared_ptr<LevelMeterView>& levelMeter() const { return levelMeter_; }
    const std::shared_ptr<PlayerRecorderHelper>& playerRecorder() const { return playerRecorder_; }
    std::vector<SettingsSectionRowEntry> rows() const;
    bool talkButtonDown() const { return talkButtonDown_; }
    bool testTimerRunning() const { return usageTimer_ != nullptr; }

    void onButtonTalkPressed();
    void onButtonTalkReleased();
    void onBackPressed();

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0.1; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 1; }
    void didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;

    void settingsTableViewCellToggle(SettingsTableViewCell& cell) override;
    void settingsTableViewSliderMove(SettingsTableViewCell& cell) override;
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    float getLevel() override;

    void onRecorderDidStart() override;
    void onRecorderDidStop() override;
    void onRecorderHasError() override;
    void onPlayerDidStart() override;
    void onPlayerDidStop() override;
    void onPlayerHasError() override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<SettingsAudioViewController> self();
    void setTableArray();
    double rowHeight(const SettingsSectionRowEntry& row) const;
    void pushOnOff(const char* informationKey, const char* titleKey, bool on);
    // Runs the step on the main thread later, for as long as the screen lives.
    void onMain(void (SettingsAudioViewController::*step)());
    void recorderStart();
    void recorderStop();
    void playerStart();
    void playerStop();
    void playRecording();
    void startTimeAnimation(double start);
    void stopTimeAnimation();
    void showOnlineUsage();

    std::shared_ptr<kit::ui::TableView> tableAudio_;
    std::shared_ptr<kit::ui::View> viewTalk_;
    std::shared_ptr<kit::ui::Button> buttonTalk_;
    std::shared_ptr<LevelMeterView> levelMeter_;
    std::shared_ptr<PlayerRecorderHelper> playerRecorder_;
    mutable std::mutex rowsMutex_;
    std::vector<SettingsSectionRowEntry> arrayAudio_;
    std::vector<std::string> arrayOffOn_;
    std::mutex testMutex_;
    bool talkButtonDown_ = false;
    double startTime_ = 0;
    std::shared_ptr<kit::RunLoopTimer> usageTimer_;
};

}  // namespace tovik
