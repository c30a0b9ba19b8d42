// The greeting recorder and player over the virtual device, on the manual clock.
#include "audio/PlayerRecorderHelper.h"

#include "audio/AudioTestSupport.h"
#include "audio/RecordedVoiceData.h"
#include "audio/SpeexCodecHeader.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "support/Eventually.h"
#include "support/ManualClockTest.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>

namespace tovik {
namespace {

using kit::audio::AudioDevice;
using Events = std::vector<std::string>;

// Turns the delegate's callbacks into one ordered list of strings, so a test can check the order
// of events and also that an event never came.
class Screen : public PlayerRecorderHelperDelegate {
public:
    void onPlayerDidStart() override { events_.add("player start"); }
    void onPlayerDidStop() override { events_.add("player stop"); }
    void onPlayerHasError() override { events_.add("player error"); }
    void onRecorderDidStart() override { events_.add("recorder start"); }
    void onRecorderDidStop() override { events_.add("recorder stop"); }
    void onRecorderHasError() override { events_.add("recorder error"); }
    Events events() const { return events_.values(); }

private:
    test::Recorder<std::string> events_;
};

// Counts the start cue and ignores the other alerts. The callback passed with the cue is not
// called, so the recording in these tests starts through the clock.
class CountingAlerter : public Alerter {
public:
    void onMessageOutBegin(std::weak_ptr<AlerterCallback>) override { ++cues; }
    void onMessageOutEnd() override {}
    void onMessageOutEndOffline() override {}
    void onError() override {}
    void onMessageInBegin(const std::shared_ptr<Contact>&, const std::string&, std::weak_ptr<AlerterCallback>) override {}
    void onConversationInBegin() override {}
    void onMessageInEnd() override {}
    void onConnectionLost() override {}
    void onConnectionRestored() override {}
    void onKicked() override {}
    // Atomic, so that a cue can be counted on one thread while the test reads it on another.
    std::atomic<int> cues{0};
};

// Reads two bytes, low byte first. The caller makes sure that offset + 1 is inside the data.
std::uint16_t at16(const std::vector<std::uint8_t>& data, std::size_t offset) {
    return std::uint16_t(data[offset] | (data[offset + 1] << 8));
}

class PlayerRecorderHelperTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        // The base class comes first, so that the clock is under manual control before anything
        // here can start a timer.
        ManualClockTest::SetUp();
        Tovik::getClient();  // the hub's codec factory
        // The fake host, its alerter and the input tone are in place before the helper is made, so
        // the helper does not meet a real host.
        host = test::FakeAudioHost::install();
        host->setAlerter(alerter);
        // The microphone hears a steady 300 Hz tone computed from the frame number, so recordings
        // are repeatable and not silent.
        AudioDevice::instance().virtualBackend()->setInputGenerator([](std::int64_t frame, double rate) {
            return static_cast<int16_t>(6000 * std::sin(2 * M_PI * 300 * double(frame) / rate));
        });
        helper = PlayerRecorderHelper::initWithCodec(kCodecSpeex);
        helper->setDelegate(screen);
    }
    // The device's callbacks, and the recorder's and player's reactions to them.
    void settle() {
        // Repeated because one reaction can set off further device callbacks. The encoder and the
        // decoder exist only once a recording or a playback has been asked for, hence the null
        // checks.
        for (int round = 0; round < 3; ++round) {
            test::settleAudioCallbacks();
            if (const auto encoder = helper->encoder()) encoder->recorder()->prepared();
            if (const auto decoder = helper->decoder()) decoder->player()->prepared();
        }
    }
    void advance(double seconds, double step = 0.025) {
        // Small steps with a settle after each let timers and audio callbacks alternate as they
        // would in real time. 0.6 / 0.025 should be 24 steps, and rounding keeps a quotient just
        // below 24 from losing one.
        for (int i = 0; i < int(std::lround(seconds / step)); ++i) {
            kit::Clock::advance(step);
            settle();
        }
    }
    // The delayed start runs on the helper's own queue once the clock reaches it.
    void startAfterTheDelay() {
        advance(0.6);
        // Waits in real time: the manual clock only makes the start due, and another queue carries
        // it out.
        ASSERT_TRUE(test::eventually([&] { return helper->isRecording(); }));
        settle();
    }
    // Records whole 100 ms packets: after the cue's 0.6 s, the stop takes the quarter
    // under way, so 3 quarters short of `packets` gives exactly that many.
    void record(int packets) {
        helper->startRecorder();
        settle();
        // Counts from the start of the fixture, so record() has to be the first recording of a
        // test.
        ASSERT_EQ(alerter->cues, 1) << "the start cue";
        startAfterTheDelay();
        // For 10 packets this is 0.925 s, or 37 quarters of 25 ms. The stop adds the quarter under
        // way, which makes 38, and the tenth packet is completed from there.
        advance(packets * 0.1 - 0.075);
        helper->stopRecorder();
        // Gives the stop time to finish the last packet and report to the delegate.
        advance(0.1);
    }

    std::shared_ptr<test::FakeAudioHost> host;
    std::shared_ptr<CountingAlerter> alerter = std::make_shared<CountingAlerter>();
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<PlayerRecorderHelper> helper;
};

TEST_F(PlayerRecorderHelperTest, FiftySpeexPacketsMakeFiveSecondsInTheGreetingLayout) {
    // -100 is the level while nothing is being recorded, and it has to come back after the stop.
    EXPECT_FLOAT_EQ(helper->getLevel(), -100.0f);
    record(50);
    EXPECT_EQ(screen->events(), (Events{"recorder start", "recorder stop"}));
    EXPECT_FALSE(helper->isRecording());
    EXPECT_FLOAT_EQ(helper->totalPlaybackTime(), 5.0f);
    ASSERT_TRUE(helper->hasVoiceData());

    const auto data = helper->getVoiceData();
    // The data opens with two 16-bit numbers, the codec header's length and the frame length of 20
    // ms. The header follows, then one record per packet: its length, its duration in ms and its
    // bytes.
    const std::size_t headerLength = at16(data, 0);
    EXPECT_EQ(headerLength, std::size_t(SpeexCodecHeader::kLength));
    EXPECT_EQ(at16(data, 2), 20);
    ASSERT_TRUE(SpeexCodecHeader::read(data.data() + 4, std::int32_t(headerLength)));
    std::size_t offset = 4 + headerLength, records = 0;
    while (offset < data.size()) {
        // Keeps both 16-bit reads below inside the data.
        ASSERT_LE(offset + 4, data.size());
        const std::size_t length = at16(data, offset);
        EXPECT_EQ(at16(data, offset + 2), 100) << "five 20 ms frames";
        EXPECT_GT(length, 0u);
        offset += 4 + length;
        ++records;
    }
    // Ending exactly on the size shows that the last record is whole and nothing follows it.
    EXPECT_EQ(offset, data.size());
    EXPECT_EQ(records, 50u);
    EXPECT_FLOAT_EQ(helper->getLevel(), -100.0f);

    helper->resetVoiceData();
    EXPECT_FALSE(helper->hasVoiceData());
}

TEST_F(PlayerRecorderHelperTest, ARecordingPlaysBackToItsEnd) {
    record(10);
    helper->resetVoiceData();  // the packets stay for playback
    helper->playRecordedAudio();
    ASSERT_TRUE(test::eventually([&] { return helper->isPlaying(); }));
    // Half a second longer than the recording, so the player reaches its end and stops by itself.
    advance(1.5, 0.05);
    EXPECT_EQ(screen->events(), (Events{"recorder start", "recorder stop", "player start", "player stop"}));
    EXPECT_FALSE(helper->isPlaying());
    const auto segments = AudioDevice::instance().virtualBackend()->outputSegments();
    ASSERT_FALSE(segments.empty());
    // Samples at 16000 per second, so ten 100 ms packets should come out as about one second.
    EXPECT_NEAR(double(segments.back().samples.size()) / 16000.0, 1.0, 0.16);
}

TEST_F(PlayerRecorderHelperTest, AStopBeforeTheEncoderIsReadyIsAStopAtOnce) {
    kit::log::Capture capture(kit::log::Info);
    // The recorder's preparation waits until the stop has been made.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    {
        // The mutex guards the hook while it is set and is released at the end of this block,
        // before the recorder starts.
        std::lock_guard lock(host->alerterMutex);
        host->whenRunloopAsked = [held] { held.wait(); };
    }
    helper->startRecorder();
    helper->stopRecorder();
    EXPECT_EQ(screen->events(), Events{"recorder stop"});
    EXPECT_TRUE(capture.contains("[PRH] Recorder: encoder is badly implemented"));
    // Has to come before settle(), so that the held preparation can go on.
    release.set_value();
    settle();
    // The readiness that comes after the stop neither cues nor turns the microphone on.
    advance(1.0);
    EXPECT_FALSE(helper->isRecording());
    const Events events = screen->events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "recorder start"), 0);
    EXPECT_EQ(alerter->cues, 0);
}

TEST_F(PlayerRecorderHelperTest, AStopWithinTheStartDelayKeepsTheMicrophoneOff) {
    helper->startRecorder();
    settle();
    // Half of the start delay: the recorder is ready, but the microphone is not on yet.
    advance(0.3);
    helper->stopRecorder();
    advance(1.0);
    EXPECT_FALSE(helper->isRecording());
    EXPECT_EQ(screen->events(), Events{"recorder stop"}) << "never started";
    EXPECT_FALSE(helper->encoder()->recorder()->started());
    EXPECT_FLOAT_EQ(helper->totalPlaybackTime(), 0.0f);
    // Neither the delayed start nor another timer may outlive the stop.
    EXPECT_EQ(kit::Clock::pendingTimers(), 0u);
}

TEST_F(PlayerRecorderHelperTest, PlaybackBeforeAnyRecordingOnlyLogs) {
    kit::log::Capture capture(kit::log::Error);
    helper->playRecordedAudio();
    EXPECT_TRUE(capture.contains("[PRH] PlayRecordedAudio: No recording!"));
    EXPECT_FALSE(helper->isPlaying());
    EXPECT_TRUE(screen->events().empty());
}

TEST_F(PlayerRecorderHelperTest, AStopBeforeThePlayerIsReadyMeansNoStart) {
    // Playback needs a recording, otherwise it would end at the "No recording!" check and never
    // reach the player.
    record(3);
    // The player's preparation waits until the stop has been made.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    {
        std::lock_guard lock(host->alerterMutex);
        host->whenRunloopAsked = [held] { held.wait(); };
    }
    helper->playRecordedAudio();
    helper->stopPlayer();
    release.set_value();
    advance(0.5, 0.05);
    // Neither "player start" nor "player stop" may appear, since the playback never began.
    EXPECT_EQ(screen->events(), (Events{"recorder start", "recorder stop"}));
    EXPECT_FALSE(helper->isPlaying());
}

TEST_F(PlayerRecorderHelperTest, TheGainsComeFromTheHost) {
    host->recordGain = 12;
    helper->startRecorder();
    settle();
    startAfterTheDelay();
    advance(0.2);
    EXPECT_GT(helper->getLevel(), -30.0f);
    helper->stopRecorder();
    advance(0.1);
}

TEST_F(PlayerRecorderHelperTest, TheRecordPairIsLowSixteenBitsLittleEndian) {
    // 0x12345 keeps only 0x2345, stored as 45 23. The duration of 100 fits one byte, so its high
    // byte is 0.
    EXPECT_EQ(RecordedVoiceData::set(0x12345, 100), (std::vector<std::uint8_t>{0x45, 0x23, 100, 0}));
}

}  // namespace
}  // namespace tovik
