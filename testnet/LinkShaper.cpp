/*
 * Decides, from a seeded generator, the loss, delay and duplication of packets on one direction of
 * a link. Datagrams and streams share the same draws, counters and lock, and differ in how they
 * apply a draw.
 */
#include "testnet/LinkShaper.h"

#include <algorithm>

namespace tovik::testnet {

void LinkShaper::setFaults(LinkFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    // Reseeding restarts the sequence, so the same faults replay the same decisions; the counts
    // carry on.
    random_.seed(faults.seed);
}

LinkShaper::Draws LinkShaper::draw() {
    std::uniform_real_distribution<double> chance(0, 1);
    ++counts_.packets;
    // Every draw is taken for every packet, so that one switch does not shift the
    // sequence another one sees.
    Draws draws;
    draws.lost = chance(random_) < faults_.loss;
    draws.jitterMs = chance(random_) * faults_.jitterMs;
    draws.held = chance(random_) < faults_.reorder;
    draws.twice = chance(random_) < faults_.duplicate;
    return draws;
}

LinkFaults LinkShaper::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<double> LinkShaper::next() {
    std::lock_guard lock(mutex_);
    const Draws draws = draw();
    if (draws.lost) {
        ++counts_.lost;
        return {};
    }
    double addedMs = faults_.delayMs + draws.jitterMs;
    // With a delay of 50 ms, a jitter span of 10 and a draw of 4, a held packet waits 50 + 4 + 20
    // = 74 ms.
    if (draws.held) addedMs += std::max(faults_.jitterMs, kLeastHoldMs);
    counts_.addedMs.push_back(addedMs);
    std::vector<double> copies{addedMs / 1000};
    if (draws.twice) {
        ++counts_.duplicated;
        copies.push_back(addedMs / 1000);
    }
    return copies;
}

double LinkShaper::nextOnStream(double now) {
    std::lock_guard lock(mutex_);
    const Draws draws = draw();
    double ownMs = faults_.delayMs + draws.jitterMs;
    if (draws.lost) {
        ++counts_.retransmitted;
        ownMs += kRetransmitMs;
    }
    // Held up by the packet ahead, or out after its own delay.
    double added = ownMs / 1000;
    // If the packet ahead is due at 10.25 s, one sent at 10.10 s with 50 ms of its own would come
    // out at 10.15 s, so it waits 150 ms instead.
    if (now + added < streamDueAt_) {
        added = streamDueAt_ - now;
        ownMs = added * 1000;
    }
    streamDueAt_ = now + added;
    counts_.addedMs.push_back(ownMs);
    return added;
}

LinkShaper::Counts LinkShaper::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

}  // namespace tovik::testnet
