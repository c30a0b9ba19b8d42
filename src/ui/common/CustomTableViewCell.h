#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

class CustomTableViewCell;

enum CustomCellAction {
    CustomCellActionButton = 1,
    CustomCellActionPlay = 3,
    CustomCellActionRecord = 5,
    CustomCellActionDelete = 6,
};

// Hears the presses of a profile row's buttons; the object is always nothing.
class CustomCellDelegate {
public:
    virtual ~CustomCellDelegate() = default;
    virtual void customTableViewCell(CustomTableViewCell& cell, int cellAction, const std::shared_ptr<void>& object) = 0;
};

// The general row of the profile screens: a title with an optional icon, a value at
// the right that may be a web link, an optional detail line, a badge, a loading
// indicator, and a voice strip that plays or records a greeting. The cell only
// shows states and reports presses; the screens own the player and the recorder
// and drive the strip through the operations below, whose guards keep a playing
// strip from showing the recorder and the other way round. Geometry follows the
// screen's width at each call. Main thread only.
class CustomTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CustomTableViewCell";

    explicit CustomTableViewCell(kit::ui::TableViewCellStyle style = kit::ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = kIdentifier);
    ~CustomTableViewCell() override;

    // Back to the resting state; the four strip flags stay.
    void commonInit();
    void initFrameSizes();
    void awakeFromNib() override { commonInit(); }
    void prepareForReuse() override { commonInit(); }
    // The platform's layout; then the title reaches up to the value's text.
    void layoutSubviews() override;

    // Layout.
    void setAccessoryType(kit::ui::TableViewCellAccessoryType type);
    void hideImage();
    void showDetail();
    void showLoading(const std::string& text);
    void hideLoading();
    // A greeting being fetched: "Loading" and a spinner in place of the player.
    void showGreetingDownload();
    // The greeting's player: idle, with its play button; or, given the seconds left,
    // playing, with the button that stops it and those seconds beside it, so that a
    // greeting shorter than the first second's count still shows that it plays.
    void showGreetingPlayer(std::optional<float> secondsLeft = std::nullopt);

    // The value as a link.
    static bool isWebLink(const std::string& text);
    void showButtonUrl();
    void hideButtonUrl();
    void onButtonUrl();

    // The voice strip.
    void showPlayer();
    void hidePlayer() { playerView->hidden = true; }
    void showRecorder();
    void showPlayButton();
    void showPauseButton();
    void showRecordOffButton();
    void showRecordOnButton();
    void setPlaying(bool playing);
    void setRecording(bool recording);
    void showDeleteButton();
    void hideDeleteButton();
    void updateProgress(float seconds);
    void buttonPlayHide(bool hide);
    void hidePlayButton() { buttonPlayHide(true); }

    // Presses; play, record and delete only while the hub is signed in.
    void onButtonAction();
    void onButtonPlay();
    void onButtonRecord();
    void onButtonDelete();

    std::shared_ptr<kit::ui::ImageView> imageLeft = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelLeft = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelRight = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelLoading = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTime = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelPlayTime = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetail = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelBadge = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ActivityIndicatorView> activitySpinner = std::make_shared<kit::ui::ActivityIndicatorView>();
    std::shared_ptr<kit::ui::Button> buttonAction = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonUrl = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::View> playerView = std::make_shared<kit::ui::View>();
    std::shared_ptr<kit::ui::Button> buttonPlay = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonDelete = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonRecord = std::make_shared<kit::ui::Button>();
    std::weak_ptr<CustomCellDelegate> delegate;

    bool isPlayer = false;
    bool isRecorder = false;
    bool isRecording = false;
    bool isPlaying = false;
    bool deleteHiddenState = true;
    kit::Rect fmLabelLeft;
    kit::Rect fmLabelDetail;
    kit::Rect fmImageLeft;

    // The interface file "CustomTableViewCell": every view but the value label.
    static void registerNib();

private:
    // A value that no size fits beside the title laid out in two lines; whether it was.
    bool wrapValueBesideTitle();
    void report(int action, bool onlySignedIn);
    // The strip's shown buttons side by side from its right end, and the time up to
    // the first of them: a lone record or stop button leaves the time the room of
    // the hidden ones.
    void arrangeStrip();
    void hideValueAndButtons();
};

}  // namespace tovik
