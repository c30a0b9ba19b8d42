/*
 * Decides whether the user is asked to rate the application and records the answer. getDetails
 * copies the counters and dates of the configuration into a Details, the checks work on that copy,
 * and saveReviewValues writes it back, so a changed field counts only once it is saved.
 * showReviewPrompt either calls finished at once or shows the alert and leaves finished to
 * clickedButtonAtIndex.
 */
#include "app/AlertReview.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/MyLanguage.h"
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/ui/UrlOpener.h"
#include "transport/NetworkInfoImpl.h"

namespace tovik {

namespace {

// The application's page in the store: settings of the build.
constexpr const char* kStoreHost = "itunes.apple.com";
constexpr const char* kStoreId = "0";
constexpr double kSecondsPerDay = 86400;
constexpr double kSecondsPerHour = 3600;

// Keeps two appLaunched calls from reading the same count and losing a launch. A function-local
// static is built on first use, thread-safely.
std::mutex& classMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Times are in seconds; days and hours are whole numbers, rounded down.
struct AlertReview::Details {
    int daysInstalled = 0;
    int launchCount = 0;
    std::string versionToRate;
    std::string currentVersion;
    bool userHasRated = false;
    bool userHasDeclined = false;
    int talkTime = 0;
    int hoursSinceCrash = 0;
    int hoursSinceReport = 0;
    double foregroundTime = 0;
};

AlertReview::Details AlertReview::getDetails() {
    auto* config = TovikConfig::get();
    const double now = kit::Clock::nowSinceReferenceDate();
    if (config->getInstallDate() == 0) config->setInstallDate(now);
    Details details;
    // The cast drops the fraction: 4.9 days give 4, which is not above kMinimumDaysInstalled, so
    // five full days must pass.
    details.daysInstalled = static_cast<int>((now - config->getInstallDate()) / kSecondsPerDay);
    details.launchCount = config->getLaunchCount();
    details.currentVersion = Version::getAppVersion();
    details.versionToRate = config->getVersionToRate();
    // With no version stored yet, the current one stands in, so a first run is not taken for an
    // update. The next save records it.
    if (details.versionToRate.empty()) details.versionToRate = details.currentVersion;
    details.userHasRated = config->getUserHasRated();
    details.userHasDeclined = config->getUserHasDeclined();
    details.talkTime = config->getTalktime();
    // Rounded down as well: 24.5 hours after a crash give 24, still within kQuietHours; the quiet
    // time ends at 25.
    details.hoursSinceCrash = static_cast<int>((now - config->getLastCrashDate()) / kSecondsPerHour);
    details.hoursSinceReport = static_cast<int>((now - config->getLastReportDate()) / kSecondsPerHour);
    details.foregroundTime = now - Tovik::getForegroundTime();
    return details;
}

void AlertReview::appLaunched() {
    std::lock_guard lock(classMutex());
    auto* config = TovikConfig::get();
    config->setLaunchCount(config->getLaunchCount() + 1);
    config->saveConfig();
    TLOG_INFO("appLaunched: count: {}", config->getLaunchCount());
}

bool AlertReview::shouldStartTimer() {
    const auto d = getDetails();
    // A version change starts the timer whatever the counters say, because the reset happens in
    // showReviewPrompt.
    if (d.versionToRate != d.currentVersion) return true;
    return d.daysInstalled > kMinimumDaysInstalled && d.launchCount >= 0 && !d.userHasRated && !d.userHasDeclined &&
           d.hoursSinceCrash > kQuietHours && d.hoursSinceReport > kQuietHours;
}

void AlertReview::showReviewPrompt() {
    auto d = getDetails();
    if (d.versionToRate != d.currentVersion) {
        // A new version: its counters start again.
        auto* config = TovikConfig::get();
        d.userHasRated = d.userHasDeclined = false;
        d.launchCount = d.talkTime = 0;
        d.versionToRate = d.currentVersion;
        // saveReviewValues does not write the install date, so it is set first and stored by the
        // saveConfig in there. The days then count from 0 again for this version.
        config->setInstallDate(kit::Clock::nowSinceReferenceDate());
        saveReviewValues(d);
        return finished(false);
    }
    // The exact opposite of the last condition in shouldStartTimer; change both together.
    const bool stop = d.daysInstalled <= kMinimumDaysInstalled || d.launchCount < 0 || d.userHasRated ||
                      d.userHasDeclined || d.hoursSinceCrash <= kQuietHours || d.hoursSinceReport <= kQuietHours;
    // These can change while the application runs, so they only postpone the question.
    const bool later = d.talkTime < kMinimumTalkSeconds || d.foregroundTime < kMinimumForegroundSeconds ||
                       !Tovik::getClient()->signedIn() || Tovik::isTalkScreenVisible();
    if (stop || later) {
        saveReviewValues(d);
        // Stop wins over later: ten days installed with 300 seconds of talk asks for another look,
        // but not if the user has already rated.
        return finished(!stop);
    }
    // The handler compares the index with Button, so the labels must keep its order: Not now 0,
    // Rate now 1, No, thanks 2.
    alert_ = kit::ui::AlertView::make(MyLanguage::get("title_rate", "Rate Tovik"),
                                      MyLanguage::get("message_rate", "Would you rate the application?"),
                                      weak_from_this(), MyLanguage::get("button_notnow", "Not now"),
                                      {MyLanguage::get("button_ratenow", "Rate now"),
                                       MyLanguage::get("button_ratedecline", "No, thanks")});
    alert_->show();
}

void AlertReview::clickedButtonAtIndex(kit::ui::AlertView&, int index) {
    {
        // Held only while the answer is stored; the delegate is called later without it.
        std::lock_guard lock(mutex_);
        auto d = getDetails();
        d.userHasRated = index == RateNow;
        d.userHasDeclined = index == Decline;
        // Not now leaves both flags false, so the question can return after another 600 seconds of
        // talk.
        if (index == NotNow) {
            d.talkTime = 0;
            d.launchCount = 0;
            TovikConfig::get()->clearTotalTalkTime();
        }
        saveReviewValues(d);
    }
    if (index == RateNow)
        kit::DispatchQueue::global(kit::DispatchQueue::Priority::Background)->async([] {
            kit::ui::UrlOpener::openURL(reviewUrl());
        });
    auto& tracker = AnalyticsTrackerImpl::get();
    tracker.setConnectionType(NetworkInfoImpl::instance().connectionTypeName());
    tracker.trackEvent("usage", "rate", rateLabel(index), index);
    tracker.dispatch();
    alert_.reset();
    // Comes last, after the alert is released: the delegate may drop this instance, and no member
    // is touched afterwards.
    finished(false);
}

std::string AlertReview::rateLabel(int index) {
    switch (index) {
        case RateNow: return "yes";
        case Decline: return "no";
        default: return "later";
    }
}

std::string AlertReview::reviewUrl() {
    std::string url = std::string("itms-apps://") + kStoreHost +
                      "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" + kStoreId;
    TLOG_INFO("reviewUrl: {}", url);
    return url;
}

void AlertReview::saveReviewValues(const Details& details) {
    auto* config = TovikConfig::get();
    // Stores the running version, not versionToRate, so after any save the version change is no
    // longer seen. The reset must therefore happen before saving.
    config->setVersionToRate(details.currentVersion);
    config->setTalkTime(details.talkTime);
    config->setLaunchCount(details.launchCount);
    config->setUserHasRated(details.userHasRated);
    config->setUserHasDeclined(details.userHasDeclined);
    config->saveConfig();
}

void AlertReview::finished(bool reschedule) {
    if (const auto delegate = delegate_.lock()) delegate->alertReview(*this, reschedule);
}

}  // namespace tovik
