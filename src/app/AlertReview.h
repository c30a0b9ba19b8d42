#pragma once

#include "kit/ui/AlertView.h"

#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class AlertReview;

class AlertReviewDelegate {
public:
    virtual ~AlertReviewDelegate() = default;
    // The prompt is done; `reschedule` asks for another look later.
    virtual void alertReview(AlertReview& review, bool reschedule) = 0;
};

// Asks once per application version to be rated, after enough days, launches and
// talk time, not soon after a crash or a problem report, and only while the user is
// signed in, in the foreground for a while and not on the talk screen. The counters
// live in the configuration; a new version starts them again. One instance lives
// while a prompt is evaluated or shown. Main thread, except the class operations.
class AlertReview : public kit::ui::AlertViewDelegate, public std::enable_shared_from_this<AlertReview> {
public:
    static constexpr int kMinimumDaysInstalled = 4;
    static constexpr int kMinimumTalkSeconds = 600;
    static constexpr double kMinimumForegroundSeconds = 180;
    static constexpr int kQuietHours = 24;
    enum Button { NotNow = 0, RateNow = 1, Decline = 2 };

    // A launch into the foreground counts.
    static void appLaunched();
    // Whether the review timer is worth starting.
    static bool shouldStartTimer();

    explicit AlertReview(std::weak_ptr<AlertReviewDelegate> delegate) : delegate_(std::move(delegate)) {}

    // Evaluates the moment: shows the question, or finishes with or without
    // asking to be rescheduled.
    void showReviewPrompt();
    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    // The question, while shown.
    const std::shared_ptr<kit::ui::AlertView>& alert() const { return alert_; }
    // "later", "yes" or "no" for the button.
    static std::string rateLabel(int index);
    // The store's review page, from the build's settings.
    static std::string reviewUrl();

private:
    struct Details;
    static Details getDetails();
    static void saveReviewValues(const Details& details);
    void finished(bool reschedule);

    std::weak_ptr<AlertReviewDelegate> delegate_;
    std::shared_ptr<kit::ui::AlertView> alert_;
    std::mutex mutex_;
};

}  // namespace tovik
