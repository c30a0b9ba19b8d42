#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace tovik::testnet {

// What happens to the packets going one way on a link: each is lost with
// probability loss, else goes out after delayMs plus 0 to jitterMs (uniform);
// with probability reorder it is held one jitter span longer (at least 20 ms), so
// that later packets overtake it; with probability duplicate a second copy
// follows. The draws come from a generator seeded with seed. On a stream (a TCP
// pipe) nothing is lost, doubled or overtaken: see LinkShaper::nextOnStream.
struct LinkFaults {
    uint32_t seed = 1;
    double loss = 0;
    double delayMs = 0;
    double jitterMs = 0;
    double reorder = 0;
    double duplicate = 0;
};

// The seeded decisions for one direction of a link, and what it decided so far.
// Any thread.
class LinkShaper {
public:
    static constexpr double kLeastHoldMs = 20;
    // What a segment lost on a stream costs: the least retransmission time-out of a
    // TCP connection.
    static constexpr double kRetransmitMs = 200;

    void setFaults(LinkFaults faults);
    LinkFaults faults() const;
    // The delays in seconds after which copies of the next packet go out, in
    // order; empty: it is lost.
    std::vector<double> next();
    // The delay in seconds after which the next packet of a stream comes out, at
    // now (seconds on any clock that only moves on). The same draws as next(): a
    // lost one is retransmitted kRetransmitMs later, and a packet never comes out
    // before the one ahead of it, so a retransmission holds up those behind it.
    double nextOnStream(double now);

    struct Counts {
        int64_t packets = 0;
        int64_t lost = 0;
        int64_t duplicated = 0;
        int64_t retransmitted = 0;
        // The delay added to each packet that went out, in ms, in order.
        std::vector<double> addedMs;
    };
    Counts counts() const;

private:
    struct Draws {
        bool lost = false;
        double jitterMs = 0;
        bool held = false;
        bool twice = false;
    };
    // The next packet's draws, counted; under mutex_.
    Draws draw();

    mutable std::mutex mutex_;
    LinkFaults faults_;
    std::mt19937 random_{1};
    Counts counts_;
    // When the last packet of the stream comes out.
    double streamDueAt_ = 0;
};

}  // namespace tovik::testnet
