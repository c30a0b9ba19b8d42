#pragma once

#include "app/AnalyticsSink.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class TrackerEvent;

// The program's one facade over the usage analytics: page views, events with a
// category, action, label and integer value, timings, custom dimensions and manual
// dispatch. Every call before start() (or after stop()) is dropped. The hub sends
// TrackerEvents over the bus instead; the shell forwards them here. Any thread.
class AnalyticsTrackerImpl {
public:
    // The custom dimensions of the hits.
    static constexpr int kAppDimension = 1;
    static constexpr int kConnectionTypeDimension = 2;
    static constexpr int kInstallDateDimension = 3;
    static constexpr int kUseTypeDimension = 5;
    static constexpr int kParticipationTypeDimension = 6;
    // Less stored talk and listen time than this (ms): both types are "Zero".
    static constexpr int kMinimumTotalMs = 60000;

    static AnalyticsTrackerImpl& get();

    // Once: takes the sink as the tracker (none: not started), sets the dimensions
    // and sends the page view "pv".
    void start(const std::string& installDate);
    void stop();
    bool isReady() const;
    bool dispatch();
    void trackPageView(const std::string& name);
    void setConnectionType(const std::string& type);
    void trackEvent(const std::string& category, const std::string& action, const std::string& label, int value);
    void trackTiming(const std::string& category, const std::string& name, const std::string& label, double time);
    // A hub event: "perf" as a timing, any other category as an event with the
    // value truncated; dispatched at once when it asks.
    void forward(const TrackerEvent& event, const std::string& connectionType);

    // "Zero", "Public", "Private" or "Mixed" from the stored listen and talk times.
    static std::string getUseType();
    // "Zero", "Talker", "Listener" or "Mixed".
    static std::string getParticipationType();

    // The sink start() takes: a recording one unless replaced; nullptr for none.
    void setSink(std::shared_ptr<AnalyticsSink> sink);
    const std::shared_ptr<AnalyticsSink>& sink() const { return sink_; }

private:
    AnalyticsTrackerImpl();
    void send(AnalyticsHit hit);

    mutable std::mutex mutex_;
    std::shared_ptr<AnalyticsSink> sink_;
    std::shared_ptr<AnalyticsSink> tracker_;  // the started sink, under mutex_
    std::map<int, std::string> dimensions_;
    std::string screenName_;
};

}  // namespace tovik
