#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace tovik {

// The schedule of the supernode and relay keep-alives: when each is due, how often
// an unanswered one is sent again, when its server counts as lost, and the round
// trip of each answer. It decides; the transport engine sends and tells the hub.
//
// All times are seconds since the reference date. Every field is under the
// monitor's one lock, so the engine thread and the UDP and pipe queues that bring
// the answers never see it torn.
class KeepAliveMonitor {
public:
    static constexpr double kRetryInterval = 5;
    static constexpr int64_t kMaxSupernodeRetries = 3;  // lost at the check after the fourth resend

    struct Intervals {
        double snKeepAlive = 0;
        double snDeath = 0;
        double rlKeepAlive = 0;
        double rlDeath = 0;
    };

    enum class Outcome {
        NotDue,  // nothing to do at this check
        Send,    // send the packet (a supernode keep-alive without a pipe only counts)
        Lost,    // the server is lost: both retrying flags are cleared
        Off,     // relay keep-alives are off
    };
    struct Check {
        Outcome outcome = Outcome::NotDue;
        // The previous keep-alive went unanswered: report a lost round trip.
        bool missed = false;
        // The keep-alive sent now is a resend.
        bool retrying = false;
        int64_t retries = 0;
        std::vector<uint8_t> packet;
        double nextSend = 0;
    };

    // New intervals; the six keep-alive times go to 0, retries stay.
    void reset(const Intervals& intervals);
    Intervals intervals() const;
    // At start: the packets, no retries, last sent and received now; both due at once.
    void prepare(std::vector<uint8_t> supernodePacket, std::vector<uint8_t> relayPacket, double now);

    Check checkSupernode(double epTime);
    // reportMissed: whether a run of lost relay answers may be reported (not in TCP mode).
    Check checkRelay(double epTime, bool sendRlka, bool reportMissed);

    // An answer: its round trip in whole milliseconds; the next keep-alive one
    // interval later (written to nextSend).
    int32_t onSupernodeAnswer(double now, double* nextSend);
    int32_t onRelayEcho(double now, double* nextSend);

    // The next supernode check sends at once (a reverse keep-alive, a background one).
    void setSupernodeDue(double time);
    // The supernode's silence counts from now.
    void restartSupernodeSilence(double now);
    // A new relay address: its silence counts from now, nothing sent yet.
    void onRelayAddressSet(double now);
    size_t relayPacketLength() const;

    bool isRetryingSupernode() const;
    bool isRetryingRelay() const;
    int64_t supernodeRetries() const;
    int64_t relayRetries() const;
    double timeNextSendSupernode() const;
    double timeNextSendRelay() const;

private:
    void clearRetrying(double epTime);

    mutable std::mutex mutex_;
    Intervals intervals_;
    double timeLastSendSn_ = 0;
    double timeLastRecvSn_ = 0;
    double timeNextSendSn_ = 0;
    double timeLastSendRl_ = 0;
    double timeLastRecvRl_ = 0;
    double timeNextSendRl_ = 0;
    bool retryingSn_ = false;
    bool retryingRl_ = false;
    int64_t retriesSn_ = 0;
    int64_t retriesRl_ = 0;
    std::vector<uint8_t> snka_;
    std::vector<uint8_t> rlka_;
};

}  // namespace tovik
