#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

// One hit of the usage analytics: a page view, an event or a timing, with the
// tracker's custom dimensions at the moment it was sent.
struct AnalyticsHit {
    enum class Kind { PageView, Event, Timing };
    Kind kind = Kind::Event;
    std::string screenName;
    std::string category;
    std::string action;
    std::string label;
    double value = 0;
    std::map<int, std::string> dimensions;
};

// Where the analytics facade sends its hits: the usage-analytics client.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void send(const AnalyticsHit& hit) = 0;
    // Sends what is queued now.
    virtual void dispatch() = 0;
};

// Keeps the hits in memory (the newest kKeptHits) and counts the dispatches; the
// program's sink, since no analytics service is reached from here. Any thread.
class RecordingAnalyticsSink : public AnalyticsSink {
public:
    static constexpr std::size_t kKeptHits = 1000;

    void send(const AnalyticsHit& hit) override;
    void dispatch() override;
    std::vector<AnalyticsHit> hits() const;
    int dispatches() const;

private:
    mutable std::mutex mutex_;
    std::vector<AnalyticsHit> hits_;
    int dispatches_ = 0;
};

}  // namespace tovik
