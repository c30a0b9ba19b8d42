/*
 * Feeds KeepAliveMonitor invented times and checks what each check answers: Off, NotDue, Send or
 * Lost. The fixture first resets the intervals and then prepares the two packets; the tests play
 * the event passes by calling checkSupernode or checkRelay with a time, and report answers through
 * onSupernodeAnswer or onRelayEcho. Since the time is an argument, hours of silence take no
 * waiting. The two keep-alives end differently: the supernode is lost after four resends or at its
 * death time, the relay is resent until its silence is too long.
 */
#include "transport/KeepAliveMonitor.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Outcome = KeepAliveMonitor::Outcome;

// Seconds. A start well away from 0 keeps real times apart from the 0 that a reset leaves as the
// next send time.
constexpr double kStart = 1000;

// Wi-Fi intervals as the engine takes them: 600 s with a 630 s death time for the
// supernode, 30 s with 60 s for the relay.
class KeepAliveMonitorTest : public ::testing::Test {
protected:
    // The packets differ in length, one byte against two, so a mix-up of supernode and relay would
    // show in relayPacketLength().
    void SetUp() override {
        monitor.reset({600, 630, 30, 60});
        monitor.prepare({'S'}, {'R', 'L'}, kStart);
    }
    // Event passes every second from..to; the outcomes of the supernode check by second.
    std::vector<std::pair<double, KeepAliveMonitor::Check>> supernodePasses(double from, double to) {
        // Only passes where something happened are kept. Steps of one second set the resolution: a
        // keep-alive due at 1600.25 appears at 1601. Whole seconds are exact in a double, so tests
        // may compare them with EXPECT_EQ.
        std::vector<std::pair<double, KeepAliveMonitor::Check>> done;
        for (double t = from; t <= to; t += 1) {
            auto check = monitor.checkSupernode(t);
            if (check.outcome != Outcome::NotDue) done.emplace_back(t, check);
        }
        return done;
    }
    KeepAliveMonitor monitor;
};

TEST_F(KeepAliveMonitorTest, BothKeepAlivesAreDueAtTheFirstPass) {
    EXPECT_EQ(monitor.checkSupernode(kStart).outcome, Outcome::Send);
    auto relay = monitor.checkRelay(kStart, true, true);
    EXPECT_EQ(relay.outcome, Outcome::Send);
    EXPECT_EQ(relay.packet, (std::vector<uint8_t>{'R', 'L'}));
    EXPECT_EQ(monitor.relayPacketLength(), 2u);
}

TEST_F(KeepAliveMonitorTest, AnAnsweredSupernodeIsAskedAgainOneIntervalAfterTheAnswer) {
    ASSERT_EQ(monitor.checkSupernode(kStart).outcome, Outcome::Send);
    double next = 0;
    // The answer comes 250.5 ms after the send and is reported as whole milliseconds, 250. The
    // next send counts from the answer, not from the send before it.
    EXPECT_EQ(monitor.onSupernodeAnswer(kStart + 0.2505, &next), 250);
    EXPECT_DOUBLE_EQ(next, kStart + 0.2505 + 600);
    auto passes = supernodePasses(kStart + 1, kStart + 601);
    // Due at 1600.2505: the pass at 1600 is still too early and the one at 1601 sends, so 601
    // passes leave one entry.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].first, kStart + 601);
    EXPECT_FALSE(passes[0].second.missed);
    EXPECT_EQ(monitor.supernodeRetries(), 0);
}

TEST_F(KeepAliveMonitorTest, AnUnansweredSupernodeIsResentFourTimesThenLost) {
    auto passes = supernodePasses(kStart, kStart + 25);
    // One first send at 0 s, resends at 5, 10, 15 and 20 s, and the loss at 25 s make six entries.
    ASSERT_EQ(passes.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(passes[i].first, kStart + 5 * i);
        EXPECT_EQ(passes[i].second.outcome, Outcome::Send);
        // Unlike the relay, the supernode reports a miss with every resend, not just with the
        // first.
        EXPECT_EQ(passes[i].second.missed, i > 0) << i;
        EXPECT_EQ(passes[i].second.retries, i) << i;
    }
    EXPECT_EQ(passes[5].first, kStart + 25);
    EXPECT_EQ(passes[5].second.outcome, Outcome::Lost);
    EXPECT_FALSE(monitor.isRetryingSupernode());
    EXPECT_FALSE(monitor.isRetryingRelay());
}

TEST_F(KeepAliveMonitorTest, TheDeathTimeEndsTheSupernodeBeforeTheResendsWhenItComesFirst) {
    // Checks ten seconds apart: the keep-alive due at 600 s after the last answer is
    // resent at 610 and 620; at 640 the death time (630 s) has run out.
    ASSERT_EQ(monitor.checkSupernode(kStart).outcome, Outcome::Send);
    // The caller may pass no place for the next send time. Answering at kStart puts the death time
    // at kStart + 630.
    monitor.onSupernodeAnswer(kStart, nullptr);
    EXPECT_EQ(monitor.checkSupernode(kStart + 600).outcome, Outcome::Send);
    EXPECT_EQ(monitor.checkSupernode(kStart + 610).retries, 1);
    EXPECT_EQ(monitor.checkSupernode(kStart + 620).retries, 2);
    // 631 s of silence exceed the 630 s although only two of the four resends were used.
    EXPECT_EQ(monitor.checkSupernode(kStart + 631).outcome, Outcome::Lost);
}

TEST_F(KeepAliveMonitorTest, ABackgroundKeepAliveAfterASuspensionCountsSilenceFromNowOnlyWhenAsked) {
    ASSERT_EQ(monitor.checkSupernode(kStart).outcome, Outcome::Send);  // unanswered
    const double wake = kStart + 5000;
    for (bool restart : {true, false}) {
        KeepAliveMonitor suspended;
        suspended.reset({600, 630, 30, 60});
        suspended.prepare({'S'}, {'R', 'L'}, kStart);
        ASSERT_EQ(suspended.checkSupernode(kStart).outcome, Outcome::Send);
        // Moves the start of the silence to the wake-up. Without it the 5000 s of suspension count
        // in full against the 630 s, and the check answers Lost instead of Send.
        if (restart) suspended.restartSupernodeSilence(wake);
        // A due time before every pass, so the check cannot end early with NotDue.
        suspended.setSupernodeDue(-1);
        EXPECT_EQ(suspended.checkSupernode(wake).outcome, restart ? Outcome::Send : Outcome::Lost) << restart;
    }
}

TEST_F(KeepAliveMonitorTest, TheRelayIsLostAtTheFirstCheckMoreThanSixtySecondsAfterTheLastEcho) {
    ASSERT_EQ(monitor.checkRelay(kStart, true, true).outcome, Outcome::Send);
    double next = 0;
    EXPECT_EQ(monitor.onRelayEcho(kStart + 0.1, &next), 100);
    EXPECT_DOUBLE_EQ(next, kStart + 30.1);
    // The echo at 0.1 s puts the next send at 30.1 s, so the pass at 30 s comes just too early.
    EXPECT_EQ(monitor.checkRelay(kStart + 30, true, true).outcome, Outcome::NotDue);
    auto sent = monitor.checkRelay(kStart + 31, true, true);
    EXPECT_EQ(sent.outcome, Outcome::Send);
    EXPECT_FALSE(sent.missed);
    // Unanswered from now on: one lost round trip reported, resends every 5 s, no limit.
    auto first = monitor.checkRelay(kStart + 36, true, true);
    EXPECT_TRUE(first.missed);
    EXPECT_TRUE(first.retrying);
    // The later resends of the same silence are not counted as further misses.
    EXPECT_FALSE(monitor.checkRelay(kStart + 41, true, true).missed);
    for (double t = kStart + 46; t <= kStart + 60; t += 5) EXPECT_EQ(monitor.checkRelay(t, true, true).outcome, Outcome::Send);
    // The silence is already 60.1 s, but after the resend at 56 s the next one is due at 61 s. The
    // loss is noticed only by a check that is due, here the one at 66 s.
    EXPECT_EQ(monitor.checkRelay(kStart + 60.2, true, true).outcome, Outcome::NotDue);
    EXPECT_EQ(monitor.checkRelay(kStart + 66, true, true).outcome, Outcome::Lost);
    EXPECT_FALSE(monitor.isRetryingRelay());
}

TEST_F(KeepAliveMonitorTest, RelayChecksAreOffWithoutPermissionAndMissesAreNotReportedInTcpMode) {
    EXPECT_EQ(monitor.checkRelay(kStart, false, true).outcome, Outcome::Off);
    ASSERT_EQ(monitor.checkRelay(kStart, true, false).outcome, Outcome::Send);
    // Five seconds without an echo bring the resend as usual; in TCP mode it just carries no miss.
    auto resend = monitor.checkRelay(kStart + 5, true, false);
    EXPECT_EQ(resend.outcome, Outcome::Send);
    EXPECT_FALSE(resend.missed);
}

TEST_F(KeepAliveMonitorTest, ANewRelayAddressRestartsItsSilence) {
    ASSERT_EQ(monitor.checkRelay(kStart, true, true).outcome, Outcome::Send);
    monitor.onRelayAddressSet(kStart + 59);
    // Silence runs from the new address at 59 s: 41 s at this check and 61 s at the next, which is
    // over the limit. Counted from the first send, this check would already find the relay lost.
    EXPECT_EQ(monitor.checkRelay(kStart + 100, true, true).outcome, Outcome::Send);
    EXPECT_EQ(monitor.checkRelay(kStart + 120, true, true).outcome, Outcome::Lost);
}

TEST_F(KeepAliveMonitorTest, ResetClearsTheTimesButNotTheRetries) {
    // Run for its effect: the pass at 5 s makes the first resend, so there is a retry count to
    // keep.
    supernodePasses(kStart, kStart + 5);
    ASSERT_EQ(monitor.supernodeRetries(), 1);
    monitor.reset({290, 320, 30, 60});
    EXPECT_EQ(monitor.intervals().snKeepAlive, 290);
    EXPECT_EQ(monitor.timeNextSendSupernode(), 0);
    EXPECT_EQ(monitor.supernodeRetries(), 1);
}

}  // namespace
}  // namespace tovik
