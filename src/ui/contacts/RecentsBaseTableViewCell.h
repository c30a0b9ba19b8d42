#pragma once

#include <memory>
#include <string>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TableViewCell.h"
#include "ui/talk/LevelMeterView.h"

namespace tovik {

class RecentsBaseTableViewCell;

// Hears the taps on a recents row's buttons; a receiver answers only those it cares
// about. The receiver finds the row through the cell's contactName.
class RecentsBaseTableViewCellDelegate {
public:
    virtual ~RecentsBaseTableViewCellDelegate() = default;
    virtual void recentsBaseCellHistoryPressed(RecentsBaseTableViewCell&) {}
    virtual void recentsBaseCellImageMessagePressed(RecentsBaseTableViewCell&) {}
    virtual void recentsBaseCellProfilePressed(RecentsBaseTableViewCell&) {}
    virtual void recentsBaseCellCrosslinkPressed(RecentsBaseTableViewCell&) {}
    virtual void recentsBaseCellLocationPressed(RecentsBaseTableViewCell&) {}
};

// A row of the recents lists (the enterprise look): the direction of the last
// exchange, title and detail lines, a history button whose place a red badge takes
// while messages wait to be heard, the thumbnail of the last picture, a location
// button and a crosslink logo. Each label has one trailing constraint per neighbour
// it can end at; checkConstraintsPriority picks the one in force from what shows.
//
// It carries the busy look of the contact rows itself (level meter, the counter of
// the message being heard, the active colours) until the rows share one base.
// Main thread only; the counter's timer runs on the main run loop.
class RecentsBaseTableViewCell : public kit::ui::TableViewCell, public AudioLevelSource {
public:
    static constexpr const char* kIdentifier = "RecentsBaseTableViewCell";
    static constexpr double kRowHeight = 62;
    // Priorities of a label's trailing constraints: in force, fallback, unused.
    static constexpr float kPriorityInForce = 999;
    static constexpr float kPriorityFallback = 750;
    static constexpr float kPriorityUnused = 500;

    explicit RecentsBaseTableViewCell(std::string reuseIdentifier = kIdentifier);
    ~RecentsBaseTableViewCell() override;

    void awakeFromNib() override;
    void prepareForReuse() override { commonInit(); }
    // Every optional part hidden, the badge empty, the busy look ended.
    void commonInit();

    void showImageMessage(bool show);
    void showLocationMessage(bool show);
    void showImageCrosslink(bool show);
    void showButtonHistory(bool show);
    void checkConstraintsPriority();
    void setPendingCount(int64_t count);

    // The contact row's parts: the idle look, the detail text that comes back after
    // a busy period, the counter and the meter.
    void refresh();
    void setDetailText(const std::string& text);
    const std::string& orginalDetailText() const { return idleLine2Text_; }
    std::string titleText() const { return labelTitleText->text; }
    virtual void showLevelMeter(bool show);
    virtual void showOnlineUsage();
    virtual void showBusy(bool busy);
    bool isBusy() const { return timerUsage_ != nullptr; }
    // The level the meter of a busy row shows: the voice engine's, as every row's.
    float getLevel() override;

    void onButtonHistory();
    void onButtonImageMessage();
    void onButtonCrosslink();
    void onButtonLocation();

    std::string contactName;
    std::string author;
    int32_t secondsOnline = 0;
    std::weak_ptr<RecentsBaseTableViewCellDelegate> delegate;

    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<LevelMeterView> levelMeter = std::make_shared<LevelMeterView>();
    std::shared_ptr<kit::ui::Button> buttonHistory = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonImageMessage = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Button> buttonCrosslink = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageCrosslink = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageDirection = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageMessage = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Button> locationMessage = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::Label> labelCount = std::make_shared<kit::ui::Label>();

    using Constraint = std::shared_ptr<kit::ui::LayoutConstraint>;
    Constraint constraintLevelMeterWidth;
    Constraint constraintImageMessageWidth;
    Constraint constraintButtonHistoryTrailing;
    Constraint constraintLabelTitleTrailingHistoryButton;
    Constraint constraintLabelTitleTrailingLevelMeter;
    Constraint constraintLabelTitleTrailingImageMessage;
    Constraint constraintLabelTitleTrailingCrosslinkButton;
    Constraint constraintLabelDetailTrailingImageMessage;
    Constraint constraintLabelDetailTrailingHistoryButton;
    Constraint constraintLabelDetailTrailingCrosslinkButton;
    Constraint constraintLabelDetailTrailingLocationMessage;
    Constraint constraintLabelTitleTrailingLocationMessage;

protected:
    // Moves the status and direction icons and the labels to start at x (the
    // consumer row puts its picture before them).
    void moveTextLeft(double x);

private:
    void build();
    void showActiveColours(bool active);

    double defaultWidthLevelMeter_ = 0;
    double defaultWidthImageMessage_ = 0;
    double defaultTrailingButtonHistory_ = 0;
    float defaultTrailingPriorityLabelTextHistoryButton_ = 0;
    float defaultTrailingPriorityLableTextImageMessage_ = 0;
    float defaultTrailingPriorityLableTextLocationMessage_ = 0;
    float defaultTrailingPriorityLabelTitleLevelMeter_ = 0;
    std::string idleLine2Text_;
    std::shared_ptr<kit::RunLoopTimer> timerUsage_;
    Constraint constraintTitleLeft_;
    Constraint constraintDetailLeft_;
};

}  // namespace tovik
