#pragma once

#include <memory>
#include <string>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

// The base of the list rows that show a contact, a channel or a channel user: title,
// detail line, status icon and a small level meter, and the busy look while a
// message from the row's contact is heard (active colours, a counter in the detail
// line ticking each second on the main run loop, the meter shown and running).
// Stands in for the contact rows' full base: the meter is a plain view that records
// whether it runs. Main thread only.
class ContactTableViewCellBase : public kit::ui::TableViewCell {
public:
    explicit ContactTableViewCellBase(std::string reuseIdentifier);
    ~ContactTableViewCellBase() override;

    void awakeFromNib() override;
    // The idle look: colours back, counter stopped, meter stopped, secondsOnline 0.
    void refresh();
    virtual void showLevelMeter(bool show);
    // One counter tick: "%02zd:%02zd" of secondsOnline (hours dropped), then one more.
    virtual void showOnlineUsage();
    virtual void showBusy(bool busy);
    std::string titleText() const { return labelTitleText->text; }
    void setDetailText(const std::string& text);
    const std::string& orginalDetailText() const { return idleLine2Text_; }
    bool isBusy() const { return timerUsage_ != nullptr; }
    bool levelMeterRunning() const { return levelMeterRunning_; }

    std::shared_ptr<kit::ui::View> levelMeter = std::make_shared<kit::ui::View>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelDetailText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelTitleText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::LayoutConstraint> constraintLevelMeterWidth;
    std::string contactName;
    std::string author;
    int32_t secondsOnline = 0;

protected:
    // The counter text of s seconds, hours dropped.
    static std::string usageText(int32_t seconds);
    double defaultWidthLevelMeter() const { return defaultWidthLevelMeter_; }

private:
    void stopTimer();

    std::shared_ptr<kit::RunLoopTimer> timerUsage_;
    double defaultWidthLevelMeter_ = 0;
    std::string idleLine2Text_;
    bool levelMeterRunning_ = false;
};

}  // namespace tovik
