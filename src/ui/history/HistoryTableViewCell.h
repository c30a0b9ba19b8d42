#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/TableViewCell.h"
#include "ui/common/UILabelCopy.h"

namespace tovik {

class HistoryTableViewCell;

// What a history row's buttons report.
enum class HistoryCellAction { Profile = 1, ImageMessage = 2, Selection = 3, Url = 4 };

// Hears a history row's taps; the receiver finds the row from the cell's tag.
class HistoryCellDelegate {
public:
    virtual ~HistoryCellDelegate() = default;
    virtual void historyTableViewCell(HistoryTableViewCell& cell, HistoryCellAction action,
                                      const std::shared_ptr<void>& object) = 0;
};

// One row of the message history, for every kind of entry: title, time, the
// duration or time left of a voice message with its progress, an alert or event
// text, votes, a picture thumbnail, a map icon, the sender's picture and, in edit
// mode, a selection box with the content 32 points further right. The cell shows
// what its screen gives it and reads no model; it keeps the geometry its parts had
// at load and puts it back on every reuse. Main thread only.
class HistoryTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "HistoryTableViewCell";
    static constexpr double kRowHeight = 54;
    static constexpr double kEditShift = 32;
    static constexpr double kShiftSeconds = 0.2;
    static constexpr int kActivityFontSize = 13;

    HistoryTableViewCell();
    // Makes the interface file "HistoryTableViewCell" loadable.
    static void registerNib();

    void awakeFromNib() override;
    void prepareForReuse() override { commonInit(); }
    void layoutSubviews() override;
    void commonInit();

    // Edit mode: at once while a row is filled, or animated.
    void startWithEditMode(bool edit);
    void checkEditMode(bool edit);
    void editing(bool edit);
    void shiftRight();
    void shiftLeft();
    void shift(double points);
    void shiftControl(double points, kit::ui::View& control);

    void setImageOverride() { overrideImage_ = true; }
    void showImageMessage();
    void showLocationMessage();
    void setActivityText(const std::string& text);
    void setAlertMessage(double y);
    void setVoteCount(int64_t likes, int64_t unlikes);
    void showProgressBar(bool show);
    void setProgressBarPostion(double positionMs);

    bool active() const { return active_; }
    void setActive(bool active);
    bool editMode() const { return editMode_; }
    bool incoming() const { return incoming_; }
    void setIncoming(bool incoming) { incoming_ = incoming; }
    bool unread() const { return unread_; }
    void setUnread(bool unread) { unread_ = unread; }
    bool overrideImage() const { return overrideImage_; }
    int64_t duration() const { return duration_; }
    void setDuration(int64_t durationMs) { duration_ = durationMs; }
    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
    std::shared_ptr<HistoryCellDelegate> delegateOrg() const { return delegateOrg_.lock(); }
    void setDelegateOrg(const std::weak_ptr<HistoryCellDelegate>& delegate) { delegateOrg_ = delegate; }

    void refresh();

    void onButtonProfile() { send(HistoryCellAction::Profile); }
    void onButtonImageMessage() { send(HistoryCellAction::ImageMessage); }
    void onButtonSelection() { send(HistoryCellAction::Selection); }
    void onButtonUrl() { send(HistoryCellAction::Url); }

    std::shared_ptr<kit::ui::Label> labelTitle = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTimestamp = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelActivityTime = std::make_shared<kit::ui::Label>();
    std::shared_ptr<UILabelCopy> labelAlertMessage = std::make_shared<UILabelCopy>();
    std::shared_ptr<kit::ui::Label> labelVoteCount = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTransparent = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::ImageView> imageActiveLeft = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageActiveRight = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageNeedsReview = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageMessage = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonImageMessage = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> locationMessage = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageLikeUnlike = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageSelection = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> buttonSelection = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonUrl = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ProgressView> progressBar = std::make_shared<kit::ui::ProgressView>();

private:
    // The frames of the parts as the cell was loaded, put back on every reuse.
    struct Geometry {
        kit::Rect title, alertMessage, timestamp, activeLeft, profile, needsReview, imageMessage, location,
            selection, voteCount, likeUnlike, progressBar;
    };

    void send(HistoryCellAction action);
    void captureGeometry();
    void setMesh();
    void adjustLikeUnlike();
    void showSelection(bool show);
    double screenWidth() const;

    Geometry geometry_;
    bool active_ = false;
    bool editMode_ = false;
    bool incoming_ = false;
    bool unread_ = false;
    bool overrideImage_ = false;
    int64_t duration_ = 0;
    std::optional<std::string> url_;
    std::weak_ptr<HistoryCellDelegate> delegateOrg_;
};

}  // namespace tovik
