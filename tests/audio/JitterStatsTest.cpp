/*
 * Plays made-up packet arrivals through JitterStats and checks the buffer length learnt for the
 * sender. Arrivals go in through notifyWrite, and notifyMessageFinished folds the message into a
 * histogram of lateness in the table behind getStats. A later JitterStats for the same sender name
 * starts from what that table holds. The table is shared by the whole process, so tests use sender
 * names of their own to keep their histories apart.
 */
#include "audio/JitterStats.h"

#include "kit/log/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace tovik {
namespace {

// In seconds, and the length of a sender with no history: 0.8 / 0.06 is 13.3, which rounds up to
// the 14 packets expected below.
constexpr double kDefaultLength = 0.8;
// A percentage: the learnt length has to cover this share of the packets counted.
constexpr double kThreshold = 97;
constexpr double kEpoch = 1766900000.0;  // arrival times are wall-clock seconds

struct Arrival {
    int32_t sequenceNumber;
    double latenessSeconds;  // after the steady rate from packet 0 predicts
};

// Plays one message of the sender through its statistics.
void playMessage(const std::string& sender, double packetDuration, double threshold,
                 const std::vector<Arrival>& arrivals) {
    JitterStats stats(sender, kDefaultLength, packetDuration, threshold);
    for (const Arrival& arrival : arrivals)
        stats.notifyWrite(kEpoch + arrival.sequenceNumber * packetDuration + arrival.latenessSeconds,
                          arrival.sequenceNumber, arrival.latenessSeconds > 0);
    // The table learns nothing from the arrivals until this call, so a length read before it is
    // still the old one.
    stats.notifyMessageFinished();
}

std::vector<Arrival> regular(int32_t count, double lateness = 0) {
    std::vector<Arrival> arrivals;
    // Packet 0 stays on time whatever the lateness, since the others are measured against it:
    // regular(10, 1.0) has nine late packets, not ten.
    for (int32_t i = 0; i < count; ++i) arrivals.push_back({i, i == 0 ? 0 : lateness});
    return arrivals;
}

// Packets 0..n-1 on time, then late ones at the latenesses given.
std::vector<Arrival> onTimeThenLate(int32_t onTime, const std::vector<double>& late) {
    auto arrivals = regular(onTime);
    // Sequence numbers go on from the on-time packets, so the series has no gap that would count
    // as missed.
    for (size_t i = 0; i < late.size(); ++i) arrivals.push_back({onTime + int32_t(i), late[i]});
    return arrivals;
}

int64_t senderLengthMs(const std::string& sender) {
    // Rounding to whole milliseconds lets the tests compare integers. A sender without a record
    // reads as the default, 800.
    return std::llround(JitterStats::getStats().statFor(sender, kDefaultLength)->length() * 1000);
}

TEST(JitterStats, LearnsASendersLengthFromOneMessage) {
    const struct {
        std::string name;
        double packetDuration;
        double threshold;
        std::vector<Arrival> arrivals;
        int64_t lengthMs;
        int32_t lengthInPackets;
    } rows[] = {
        {"regular arrival gives two packets", 0.06, kThreshold, regular(20), 120, 2},
        // Packet 1 is 30 ms early and becomes the reference: packet 2, 70 ms late
        // by packet 0, is 100 ms late by packet 1.
        {"an early packet resets the reference", 0.02, 100, {{0, 0}, {1, -0.03}, {2, 0.07}}, 100, 5},
        {"lateness over 5 s gives 5 s", 0.06, kThreshold, regular(10, 6.0), 5000, 84},
        // 5 on time, 4 at 200 ms, 1 at 500 ms: 50 % and 90 % differ, as do 100 % and 120 %.
        {"threshold 50 counts as 90", 0.02, 50, onTimeThenLate(5, {0.2, 0.2, 0.2, 0.2, 0.5}), 200, 10},
        {"threshold 90", 0.02, 90, onTimeThenLate(5, {0.2, 0.2, 0.2, 0.2, 0.5}), 200, 10},
        {"threshold 120 counts as 100", 0.02, 120, onTimeThenLate(5, {0.2, 0.2, 0.2, 0.2, 0.5}), 500, 25},
        {"lateness rounds to the nearest 50 ms", 0.02, 100, {{0, 0}, {1, 0.126}}, 150, 8},
        {"a learnt 0.30 s is five 60 ms packets", 0.06, kThreshold, {{0, 0}, {1, 0.3}}, 300, 5},
        {"one packet changes nothing", 0.06, kThreshold, {{0, 0}}, 800, 14},
        {"packets 12.775 s late are not counted", 0.06, kThreshold, {{0, 0}, {1, 13.0}}, 800, 14},
        {"a duration that is not positive counts as 0.1 s", 0, kThreshold, regular(5), 200, 2},
    };
    // Lengths become packets by rounding up: 5000 ms / 60 ms is 83.3, so 84, and 150 / 20 is 7.5,
    // so 8. Two packets are the least, hence 120 ms for regular 60 ms arrival. In the threshold
    // rows 90 % of ten packets is nine, reached at 200 ms, and only 100 % takes in the tenth at
    // 500 ms.
    for (const auto& row : rows) {
        // A name per row keeps one row's histogram out of the next row's result.
        const std::string sender = "sender " + row.name;
        playMessage(sender, row.packetDuration, row.threshold, row.arrivals);
        EXPECT_EQ(senderLengthMs(sender), row.lengthMs) << row.name;
        // Stands for the sender's next message: it is made after the fold, so it starts from the
        // learnt length.
        const JitterStats next(sender, kDefaultLength, row.packetDuration, kThreshold);
        EXPECT_EQ(next.lengthInPackets(), row.lengthInPackets) << row.name;
    }
}

TEST(JitterStats, AnUnknownSenderStartsFromTheDefaultLength) {
    const JitterStats stats("new sender", kDefaultLength, 0.06, kThreshold);
    EXPECT_EQ(stats.lengthInPackets(), 14);
    EXPECT_EQ(stats.getFirstPacketSequenceNumber(), -1);
    // The default passed in counts, not a fixed one. 0.3 / 0.06 is exactly five packets and must
    // not be rounded up to six.
    const JitterStats other("another sender", 0.3, 0.06, kThreshold);
    EXPECT_EQ(other.lengthInPackets(), 5);
}

TEST(JitterStats, SequenceNumbersFromBothEndsOfTheRange) {
    // Lateness measured across the whole range: far beyond the histogram, not counted.
    JitterStats stats("wrapping", kDefaultLength, 0.06, kThreshold);
    stats.notifyWrite(kEpoch, INT32_MAX, false);
    // The step from INT32_MAX to INT32_MIN is -4294967295, which int32_t cannot hold, so the
    // difference has to be taken in a wider type.
    stats.notifyWrite(kEpoch + 0.06, INT32_MIN, false);
    EXPECT_EQ(stats.getFirstPacketSequenceNumber(), INT32_MAX);
    stats.notifyMessageFinished();
    EXPECT_EQ(senderLengthMs("wrapping"), 800);
}

TEST(JitterStats, FinishingTwiceFoldsTheMessageOnce) {
    JitterStats stats("twice", kDefaultLength, 0.02, 100);
    for (const Arrival& arrival : onTimeThenLate(2, {0.2, 0.2}))
        stats.notifyWrite(kEpoch + arrival.sequenceNumber * 0.02 + arrival.latenessSeconds, arrival.sequenceNumber,
                          false);
    EXPECT_EQ(stats.getFirstPacketSequenceNumber(), 0);
    stats.notifyMessageFinished();
    // A copy taken between the two finishes. A second fold would halve the old counts or add the
    // four packets again, and either would show in the slots.
    const auto once = JitterStats::getStats().statFor("twice", kDefaultLength)->stats();
    stats.notifyMessageFinished();
    const auto after = JitterStats::getStats().statFor("twice", kDefaultLength)->stats();
    EXPECT_EQ(after.slots, once.slots);
    EXPECT_EQ(after.total(), 4);
}

TEST(JitterStats, EachMessageWeighsTwiceTheOneBefore) {
    // A: packet 0 on time, 9 packets 1 s late. B: 10 packets on time.
    playMessage("halving", 0.02, kThreshold, regular(10, 1.0));
    playMessage("halving", 0.02, kThreshold, regular(10));
    const auto histogram = JitterStats::getStats().statFor("halving", kDefaultLength)->stats();
    // Slots are 50 ms wide, so 1 s is slot 20. A leaves 1 in slot 0 and 9 in slot 20, and folding
    // B halves these to 0.5 and 4.5 before adding its 10 on-time packets to slot 0.
    EXPECT_DOUBLE_EQ(histogram.slots[20], 4.5);
    EXPECT_DOUBLE_EQ(histogram.slots[0], 10.5);
    EXPECT_DOUBLE_EQ(histogram.total(), 15);
    // 97 % of 15 packets reach past the on-time ones.
    EXPECT_EQ(senderLengthMs("halving"), 1000);
}

TEST(JitterStats, TwoSendersLearnTheirOwnLengths) {
    playMessage("steady", 0.06, kThreshold, regular(10));
    playMessage("jittery", 0.06, kThreshold, regular(10, 0.5));
    EXPECT_EQ(senderLengthMs("steady"), 120);
    EXPECT_EQ(senderLengthMs("jittery"), 500);
}

TEST(JitterStats, LogsTheNewLengthAndTheMissedPackets) {
    kit::log::Capture capture(kit::log::Info);
    // Numbers 3 and 4 never arrive, which gives the two missed packets. The length still falls to
    // 120 ms because those that came were on time.
    playMessage("gaps", 0.06, kThreshold, {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}});
    EXPECT_TRUE(capture.contains("[JIT] New jitter buffer 800 -> 120 ms, slots: 0, missed: 2"))
        << testing::PrintToString(capture.texts());
}

TEST(JitterStats, KeepsTheMostRecentlySeenSenders) {
    // "first" learns a length, then is seen again before the table fills; "second"
    // is not, so the sender after the thousandth drops it.
    playMessage("first", 0.06, kThreshold, regular(10));
    playMessage("second", 0.06, kThreshold, regular(10));
    JitterStats held("second", kDefaultLength, 0.06, kThreshold);
    // Starts at 2 because "first" and "second" already take two places, so the last filler brings
    // the table to exactly its capacity.
    for (size_t i = 2; i < JitterSenderTable::kCapacity; ++i)
        JitterStats("filler " + std::to_string(i), kDefaultLength, 0.06, kThreshold);
    // Does more than check the length: making this object marks "first" as seen again, which
    // leaves "second" as the oldest. Without it the next new sender would push out "first".
    EXPECT_EQ(JitterStats("first", kDefaultLength, 0.06, kThreshold).lengthInPackets(), 2);
    EXPECT_EQ(JitterStats::getStats().size(), JitterSenderTable::kCapacity);

    JitterStats("one more", kDefaultLength, 0.06, kThreshold);
    EXPECT_EQ(JitterStats::getStats().size(), JitterSenderTable::kCapacity);
    EXPECT_EQ(JitterStats("first", kDefaultLength, 0.06, kThreshold).lengthInPackets(), 2);
    // Dropped "second" starts again from the default; the message that held its
    // record still finishes into it.
    EXPECT_EQ(held.lengthInPackets(), 2);
    for (const Arrival& arrival : regular(10, 0.5))
        held.notifyWrite(kEpoch + arrival.sequenceNumber * 0.06 + arrival.latenessSeconds, arrival.sequenceNumber, true);
    held.notifyMessageFinished();
    // The held record had 10 on-time packets, halved to 5, and now gains one on time and nine at
    // 500 ms. 97 % of these 15 reaches the late ones, and 500 / 60 rounds up to 9.
    EXPECT_EQ(held.lengthInPackets(), 9);
    // The new object gets a fresh record, not the one that was just finished into.
    EXPECT_EQ(JitterStats("second", kDefaultLength, 0.06, kThreshold).lengthInPackets(), 14);
}

}  // namespace
}  // namespace tovik
