#pragma once

#include "audio/JitterStatsBuffer.h"

#include <atomic>
#include <mutex>

namespace tovik {

// One sender's long-term record: the decayed lateness histogram of its messages
// and the jitter buffer length its next message gets. Shared by the sender table
// and the messages of that sender; any thread.
class JBStat {
public:
    explicit JBStat(double length) : length_(length) {}

    // A copy of the histogram.
    JitterStatsBuffer stats() const;
    // Seconds.
    double length() const { return length_.load(); }
    void setLength(double length) { length_.store(length); }

    // Halves the histogram, so that each message weighs twice the one before, adds
    // a message's histogram and returns the bin that thresholdPercent of all packets
    // did not exceed.
    int32_t addSession(const JitterStatsBuffer& session, double thresholdPercent);

private:
    mutable std::mutex mutex_;  // messages of one sender may finish on different threads
    JitterStatsBuffer m_stats;
    std::atomic<double> length_;
};

}  // namespace tovik
