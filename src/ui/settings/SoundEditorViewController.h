#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/media/MediaLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Slider.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/settings/SettingsTableViewCell.h"

namespace tovik {

namespace kit {
class RunLoopTimer;
namespace audio {
class SoundPlayer;
}
}  // namespace kit

class SoundEditorViewController;

// Hears the piece chosen on the editor, once; it pops the editor.
class SoundEditorDelegate {
public:
    virtual ~SoundEditorDelegate() = default;
    // The start in whole seconds, the length in tenths of a second.
    virtual void soundEditorViewController(SoundEditorViewController& editor, int64_t position, float duration,
                                           const kit::MediaItem& mediaItem) = 0;
};

// Cuts an alert sound out of a picked song: a position slider over the song, a
// length slider in tenths of a second (up to one second for the alert and channel
// alert types, half a second for the others), play and pause, and a preview of the
// chosen piece that stops on the clock. It writes nothing: Done hands the choice to
// the delegate. Main thread only.
class SoundEditorViewController : public kit::ui::ViewController,
                                  public kit::ui::TableViewDataSource,
                                  public kit::ui::TableViewDelegate,
                                  public SettingsCellDelegate {
public:
    static constexpr int kVisibleScreenCode = 66;
    static constexpr double kSliderRowHeight = 75;
    static constexpr const char* kSliderMarker = "Slider";

    static std::shared_ptr<SoundEditorViewController> initWithMediaItem(kit::MediaItem mediaItem, int soundType);
    ~SoundEditorViewController() override;

    std::weak_ptr<SoundEditorDelegate> delegate;

    // The length slider's range and start, in tenths of a second.
    static float maximumDuration(int soundType);
    static float startDuration(int soundType);

    float currentDuration() const { return currentDuration_; }
    int64_t seekValue() const { return seekValue_; }
    bool playing() const { return playing_; }
    std::string alertLengthText() const;
    const std::shared_ptr<kit::ui::TableView>& tableDetails() const { return tableDetails_; }

    std::shared_ptr<kit::ui::Button> buttonPlay;
    std::shared_ptr<kit::ui::Button> buttonPreview;
    std::shared_ptr<kit::ui::Slider> sliderSongPosition;
    std::shared_ptr<kit::ui::Label> labelCurrent;
    std::shared_ptr<kit::ui::Label> labelTotal;
    std::shared_ptr<kit::ui::View> viewPlayer;

    void onButtonPlay();
    void onButtonPreview();
    void sliderValueChanged();
    void sliderStopped();
    void soundSelected();
    void onBackPressed();

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override { return int64_t(arrayHeaders_.size()); }
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 38; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<kit::ui::IndexPath> willSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return std::nullopt;
    }

    void settingsTableViewSliderMove(SettingsTableViewCell& cell) override;
    void settingsTableViewOnSliderDoneMoving(SettingsTableViewCell& cell) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    SoundEditorViewController(kit::MediaItem mediaItem, int soundType);
    std::shared_ptr<SoundEditorViewController> self();
    void playFromPosition(int64_t position);
    void startPlaying();
    void stopPlayer();
    void refreshCurrent();
    void positionText(int64_t seconds);
    void setPlayTitle(const std::string& key);
    double infoHeight() const;

    const kit::MediaItem mediaItem_;
    const int soundType_;
    float currentDuration_;
    int64_t seekValue_ = 0;
    bool playing_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::audio::SoundPlayer> avPlayer_;
    std::shared_ptr<kit::RunLoopTimer> currentTimer_;
    std::shared_ptr<kit::RunLoopTimer> playerTimer_;
    std::vector<std::string> arrayHeaders_;
    std::vector<std::string> arrayDetails_;
    std::shared_ptr<kit::ui::TableView> tableDetails_;
};

}  // namespace tovik
