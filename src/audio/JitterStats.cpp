#include "audio/JitterStats.h"

#include "kit/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tovik {

namespace {

constexpr double kDefaultPacketDuration = 0.1;
constexpr double kBinSeconds = 0.05;
constexpr double kMaxLength = 5.0;

int64_t wholeMilliseconds(double seconds) { return std::llround(seconds * 1000); }

}  // namespace

JitterStats::JitterStats(const std::string& senderKey, double defaultLength, double packetDuration, double threshold)
    : packetDuration_(packetDuration > 0 ? packetDuration : kDefaultPacketDuration),
      threshold_(std::clamp(threshold, 90.0, 100.0)),
      totalStats_(getStats().statFor(senderKey, defaultLength)) {}

JitterSenderTable& JitterStats::getStats() {
    // Never destroyed: the engine may still take packets on another thread while the process ends.
    static auto* table = new JitterSenderTable();
    return *table;
}

void JitterStats::notifyWrite(double time, int32_t sequenceNumber, bool) {
    if (firstPacketArrivalTime_ == 0) {
        firstPacketArrivalTime_ = basePacketArrivalTime_ = time;
        firstPacketSequenceNumber_ = basePacketSequenceNumber_ = sequenceNumber;
    }
    lastPacketSequenceNumber_ = std::max(lastPacketSequenceNumber_, sequenceNumber);
    ++totalPacketsReceived_;
    // Sequence numbers come from the sender: their difference is taken in doubles,
    // which cannot overflow.
    const double lateness = time - basePacketArrivalTime_ -
                            (double(sequenceNumber) - double(basePacketSequenceNumber_)) * packetDuration_;
    int32_t bin = 0;
    if (lateness < 0) {
        basePacketArrivalTime_ = time;
        basePacketSequenceNumber_ = sequenceNumber;
    } else {
        // Beyond the histogram's last slot, so that the conversion stays defined.
        bin = static_cast<int32_t>(std::min(std::floor(lateness / kBinSeconds + 0.5), double{JitterStatsBuffer::kSlots}));
    }
    sessionStats_.addSample(bin);
}

void JitterStats::notifyMessageFinished() {
    if (sessionStats_.total() < 2) return;
    const double oldLength = totalStats_->length();
    const int32_t bin = totalStats_->addSession(sessionStats_, threshold_);
    sessionStats_.clear();
    const double length = std::min(std::max(bin * kBinSeconds, 2 * packetDuration_), kMaxLength);
    totalStats_->setLength(length);
    const int64_t expected = int64_t{lastPacketSequenceNumber_} - firstPacketSequenceNumber_ + 1;
    TLOG_INFO("[JIT] New jitter buffer {} -> {} ms, slots: {}, missed: {}", wholeMilliseconds(oldLength),
              wholeMilliseconds(length), bin, expected - totalPacketsReceived_);
}

int32_t JitterStats::lengthInPackets() const {
    // In whole milliseconds: the quotient of doubles can land just above a whole
    // number (0.30 s over 60 ms) and round up to a packet too many.
    const int64_t lengthMs = wholeMilliseconds(totalStats_->length());
    const int64_t packetMs = std::max<int64_t>(wholeMilliseconds(packetDuration_), 1);
    return static_cast<int32_t>((lengthMs + packetMs - 1) / packetMs);
}

}  // namespace tovik
