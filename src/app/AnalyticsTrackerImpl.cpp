/*
 * Turns calls from the program and events from the hub into hits, stamps them with the current
 * screen name and dimensions, and passes them to a sink. The sink in `sink_` becomes the live
 * `tracker_` in start() and is let go in stop(); a null `tracker_` is what makes the calls in
 * between drop out. The screen name, dimensions and tracker are shared under `mutex_`. Two of the
 * dimensions come from the talk and listen times in the configuration, read once at each start.
 */
#include "app/AnalyticsTrackerImpl.h"

#include "config/Customization.h"
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

constexpr double kMostlyShare = 0.7;
constexpr double kRarelyShare = 0.3;

// "Zero" below a minute of stored time; else by the share of `part`.
std::string typeOf(double part, double total, const char* mostly, const char* rarely) {
    // This also keeps a total of 0 out of the division below. With 100000 ms in total, a part of
    // 80000 gives 0.8 and `mostly`, 20000 gives 0.2 and `rarely`, and 50000 gives "Mixed", as do
    // shares of exactly 0.7 or 0.3.
    if (total < AnalyticsTrackerImpl::kMinimumTotalMs) return "Zero";
    const double share = part / total;
    if (share > kMostlyShare) return mostly;
    if (share < kRarelyShare) return rarely;
    return "Mixed";
}

struct Times {
    double privateTalk, publicTalk, groupTalk, privateListen, publicListen, groupListen;
    double total() const { return privateTalk + publicTalk + groupTalk + privateListen + publicListen + groupListen; }
};

Times storedTimes() {
    const auto* config = TovikConfig::get();
    // The values fill Times by position, so their order must follow its declaration; swapped lines
    // would still compile. The casts make the later sums and shares floating point.
    return {static_cast<double>(config->getPrivateTalkTime()),    static_cast<double>(config->getPublicTalkTime()),
            static_cast<double>(config->getPrivateGroupTalkTime()), static_cast<double>(config->getPrivateListenTime()),
            static_cast<double>(config->getPublicListenTime()),   static_cast<double>(config->getPrivateGroupListenTime())};
}

}  // namespace

AnalyticsTrackerImpl& AnalyticsTrackerImpl::get() {
    static AnalyticsTrackerImpl* shared = new AnalyticsTrackerImpl();  // lives until the process ends
    return *shared;
}

AnalyticsTrackerImpl::AnalyticsTrackerImpl() : sink_(std::make_shared<RecordingAnalyticsSink>()) {}

// Takes effect at the next start(): a tracker already running keeps the sink it was started with.
void AnalyticsTrackerImpl::setSink(std::shared_ptr<AnalyticsSink> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void AnalyticsTrackerImpl::start(const std::string& installDate) {
    {
        std::lock_guard lock(mutex_);
        if (tracker_) return;
        if (!sink_) {
            TLOG_ERROR("[AT] No tracker was created");
            return;
        }
        // Set together with the dimensions under one lock, so no other thread can send a hit
        // before they are filled in.
        tracker_ = sink_;
        const auto customization = TovikClient::getCustomization();
        dimensions_[kAppDimension] =
            (customization ? customization->appName() : std::string()) + " - " + Version::getAppVersion();
        dimensions_[kInstallDateDimension] = installDate;
        dimensions_[kUseTypeDimension] = getUseType();
        dimensions_[kParticipationTypeDimension] = getParticipationType();
    }
    // Outside the block because trackPageView() takes `mutex_` itself, and a std::mutex must not
    // be locked twice by one thread.
    trackPageView("pv");
}

void AnalyticsTrackerImpl::stop() {
    std::lock_guard lock(mutex_);
    if (!tracker_) return;
    // Runs with `mutex_` held, so a sink's dispatch() must not call back into this class.
    tracker_->dispatch();
    tracker_.reset();
}

bool AnalyticsTrackerImpl::isReady() const {
    std::lock_guard lock(mutex_);
    return tracker_ != nullptr;
}

bool AnalyticsTrackerImpl::dispatch() {
    std::lock_guard lock(mutex_);
    if (!tracker_) return false;
    tracker_->dispatch();
    return true;
}

void AnalyticsTrackerImpl::trackPageView(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (!tracker_) return;
        // Stored before the hit is sent, since send() reads it from here; later events and timings
        // carry the same name until the next page view.
        screenName_ = name;
    }
    AnalyticsHit hit;
    hit.kind = AnalyticsHit::Kind::PageView;
    send(std::move(hit));
    TLOG_INFO("[AT] TrackPageView: {}", name);
}

void AnalyticsTrackerImpl::setConnectionType(const std::string& type) {
    std::lock_guard lock(mutex_);
    if (tracker_) dimensions_[kConnectionTypeDimension] = type;
}

void AnalyticsTrackerImpl::trackEvent(const std::string& category, const std::string& action, const std::string& label,
                                      int value) {
    send({AnalyticsHit::Kind::Event, {}, category, action, label, static_cast<double>(value), {}});
}

void AnalyticsTrackerImpl::trackTiming(const std::string& category, const std::string& name, const std::string& label,
                                       double time) {
    send({AnalyticsHit::Kind::Timing, {}, category, name, label, time, {}});
}

void AnalyticsTrackerImpl::forward(const TrackerEvent& event, const std::string& connectionType) {
    // The order matters: the connection type comes first so that this hit already carries it, and
    // the dispatch comes last so that it covers this hit.
    setConnectionType(connectionType);
    if (event.category() == "perf") {
        trackTiming(event.category(), event.action(), event.label(), event.value());
    } else {
        trackEvent(event.category(), event.action(), event.label(), static_cast<int>(event.value()));
    }
    if (event.dispatch()) dispatch();
}

// The common way out for all three kinds of hit; it fills in the screen name and dimensions that
// the callers leave empty.
void AnalyticsTrackerImpl::send(AnalyticsHit hit) {
    std::shared_ptr<AnalyticsSink> tracker;
    {
        std::lock_guard lock(mutex_);
        if (!tracker_) return;
        // The copied pointer keeps the sink alive if stop() runs meanwhile, and lets the sink be
        // called without holding `mutex_`.
        tracker = tracker_;
        hit.screenName = screenName_;
        hit.dimensions = dimensions_;
    }
    tracker->send(hit);
}

std::string AnalyticsTrackerImpl::getUseType() {
    const auto t = storedTimes();
    return typeOf(t.publicTalk + t.publicListen, t.total(), "Public", "Private");
}

std::string AnalyticsTrackerImpl::getParticipationType() {
    const auto t = storedTimes();
    return typeOf(t.privateTalk + t.publicTalk + t.groupTalk, t.total(), "Talker", "Listener");
}

}  // namespace tovik
