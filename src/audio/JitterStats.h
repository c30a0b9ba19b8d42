#pragma once

#include "audio/JBStat.h"
#include "audio/JitterSenderTable.h"
#include "audio/JitterStatsBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tovik {

// One incoming message's packet lateness, measured against its most punctual packet
// so far; when the message is complete it is folded into the sender's record, which
// sets how long the sender's next message is buffered. Used by one message context,
// which serialises the calls.
class JitterStats {
public:
    // defaultLength and packetDuration in seconds (a packet duration that is not
    // positive counts as 0.1 s); threshold in percent, kept within 90..100.
    JitterStats(const std::string& senderKey, double defaultLength, double packetDuration, double threshold);

    // Counts one packet that arrived at time (seconds; 0 is taken for "no packet yet").
    // The late flag does not change the statistics.
    void notifyWrite(double time, int32_t sequenceNumber, bool late);
    // Folds this message into the sender's record and sets the sender's new length;
    // a message of fewer than two counted packets changes nothing.
    void notifyMessageFinished();
    // The sender's length over the packet duration, rounded up.
    int32_t lengthInPackets() const;
    // -1 before any packet.
    int32_t getFirstPacketSequenceNumber() const { return firstPacketSequenceNumber_; }

    // The process's sender records.
    static JitterSenderTable& getStats();

private:
    double packetDuration_;
    double threshold_;
    int32_t firstPacketSequenceNumber_ = -1;
    int32_t lastPacketSequenceNumber_ = -1;
    double firstPacketArrivalTime_ = 0;
    int32_t basePacketSequenceNumber_ = -1;
    double basePacketArrivalTime_ = -1.0;
    int32_t totalPacketsReceived_ = 0;
    JitterStatsBuffer sessionStats_;
    std::shared_ptr<JBStat> totalStats_;
};

}  // namespace tovik
