// The recorder over the virtual microphone, on the manual clock.
#include "audio/Recorder.h"

#include "audio/AudioTestSupport.h"
#include "kit/audio/AudioSession.h"
#include "kit/log/Log.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>

namespace tovik {
namespace {

using kit::audio::AudioDevice;
using kit::audio::AudioFault;
using kit::audio::AudioSession;
using kit::audio::SessionNotification;

using Events = std::vector<std::string>;

class RecordingDelegate : public RecorderDelegate {
public:
    void onSetData(const std::vector<std::uint8_t>& data) override {
        std::lock_guard lock(mutex_);
        // Packets come in on another thread than the test's, so they are stored under the lock;
        // packets() gives out a copy that a test can walk through while more arrive.
        packets_.push_back(data);
    }
    void onRecordReady() override { add("ready"); }
    void onRecordStart() override { add("start"); }
    void onRecordEnd() override { add("end"); }
    void onRecordError() override { add("error"); }
    void onRecordInitError() override { add("init error"); }

    Events events() const { return events_.values(); }
    std::vector<std::vector<std::uint8_t>> packets() const {
        std::lock_guard lock(mutex_);
        return packets_;
    }

private:
    void add(const char* event) { events_.add(event); }
    mutable std::mutex mutex_;
    test::Recorder<std::string> events_;
    std::vector<std::vector<std::uint8_t>> packets_;
};

// 8 kHz mono, 1600 samples (200 ms) a packet: 3200-byte packets, 800-byte (50 ms) queue buffers.
constexpr std::int32_t kRate = 8000;
constexpr std::int32_t kPacketSamples = 1600;
constexpr double kQueueBufferSeconds = 0.05;

// Turns a packet back into 16-bit samples in memory order: 3200 bytes give 1600 samples.
std::vector<int16_t> samplesOf(const std::vector<std::uint8_t>& packet) {
    std::vector<int16_t> samples(packet.size() / 2);
    std::memcpy(samples.data(), packet.data(), packet.size());
    return samples;
}

class RecorderTest : public test::ManualClockTest {
protected:
    // The generator is set before the recorder exists, so its first sample is already numbered.
    // The remainder of 30000 keeps the values within 16 bits, and no value repeats for the first
    // 3.75 s at 8 kHz.
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
        // The microphone says which frame of its timeline each sample is.
        AudioDevice::instance().virtualBackend()->setInputGenerator(
            [](std::int64_t frame, double) { return static_cast<int16_t>(frame % 30000); });
        recorder = Recorder::create();
        recorder->setDelegate(delegate);
    }
    // Lets the queue callbacks and the recorder's reactions to them run.
    void settle() {
        // Two rounds, because a reaction of the recorder can lead to another callback. The null
        // check serves the test that releases the recorder and then moves time on.
        for (int round = 0; round < 2; ++round) {
            test::settleAudioCallbacks();
            if (recorder) recorder->prepared();
        }
    }
    void prepare(std::int32_t samples = kPacketSamples) {
        recorder->prepareWithChannels(1, kRate, samples);
        settle();
    }
    // Time moves one queue buffer at a step with a settle after each, so the recorder has dealt
    // with one buffer before the next falls due.
    void advanceBuffers(int count) {
        for (int i = 0; i < count; ++i) {
            kit::Clock::advance(kQueueBufferSeconds);
            settle();
        }
    }

    std::shared_ptr<test::FakeAudioHost> host;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<Recorder> recorder;
};

TEST_F(RecorderTest, PacketsOfExactlyBufferSizeAndAPaddedLastOne) {
    prepare();
    // 1600 samples of two bytes are 3200 bytes, and a queue buffer holds a quarter of that.
    EXPECT_EQ(recorder->bufferSize(), 3200);
    EXPECT_EQ(recorder->queueBufferSize(), 800);
    recorder->record();
    settle();
    advanceBuffers(10);
    ASSERT_EQ(delegate->packets().size(), 2u) << "one packet every fourth queue buffer";
    recorder->stop();
    settle();
    // stop() does not cut off the buffer being filled: it needs clock time to come back, and the
    // end follows it.
    advanceBuffers(2);

    const auto packets = delegate->packets();
    ASSERT_EQ(packets.size(), 3u);
    for (const auto& packet : packets) EXPECT_EQ(packet.size(), 3200u);
    std::vector<int16_t> all;
    for (const auto& packet : packets) {
        const auto samples = samplesOf(packet);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    // Ten buffers before the stop and the one under way: 11 × 400 samples, then silence.
    for (int i = 0; i < 4400; ++i) ASSERT_EQ(all[static_cast<std::size_t>(i)], i) << "sample " << i;
    for (std::size_t i = 4400; i < all.size(); ++i) ASSERT_EQ(all[i], 0) << "padding " << i;
    EXPECT_EQ(delegate->events(), (Events{"ready", "start", "end"}));
    // Both totals are in bytes. Eleven buffers of 800 were recorded, but three full packets of
    // 3200 were sent; the difference of 800 is the 400 samples of padding in the last packet.
    EXPECT_EQ(recorder->totalRecorded(), 8800);
    EXPECT_EQ(recorder->totalSent(), 9600);
}

TEST_F(RecorderTest, StopBeforeTheQueueRunsEndsAtOnce) {
    prepare();
    // Hold the queue's callbacks until record and stop have both run.
    std::promise<void> release;
    // A shared future, so that the block holds its own copy. While the block waits, the callback
    // loop is stuck and no callback can slip in between record() and stop().
    auto held = release.get_future().share();
    AudioDevice::instance().callbackLoop()->perform([held] { held.wait(); });
    recorder->record();
    recorder->stop();
    // True already while the callbacks are held, so the stop did not depend on them. Those let go
    // below must then find the recorder stopped and not report a start.
    EXPECT_TRUE(recorder->stopped());
    release.set_value();
    settle();
    advanceBuffers(4);
    EXPECT_EQ(delegate->events(), (Events{"ready", "end"})) << "no start after the end";
    EXPECT_TRUE(delegate->packets().empty());
}

TEST_F(RecorderTest, SecondStopIsRefused) {
    prepare();
    recorder->record();
    settle();
    advanceBuffers(2);
    recorder->stop();
    settle();
    // The third buffer was under way at the stop. With its return the recording has ended, so the
    // second stop() meets a finished recorder.
    advanceBuffers(1);
    kit::log::Capture log(kit::log::Error);
    recorder->stop();
    settle();
    advanceBuffers(2);
    EXPECT_TRUE(log.contains("[RCDR] second stop in a row"));
    EXPECT_EQ(delegate->events(), (Events{"ready", "start", "end"}));
    EXPECT_EQ(delegate->packets().size(), 1u) << "three buffers, flushed as one padded packet";
}

TEST_F(RecorderTest, InterruptionEndsTheRecordingForGood) {
    prepare();
    recorder->record();
    settle();
    // Four buffers make one packet and the fifth stays pending, so a flush shows up as a second
    // packet.
    advanceBuffers(5);
    AudioSession::shared().post(SessionNotification{SessionNotification::Kind::Interruption, 1, 0, std::nullopt});
    // runSync returns when its block has run, so the empty blocks give the runner time to work
    // through what the notification set off before the events are read.
    for (int i = 0; i < 3; ++i) AudioHelperEx::instance().runner().runSync([] {});
    settle();
    // The clock has not moved since the notification: unlike after stop(), the end does not wait
    // for the buffer under way.
    EXPECT_EQ(delegate->events(), (Events{"ready", "start", "end"}));
    ASSERT_EQ(delegate->packets().size(), 2u) << "the pending quarter packet is flushed";
    AudioSession::shared().post(SessionNotification{SessionNotification::Kind::Interruption, 0, 0, std::nullopt});
    for (int i = 0; i < 3; ++i) AudioHelperEx::instance().runner().runSync([] {});
    settle();
    // Eight buffers would fill two more packets if the recording had started again.
    advanceBuffers(8);
    EXPECT_EQ(delegate->events(), (Events{"ready", "start", "end"})) << "never resumed";
    EXPECT_EQ(delegate->packets().size(), 2u);
}

TEST_F(RecorderTest, StartFailures) {
    struct Case {
        const char* name;
        int failures;
        bool playbackCategory;
        Events events;
        bool categoryForced;
    };
    const std::vector<Case> cases = {
        {"once, category right", 1, false, {"ready", "start"}, false},
        {"once, category forced to play and record", 1, true, {"ready", "start"}, true},
        {"twice", 2, false, {"ready", "error"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder::create();
        delegate = std::make_shared<RecordingDelegate>();
        recorder->setDelegate(delegate);
        prepare();
        // Called for its first use alone: whatever that may do to the session comes before the
        // category is set and the calls are cleared.
        AudioHelperEx::instance();
        AudioSession::shared().setCategory(c.playbackCategory ? AudioSession::kCategoryPlayback
                                                              : AudioSession::kCategoryPlayAndRecord, 7);
        // Drops the setCategory just made, so that calls() counts what the recorder does itself:
        // one call when it has to force the category, otherwise none.
        AudioSession::shared().clearCalls();
        AudioDevice::instance().injectFault(AudioFault::Start, c.failures);
        recorder->record();
        settle();
        EXPECT_EQ(delegate->events(), c.events);
        EXPECT_EQ(AudioSession::shared().category(), std::string(AudioSession::kCategoryPlayAndRecord));
        EXPECT_EQ(AudioSession::shared().calls().size(), c.categoryForced ? 1u : 0u);
        // After one failure the second attempt runs and the recorder is not stopped; after two it
        // has stopped by itself and reported the error.
        EXPECT_EQ(recorder->stopped(), c.failures == 2);
        recorder->stop();
        settle();
        advanceBuffers(2);
    }
}

TEST_F(RecorderTest, PrepareFailures) {
    struct Case {
        const char* name;
        std::int32_t samples;
        std::optional<AudioFault> fault;
        Events events;
    };
    // The limit is in bytes: 39 samples are 78 bytes and are refused, 40 are exactly 80 and are
    // accepted. The other cases use the normal size, so the fault alone makes them fail.
    const std::vector<Case> cases = {
        {"packet below 80 bytes", 39, std::nullopt, {"init error"}},
        {"packet of 80 bytes", 40, std::nullopt, {"ready"}},
        {"queue not made", kPacketSamples, AudioFault::MakeQueue, {"init error"}},
        {"buffer not allocated", kPacketSamples, AudioFault::AllocateBuffer, {"init error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder::create();
        delegate = std::make_shared<RecordingDelegate>();
        recorder->setDelegate(delegate);
        if (c.fault) AudioDevice::instance().injectFault(*c.fault);
        prepare(c.samples);
        EXPECT_EQ(delegate->events(), c.events);
        if (c.events.front() == "init error") {
            EXPECT_FALSE(recorder->prepared());
            // Both calls have to be harmless on a recorder that never got ready: no start, no end
            // and no second error.
            recorder->record();
            recorder->stop();
            settle();
            advanceBuffers(2);
            EXPECT_EQ(delegate->events(), c.events) << "record and stop do nothing";
        }
    }
}

TEST_F(RecorderTest, WithoutTheRunningListenerStopEndsAtOnceWithoutAPartialPacket) {
    // Set before prepare. Without the listener no start is reported, yet the buffers still come
    // in.
    AudioDevice::instance().injectFault(AudioFault::AddListener);
    prepare();
    recorder->record();
    settle();
    advanceBuffers(6);
    recorder->stop();
    settle();
    advanceBuffers(2);
    EXPECT_EQ(delegate->events(), (Events{"ready", "end"}));
    // Six buffers give one full packet; the two left over are dropped and not padded, unlike after
    // a normal stop.
    EXPECT_EQ(delegate->packets().size(), 1u);
}

TEST_F(RecorderTest, LevelWhileRecordingAndAfter) {
    AudioDevice::instance().virtualBackend()->setInputGenerator([](std::int64_t, double) { return int16_t{16384}; });
    EXPECT_EQ(recorder->level(), -100.0f) << "unprepared";
    prepare();
    recorder->record();
    settle();
    advanceBuffers(1);
    // 16384 is half of full scale, and 20 · log10(0.5) is about -6.02 dB. The value -100 is the
    // answer whenever there is no level to read.
    EXPECT_NEAR(recorder->level(), -6.02f, 0.01);
    AudioDevice::instance().injectFault(AudioFault::ReadLevel);
    EXPECT_EQ(recorder->level(), -100.0f) << "a failed read";
    recorder->stop();
    settle();
    advanceBuffers(2);
    EXPECT_EQ(recorder->level(), -100.0f) << "stopped";
}

TEST_F(RecorderTest, ReleasedWhileRecordingEndsItAndLaterCallbacksAreDropped) {
    prepare();
    recorder->record();
    settle();
    advanceBuffers(1);
    recorder.reset();
    // Read straight after the release, with no settle and no clock step between: the end is
    // reported before reset() returns.
    EXPECT_EQ(delegate->events(), (Events{"ready", "start", "end"}));
    advanceBuffers(4);
    // One buffer before the release and four after it would have filled a packet, so an empty list
    // shows that the late buffers were dropped and the pending one was not flushed.
    EXPECT_TRUE(delegate->packets().empty());
}

}  // namespace
}  // namespace tovik
