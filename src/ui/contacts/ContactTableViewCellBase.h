#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TableViewCell.h"
#include "ui/talk/LevelMeterView.h"

namespace tovik {

// The base of the list rows that show a contact, a recents entry, a channel or a
// channel user: a title, a detail line, a status icon and a small level meter. A
// busy row (a message from its contact is being heard) is highlighted, counts the
// seconds heard in its detail line once a second and runs its meter; the screens
// decide when a row is busy, the row how it looks. The rows come from interface
// files named after their classes (also the reuse identifiers).
//
// Main thread only: the screens call it from their table callbacks and event
// handlers; the counter and the meter tick on the main run loop.
class ContactTableViewCellBase : public kit::ui::TableViewCell, public AudioLevelSource {
public:
    static constexpr double kRowHeight = 53;
    static constexpr double kCounterSeconds = 1.0;
    // Of the constraints a label can end at: the one in force, the fallback, the rest.
    static constexpr float kTrailingInForce = 999;
    static constexpr float kTrailingFallback = 750;
    static constexpr float kTrailingOther = 500;

    explicit ContactTableViewCellBase(std::string reuseIdentifier);
    ~ContactTableViewCellBase() override;

    void awakeFromNib() override;
    // Back to the idle look: colours, no counter, meter stopped, the count at 0. The
    // detail text and whether the meter shows are left as they are.
    void refresh();
    virtual void setSelected(bool isSelected, bool animated);
    virtual void showLevelMeter(bool show);
    // The engine-wide voice level in decibels: the outgoing message's, else the
    // incoming one's, else -100.
    float getLevel() override { return engineLevel(); }
    static float engineLevel();
    // One tick of the counter: "mm:ss" of secondsOnline (hours dropped), then one more.
    virtual void showOnlineUsage();
    virtual void showBusy(bool busy);
    std::string titleText() const { return labelTitleText->text; }
    // The detail text that comes back when the busy state ends.
    void setDetailText(const std::string& text);
    std::string orginalDetailText() const;

    std::string contactName() const;
    void setContactName(std::string name);
    std::string author() const;
    void setAuthor(std::string author);
    int32_t secondsOnline() const { return secondsOnline_; }
    void setSecondsOnline(int32_t seconds) { secondsOnline_ = seconds; }
    bool busy() const;
    float defaultWidthLevelMeter() const { return defaultWidthLevelMeter_; }

    std::shared_ptr<LevelMeterView> levelMeter = std::make_shared<LevelMeterView>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintLevelMeterWidth;

protected:
    // The interface file's layout of the base's parts: a row as wide as the screen.
    void layOutBaseParts(double statusIconLeft);
    // Hides the part and sets its width to 0, or shows it at its width from the file.
    static void showPart(const std::vector<std::shared_ptr<kit::ui::View>>& parts,
                         const std::shared_ptr<kit::ui::LayoutConstraint>& width, float nibWidth, bool show);
    // Of the ends a label can have, in order of preference (each the neighbour it
    // ends at, nullptr for the row's edge, with its constraint): the first whose
    // neighbour shows is in force, the next shown one is the fallback.
    struct Trailing {
        std::shared_ptr<kit::ui::View> neighbour;
        std::shared_ptr<kit::ui::LayoutConstraint> constraint;
    };
    static void chooseTrailing(const std::vector<Trailing>& ends);
    // The label's end at the left edge of the neighbour (the content's right edge
    // for none), held by the content view.
    std::shared_ptr<kit::ui::LayoutConstraint> endAt(const std::shared_ptr<kit::ui::View>& label,
                                                     const std::shared_ptr<kit::ui::View>& neighbour, double gap);
    // The part's width as a constraint held by the content view.
    std::shared_ptr<kit::ui::LayoutConstraint> widthOf(const std::shared_ptr<kit::ui::View>& part);
    // The part's left edge at the right edge of the neighbour (the content's left
    // edge for none).
    void leftOf(const std::shared_ptr<kit::ui::View>& part, const std::shared_ptr<kit::ui::View>& neighbour,
                double gap);
    void stopCounter();

private:
    mutable std::mutex mutex_;  // the atomic properties below
    std::string contactName_;
    std::string author_;
    std::shared_ptr<kit::RunLoopTimer> timerUsage_;
    std::string idleLine2Text_;
    int32_t secondsOnline_ = 0;
    float defaultWidthLevelMeter_ = 0;
};

}  // namespace tovik
