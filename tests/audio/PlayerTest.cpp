// The player over the virtual loudspeaker, on the manual clock.
#include "audio/Player.h"

#include "audio/AudioTestSupport.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "support/PacedPlayback.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace tovik {
namespace {

using kit::audio::AudioDevice;
using kit::audio::AudioFault;
using Events = std::vector<std::string>;

// 8 kHz with 100 ms packets: 800-sample packets and 50 ms (400-sample) queue buffers.
constexpr std::int32_t kRate = 8000;
constexpr std::int32_t kPacketMs = 100;
constexpr std::size_t kPacketSamples = 800;
constexpr double kQueueBufferSeconds = 0.05;

// Copies the samples into a byte packet in memory order, two bytes a sample, which is the form the
// delegate hands to the player; samples() and played() read it back the same way.
PcmData pcm(const std::vector<int16_t>& samples) {
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(samples.size() * 2);
    std::memcpy(bytes->data(), samples.data(), bytes->size());
    return bytes;
}
// Samples first, first + 1, ...
PcmData ramp(int first, std::size_t count = kPacketSamples) {
    // Each value is its own position in the sound, so a test that finds out[i] == i has shown that
    // nothing was lost, repeated or swapped. ramp(800) carries on where ramp(0) ends, at 799.
    std::vector<int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(first + static_cast<int>(i));
    return pcm(samples);
}
PcmData constant(int16_t value, std::size_t count = kPacketSamples) { return pcm(std::vector<int16_t>(count, value)); }

// Answers pulls from a script; once it runs out, with `afterwards`.
class ScriptedSource : public PlayerDelegate {
public:
    // May be called again while the player is pulling: it replaces what is left of the old script
    // under the lock. The counters run on, so pulls() counts over all scripts of a source.
    void script(std::vector<PcmData> data, PcmData then = nullptr) {
        std::lock_guard lock(mutex_);
        data_.assign(data.begin(), data.end());
        afterwards_ = std::move(then);
    }
    void scriptConcealment(std::vector<PcmData> data) {
        std::lock_guard lock(mutex_);
        concealment_.assign(data.begin(), data.end());
    }
    PcmData onGetData() override {
        std::lock_guard lock(mutex_);
        ++pulls_;
        // A null packet inside the script is an answer like the others and uses up one pull;
        // afterwards_ comes in when the script is empty and is then given out without end.
        if (data_.empty()) return afterwards_;
        PcmData next = data_.front();
        data_.pop_front();
        return next;
    }
    PcmData onGetPLCData() override {
        std::lock_guard lock(mutex_);
        // Counted before the look at the script, so a request that gets nothing counts as well.
        ++concealments_;
        if (concealment_.empty()) return nullptr;
        PcmData next = concealment_.front();
        concealment_.pop_front();
        return next;
    }
    void onPlaybackReady() override { add("ready"); }
    void onPlaybackStart() override { add("start"); }
    void onPlaybackEnd() override { add("end"); }
    void onPlaybackError() override { add("error"); }
    void onPlayerPlaybackError() override { add("player error"); }

    // The player pulls on a thread other than the test's, so the plain counters are read under the
    // same lock that guards their increments.
    int pulls() const {
        std::lock_guard lock(mutex_);
        return pulls_;
    }
    int concealments() const {
        std::lock_guard lock(mutex_);
        return concealments_;
    }
    Events events() const { return events_.values(); }

private:
    void add(const char* event) { events_.add(event); }
    mutable std::mutex mutex_;
    std::deque<PcmData> data_;
    std::deque<PcmData> concealment_;
    PcmData afterwards_;
    int pulls_ = 0;
    int concealments_ = 0;
    test::Recorder<std::string> events_;
};

class PlayerTest : public test::ManualClockTest {
protected:
    // The fake host is in place before the player is made. The delegate is set here, so a test
    // that replaces player or source has to call setDelegate again.
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
        player = Player::create();
        player->setDelegate(source);
    }
    void settle() {
        // Callbacks and the player can hand work to each other, so one pass may leave something
        // behind; the rounds alternate between them. The answer of prepared() is not used. The
        // null check lets a test go on moving time after it has released the player.
        for (int round = 0; round < 3; ++round) {
            test::settleAudioCallbacks();
            if (player) player->prepared();
        }
    }
    void prepare(std::int32_t packetMs = kPacketMs) {
        player->prepareWith(1, kRate, 16, packetMs);
        settle();
    }
    void advance(double seconds, double step = kQueueBufferSeconds) {
        // The slack of 1e-9 absorbs the rounding of repeated additions: a sum a hair below the
        // target would otherwise run one step too many, and tests that count buffers would see an
        // extra one. Settling after each step lets the player refill before time moves on.
        for (double done = 0; done < seconds - 1e-9; done += step) {
            kit::Clock::advance(step);
            settle();
        }
    }
    // Waits until the player's queue blocks in a timed wait for late data.
    static bool waitsForData() {
        return test::eventually([] {
            const auto delays = kit::Clock::pendingTimerDelays();
            // Half a 100 ms packet is 0.05 s. Exactly one timer has to be pending, so this works
            // before play(), while nothing but the waiting fill has a timer on the clock.
            return delays.size() == 1 && std::abs(delays[0] - kPacketMs / 2000.0) < 1e-9;
        });
    }
    static std::vector<int16_t> played() {
        const auto segments = AudioDevice::instance().virtualBackend()->outputSegments();
        // The latest segment alone is returned, so a test that makes several players in turn reads
        // the sound of the last one. Nothing played gives an empty vector, which is why tests
        // check the size before they index.
        return segments.empty() ? std::vector<int16_t>{} : segments.back().samples;
    }
    static std::vector<int16_t> samples(const PcmData& data) {
        std::vector<int16_t> out(data->size() / 2);
        std::memcpy(out.data(), data->data(), data->size());
        return out;
    }

    std::shared_ptr<test::FakeAudioHost> host;
    // The test keeps its own reference, so the events can still be read after the player is gone.
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    std::shared_ptr<Player> player;
};

TEST_F(PlayerTest, QueueBufferSizeIsHalfAPacketWithin20To60Ms) {
    struct Case {
        std::int32_t packetMs;
        std::int32_t rate;
        std::int32_t bytes;
    };
    // Half of 20 ms is raised to 20 ms: 320 samples, 640 bytes. Half of 60 ms lies within the
    // range: 30 ms, 960 bytes. Half of 200 ms is cut to 60 ms: 1920 bytes. The last case has
    // another rate: 50 ms at 8 kHz is 400 samples, 800 bytes.
    for (const Case& c : {Case{20, 16000, 640}, Case{60, 16000, 960}, Case{200, 16000, 1920}, Case{100, 8000, 800}}) {
        SCOPED_TRACE(c.packetMs);
        auto made = Player::create();
        made->prepareWith(1, c.rate, 16, c.packetMs);
        EXPECT_EQ(made->queueBufferSize(), c.bytes);
    }
}

TEST_F(PlayerTest, PrimingPullsBeforePlayAndWhatItGotPlaysFirst) {
    // The first pull fills buffer one and leaves 400 samples over for buffer two; the second pull
    // fills buffer three. Its other half goes out after the start, and the pull after that meets
    // the cookie.
    source->script({ramp(0), ramp(800)}, Player::stopCookie());
    prepare();
    EXPECT_EQ(source->pulls(), 2) << "three fills at prepare: a packet fills two buffers";
    EXPECT_EQ(source->events(), (Events{"ready"}));
    player->play();
    settle();
    advance(0.5);
    const auto out = played();
    ASSERT_EQ(out.size(), 2 * kPacketSamples);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<int16_t>(i)) << i;
    EXPECT_EQ(source->events(), (Events{"ready", "start", "end"}));
}

TEST_F(PlayerTest, SilenceWithoutWaitsBeforeTheFirstData) {
    source->script({}, nullptr);
    prepare();
    // Each of the three primed fills asks once, gets nothing and takes silence at once. Such fills
    // are not counted in totalBuffers(), so it stays at 0.
    EXPECT_EQ(source->pulls(), 3);
    EXPECT_EQ(source->concealments(), 0);
    EXPECT_EQ(player->totalBuffers(), 0);
    EXPECT_EQ(kit::Clock::pendingTimers(), 0u) << "no wait before data was played";
    player->play();
    settle();
    advance(0.1);
    const auto out = played();
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(PlayerTest, LateDataWaitsTwiceForHalfAPacketThenAsksForConcealment) {
    // The second fill finds nothing once the first has played data.
    source->script({constant(1000, 400)}, nullptr);
    source->scriptConcealment({constant(-7, 400)});
    // Not prepare(): its settle() would run while the fill is blocked on a clock that this thread
    // alone moves.
    player->prepareWith(1, kRate, 16, kPacketMs);
    ASSERT_TRUE(waitsForData());
    EXPECT_EQ(source->pulls(), 2);
    kit::Clock::advance(0.05);
    ASSERT_TRUE(waitsForData());
    // Pull two found nothing and started the first wait; pull three comes after it and starts the
    // second. Concealment is not asked for until a further pull has failed too.
    EXPECT_EQ(source->pulls(), 3);
    EXPECT_EQ(source->concealments(), 0);
    kit::Clock::advance(0.05);
    // The third fill waits too, and conceals with nothing: silence.
    ASSERT_TRUE(waitsForData());
    EXPECT_EQ(source->concealments(), 1);
    kit::Clock::advance(0.05);
    ASSERT_TRUE(waitsForData());
    kit::Clock::advance(0.05);
    settle();
    // Pull one fills the first buffer. Fill two pulls as numbers 2, 3 and 4 and takes the
    // concealment data; fill three pulls as 5, 6 and 7 and gets none. That makes seven pulls and
    // two requests.
    EXPECT_EQ(source->concealments(), 2);
    EXPECT_EQ(source->pulls(), 7) << "two waits per fill, counted per fill";
    player->play();
    settle();
    // Has to come before time moves on: with null still as the answer, the refills during playback
    // would wait for late data again instead of ending the sound.
    source->script({}, Player::stopCookie());
    advance(0.3);
    const auto out = played();
    ASSERT_GE(out.size(), 1200u);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[400], -7) << "concealment data";
    EXPECT_EQ(out[800], 0) << "silence when concealment has nothing";
}

TEST_F(PlayerTest, SilenceFallbackKeepsWhatTheFillAlreadyPlaced) {
    // The second fill places 200 samples, then finds nothing three times and no concealment.
    source->script({constant(500, 400), constant(300, 200), nullptr, nullptr, nullptr, constant(9, 400)},
                   Player::stopCookie());
    player->prepareWith(1, kRate, 16, kPacketMs);
    // The three nulls are pulls three, four and five, with a wait of 50 ms after each of the first
    // two. The fifth leads to concealment, which has nothing, so the other 200 samples of the
    // buffer become silence.
    for (int wait = 0; wait < 2; ++wait) {
        ASSERT_TRUE(waitsForData());
        kit::Clock::advance(0.05);
    }
    settle();
    EXPECT_EQ(source->concealments(), 1);
    player->play();
    settle();
    advance(0.3);
    const auto out = played();
    ASSERT_GE(out.size(), 800u);
    EXPECT_EQ(out[399], 500);
    EXPECT_EQ(out[400], 300) << "the 200 samples pulled before the silence stay";
    EXPECT_EQ(out[599], 300);
    EXPECT_EQ(out[600], 0);
    EXPECT_EQ(out[799], 0);
    EXPECT_EQ(out[800], 9);
}

TEST_F(PlayerTest, LongPacketSpansTwoBuffersThroughTheTail) {
    // 60 ms packets: 30 ms (240-sample) buffers.
    source->script({ramp(0, 480), ramp(480, 480)}, Player::stopCookie());
    prepare(60);
    // Pull one gives 480 samples: 240 for buffer one and 240 kept for buffer two. Buffer three
    // needs the second pull.
    EXPECT_EQ(source->pulls(), 2) << "the second buffer comes from the tail without a pull";
    player->play();
    settle();
    // The step follows the 30 ms buffers of this packet length. Together the packets make four
    // buffers, 0.12 s, well inside the 0.3 s.
    advance(0.3, 0.03);
    const auto out = played();
    ASSERT_EQ(out.size(), 960u);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<int16_t>(i));
}

TEST_F(PlayerTest, StopCookieAtTheStartOfAFillEndsWithoutAnotherBuffer) {
    // Each packet fills exactly one buffer, so priming uses up the script without meeting the
    // cookie. The first refill after the start meets it with nothing placed yet, and
    // totalBuffers() stays at 3.
    source->script({ramp(0, 400), ramp(400, 400), ramp(800, 400)}, Player::stopCookie());
    prepare();
    player->play();
    settle();
    advance(0.3);
    const auto out = played();
    ASSERT_EQ(out.size(), 1200u) << "the primed buffers play, the fill that met the cookie adds none";
    EXPECT_EQ(out.back(), 1199);
    EXPECT_EQ(source->events(), (Events{"ready", "start", "end"}));
    EXPECT_EQ(player->totalBuffers(), 3);
}

TEST_F(PlayerTest, ASoundThatEndsWithinThePrimedBuffersStillPlaysWhole) {
    // The cookie comes while prepare primes the queue, before play starts it.
    for (const std::size_t length : {std::size_t{400}, std::size_t{600}, std::size_t{1000}}) {
        SCOPED_TRACE(length);
        // A player refuses a second prepareWith, so each length needs a new one; the new source
        // starts with an empty event list.
        player = Player::create();
        source = std::make_shared<ScriptedSource>();
        player->setDelegate(source);
        source->script({ramp(0, length)}, Player::stopCookie());
        prepare();
        player->play();
        settle();
        advance(0.3);
        const auto out = played();
        // The lengths are one, one and a half and two and a half buffers. The last buffer is
        // played at its true length: 600 samples come out as 600 and not padded to 800.
        ASSERT_EQ(out.size(), length);
        EXPECT_EQ(out.back(), static_cast<int16_t>(length - 1));
        EXPECT_EQ(source->events(), (Events{"ready", "start", "end"}));
    }
}

TEST_F(PlayerTest, TempoChangesTheLengthAndTheStopCookieFlushesTheRest) {
    struct Case {
        float tempo;
        double ratio;
    };
    for (const Case& c : {Case{1.5f, 1 / 1.5}, Case{2.0f, 0.5}}) {
        SCOPED_TRACE(c.tempo);
        player = Player::create();
        source = std::make_shared<ScriptedSource>();
        player->setDelegate(source);
        std::vector<PcmData> packets;
        for (int i = 0; i < 20; ++i) packets.push_back(constant(static_cast<int16_t>(1000 + i), kPacketSamples));
        source->script(packets, Player::stopCookie());
        // Set before prepare so that the primed buffers are shortened too. At tempo 2, three
        // primed buffers left at normal speed would give 1200 + 14800 / 2 = 8600 samples, outside
        // the tolerance around 8000.
        player->setTempo(c.tempo);
        prepare();
        player->play();
        settle();
        advance(3.0);
        EXPECT_EQ(source->events(), (Events{"ready", "start", "end"}));
        // 20 packets are 16000 samples: about 10667 are expected at tempo 1.5 and 8000 at 2.0.
        // Both last less than 1.4 s, so 3 s of clock reach the end.
        const double expected = 20.0 * kPacketSamples * c.ratio;
        EXPECT_NEAR(static_cast<double>(played().size()), expected, 400.0) << "within one queue buffer";
    }
}

TEST_F(PlayerTest, TempoIsClampedAndSmallDeviationsChangeNothing) {
    player->setTempo(0.5f);
    EXPECT_EQ(player->tempo(), 1.0f);
    player->setTempo(3.0f);
    EXPECT_EQ(player->tempo(), 2.0f);
    // This also replaces the 2.0 set before. Shortened by 1.005, the 1600 samples would come to
    // about 1592, so the exact length shows that the sound was passed through untouched.
    player->setTempo(1.005f);
    source->script({ramp(0), ramp(800)}, Player::stopCookie());
    prepare();
    player->play();
    settle();
    advance(0.5);
    const auto out = played();
    ASSERT_EQ(out.size(), 1600u) << "1.005 plays unchanged";
    EXPECT_EQ(out[1599], 1599);
}

TEST_F(PlayerTest, CurrentTimeCountsFasterPlaybackFromTheChange) {
    source->script({}, constant(100));
    prepare();
    player->play();
    settle();
    advance(1.0);
    EXPECT_NEAR(player->currentTime(), 1.0, 1e-9);
    player->setTempo(2.0f);
    settle();
    advance(1.0);
    // One second at normal speed and one at double speed make 1 + 2 = 3. Applying the new tempo to
    // the whole past would give 4.
    EXPECT_NEAR(player->currentTime(), 3.0, 1e-9);
}

TEST_F(PlayerTest, CurrentTimeAnswersWhileTheFillWaitsForLateData) {
    // The second fill finds nothing once the first has data, and waits on the
    // player's queue; only this thread moves the clock that ends the wait.
    source->script({constant(100, 400)}, nullptr);
    player->prepareWith(1, kRate, 16, kPacketMs);
    ASSERT_TRUE(waitsForData());
    // Asked on another thread: if the answer did wait for the player's queue, a call from here
    // would block the one thread that can move the clock, and the test would hang instead of
    // failing.
    auto position = std::async(std::launch::async, [this] { return player->currentTime(); });
    const auto ready = [&] { return position.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    const bool answered = test::eventually(ready);
    // Ends the waits either way, so that a position still waiting comes back.
    while (!ready()) kit::Clock::advance(kPacketMs / 2000.0);
    EXPECT_TRUE(answered) << "the position waited on the player's queue";
    EXPECT_EQ(position.get(), 0) << "nothing has played yet";
}

TEST_F(PlayerTest, OverloadNeedsMoreThanTenBuffers) {
    source->script({}, constant(32767));
    prepare();
    player->play();
    settle();
    // Three primed and seven more: ten buffers, all loud once they play.
    advance(0.35);
    EXPECT_EQ(player->totalBuffers(), 10);
    EXPECT_FALSE(player->overloaded());
    // The sound is as loud as before; the eleventh buffer alone turns the answer to true.
    advance(0.05);
    EXPECT_EQ(player->totalBuffers(), 11);
    EXPECT_TRUE(player->overloaded());
    EXPECT_GT(player->level(), -1.0f);
}

TEST_F(PlayerTest, VolumeSetBeforePrepareApplies) {
    player->setVolume(0);
    source->script({constant(20000), constant(20000)}, Player::stopCookie());
    prepare();
    EXPECT_EQ(player->volume(), 0);
    player->play();
    settle();
    advance(0.5);
    const auto out = played();
    // The length is checked first because all_of is true for an empty range: a player that put out
    // nothing would pass as muted.
    ASSERT_EQ(out.size(), 1600u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; })) << "a mute set early stays mute";
}

TEST_F(PlayerTest, RepeatedCallsAreRefused) {
    source->script({}, constant(1));
    prepare();
    // Starts after the first prepare, so the refusals searched for below come from the repeated
    // calls.
    kit::log::Capture log(kit::log::Error);
    player->prepareWith(1, kRate, 16, kPacketMs);
    player->play();
    settle();
    // The clock stands still here, so the queued buffers cannot drain and the player is still
    // stopping when the second stop() and the later play() arrive.
    player->stop();
    player->stop();
    settle();
    EXPECT_TRUE(log.contains("Already prepared"));
    EXPECT_TRUE(log.contains("[PLYR] We are already stopping"));
    player->play();
    settle();
    EXPECT_EQ(source->events(), (Events{"ready", "start", "end"})) << "play while stopping reports the end at once";
    advance(0.3);
    EXPECT_EQ(source->events(), (Events{"ready", "start", "end", "end"})) << "and the drained queue once more";
}

TEST_F(PlayerTest, ReleasingAPlayingPlayerEndsItOnce) {
    source->script({}, constant(1));
    prepare();
    player->play();
    settle();
    advance(0.1);
    // The endless source would keep the sound going, so the end has to come from the release. Time
    // moves on afterwards to show that no second end follows.
    player.reset();
    advance(0.2);
    EXPECT_EQ(source->events(), (Events{"ready", "start", "end"}));
}

// play() starts the queue on the player's queue, later than it returns: a pacer that
// moves time from before the start counted steps that played nothing and then waited
// for ever for a refill (the hang of the tempo benchmark).
TEST_F(PlayerTest, PacedPlaybackStartedLateStillPlaysThrough) {
    const std::vector<PcmData> packets(20, constant(1000));
    auto stream = std::make_shared<test::PacketStream>(packets);
    // Takes the place of the scripted source, so the pacer and the player work with the same
    // stream.
    player->setDelegate(stream);
    prepare();
    ASSERT_EQ(player->totalBuffers(), Player::kQueueBuffers) << "primed before the start";
    test::PlaybackPacer pacer(*player, *stream, kQueueBufferSeconds);
    const double start = kit::Clock::monotonic();
    // The play reaches the player's queue once the pacer has moved time two buffers on,
    // or once it holds time for the start.
    std::thread starter([&] {
        // Both conditions are needed. If the pacer holds time for the start, the clock never gets
        // two buffers on, and waiting for the clock alone would leave both threads waiting for
        // each other.
        while (kit::Clock::monotonic() < start + 2 * kQueueBufferSeconds - 1e-9 && !pacer.waitingForStart())
            std::this_thread::yield();
        player->play();
    });
    // The bound makes a stuck playback come back as false, so the starter is still joined and the
    // test fails instead of hanging.
    const bool ended = pacer.playThrough(test::kHangBoundSeconds);
    starter.join();
    EXPECT_TRUE(ended);
}

TEST_F(PlayerTest, Failures) {
    struct Case {
        const char* name;
        AudioFault fault;
        int times;
        bool atPrepare;
        Events events;
    };
    const std::vector<Case> cases = {
        {"queue not made", AudioFault::MakeQueue, 1, true, {"player error"}},
        {"buffer not allocated", AudioFault::AllocateBuffer, 1, true, {"player error"}},
        {"start fails once", AudioFault::Start, 1, false, {"ready", "start"}},
        {"start fails twice", AudioFault::Start, 2, false, {"ready", "player error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player = Player::create();
        source = std::make_shared<ScriptedSource>();
        player->setDelegate(source);
        source->script({}, constant(1));
        // The first two faults strike while the queue is being built, so they are set before
        // prepare; a start fault is met by play(). One failed start is made good by a second
        // attempt, while two in a row are reported as an error without a start.
        if (c.atPrepare) AudioDevice::instance().injectFault(c.fault, c.times);
        prepare();
        if (!c.atPrepare) AudioDevice::instance().injectFault(c.fault, c.times);
        player->play();
        settle();
        // Compared before the release, because releasing a playing player adds an "end". After a
        // failed prepare, play() adds no event of its own.
        EXPECT_EQ(source->events(), c.events);
        player.reset();
        settle();
    }
}

}  // namespace
}  // namespace tovik
