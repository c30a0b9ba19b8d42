#pragma once

#include "transport/MedianQueue.h"
#include "transport/QosDelegate.h"
#include "transport/QosState.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tovik::kit {
class Image;
}

namespace tovik {

// Rates the connection from the mean of the last five round trips: keep-alives
// measured by the transport engine and commands to the supernode over the pipe
// measured by the request engine. The hub owns one, is its delegate and marks
// sign-in, sign-out and reconnection.
//
// Threads: measurements come from the engine thread and request threads, marks
// from the hub's command thread. State changes hold the tracker's lock; the
// delegate is told after it is released, on the caller's thread.
class QualityOfService {
public:
    static constexpr int kResponseTimes = 5;

    QualityOfService();

    void setDelegate(std::weak_ptr<QosDelegate> delegate);

    // Round trip in ms, or -1 for a missed answer (counted as 5000).
    void onSupernodeKeepAlive(int32_t ms);
    void onRelayKeepAlive(int32_t ms);
    void onClientKeepAlive(int32_t ms);
    // A command's round trip, as measured (a -1 stays -1 in lastResponseTime).
    void onCommand(int32_t ms);
    void addResponseTime(int32_t ms);

    void onSignedIn();
    void onSignedOut();
    void onReconnect();

    // -2 before a measurement since sign-in or sign-out, -1 while reconnecting,
    // else the level 0 to 5.
    int getQosState() const;
    int32_t getNetworkDelay() const;
    static std::string toString(int state);
    // "Connection is <level>; Network delay is <ms> ms", for the problem report.
    std::string logString() const;
    // The current theme's icon of the level; callers test getQosState() for -2 first.
    std::shared_ptr<const kit::Image> imageForState() const;
    static std::string imageNameForState(int state);

    int32_t supernodeKeepAlive() const { return supernodeKeepAlive_; }
    int32_t relayKeepAlive() const { return relayKeepAlive_; }
    int32_t clientKeepAlive() const { return clientKeepAlive_; }
    int32_t lastResponseTime() const { return lastResponseTime_; }
    bool isRelevant() const;
    bool isReconnecting() const;

private:
    void update();
    void notifyDelegate();

    mutable std::mutex mutex_;
    bool reconnecting_ = false;
    bool relevant_ = false;
    std::atomic<int32_t> supernodeKeepAlive_{0};
    std::atomic<int32_t> relayKeepAlive_{0};
    std::atomic<int32_t> clientKeepAlive_{0};
    std::weak_ptr<QosDelegate> delegate_;
    std::atomic<int32_t> lastResponseTime_{0};
    int state_ = QosStateExcellent;
    int32_t delay_ = 0;
    MedianQueue responseTimes_{kResponseTimes};
};

}  // namespace tovik
