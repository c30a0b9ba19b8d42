#pragma once

#include <memory>
#include <string>

#include "hub/events/Event.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class ReportViewController;

// Told once, when the report was sent; it takes the report screen away.
class ReportViewDelegate {
public:
    virtual ~ReportViewDelegate() = default;
    virtual void reportViewController(ReportViewController& screen) = 0;
};

// The problem report form: the user's description, sent by the hub with the device
// report, the configuration without secrets and the in-memory log. Sending stamps
// the report time, flushes the log, waits 1.0 s and a further 0.5 s on the clock,
// flushes again and submits; success goes to the delegate once, a failure keeps the
// text for another try. Main thread only.
class ReportViewController : public kit::ui::ViewController, public EventListener {
public:
    static constexpr int kVisibleScreenCode = 30;
    static constexpr double kFirstWaitSeconds = 1.0;
    static constexpr double kSecondWaitSeconds = 0.5;
    static constexpr double kSentMessageSeconds = 5;
    static constexpr double kCaptionGap = 10;
    static constexpr double kButtonGap = 15;

    ReportViewController() { hidesBottomBarWhenPushed = true; }
    static std::shared_ptr<ReportViewController> initWithText(std::string text);
    ~ReportViewController() override;

    std::weak_ptr<ReportViewDelegate> delegate;
    std::string reportText;

    const std::shared_ptr<kit::ui::Label>& labelInformation() const { return labelInformation_; }
    const std::shared_ptr<kit::ui::TextView>& textReport() const { return textReport_; }
    bool busy() const { return busy_; }

    void sendProblemReport();
    void supportWebsiteButtonPressed();
    void onBackPressed();
    void onEvent(const std::shared_ptr<const Event>& event) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ReportViewController> self();
    void submitFinal();
    void setWorking();
    void setIdle();
    // The caption takes the lines its text needs; the description and the support
    // button move down below it.
    void placeBelowTheCaption();
    static void alertMessage(const std::string& message);

    std::shared_ptr<kit::ui::Label> labelInformation_;
    std::shared_ptr<kit::ui::TextView> textReport_;
    std::shared_ptr<kit::ui::Button> buttonSupport_;
    bool busy_ = false;
    bool returningToDelegate_ = false;
};

}  // namespace tovik
