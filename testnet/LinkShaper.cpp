#include "testnet/LinkShaper.h"

#include <algorithm>

namespace tovik::testnet {

void LinkShaper::setFaults(LinkFaults faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    random_.seed(faults.seed);
}

LinkFaults LinkShaper::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

std::vector<double> LinkShaper::next() {
    std::lock_guard lock(mutex_);
    std::uniform_real_distribution<double> chance(0, 1);
    ++counts_.packets;
    // Every draw is taken for every packet, so that one switch does not shift the
    // sequence another one sees.
    const bool lost = chance(random_) < faults_.loss;
    const double jitter = chance(random_) * faults_.jitterMs;
    const bool held = chance(random_) < faults_.reorder;
    const bool twice = chance(random_) < faults_.duplicate;
    if (lost) {
        ++counts_.lost;
        return {};
    }
    double addedMs = faults_.delayMs + jitter;
    if (held) addedMs += std::max(faults_.jitterMs, kLeastHoldMs);
    counts_.addedMs.push_back(addedMs);
    std::vector<double> copies{addedMs / 1000};
    if (twice) {
        ++counts_.duplicated;
        copies.push_back(addedMs / 1000);
    }
    return copies;
}

LinkShaper::Counts LinkShaper::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

}  // namespace tovik::testnet
