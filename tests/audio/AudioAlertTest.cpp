// The alert-sound player over the virtual loudspeaker, on the manual clock.
#include "audio/AudioAlert.h"

#include "audio/AudioHelperEx.h"
#include "audio/AudioTestSupport.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/WavFile.h"
#include "kit/log/Log.h"
#include "support/ManualClockTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace tovik {
namespace {

using kit::audio::AudioSession;

// Records how often completion came and the manual clock's reading at the latest one; at stays -1
// until then. Both are atomic, so a test can read them while a callback writes from another
// thread.
class Waiter : public AlerterCallback {
public:
    void onAlertCompleted() override {
        ++completions;
        at = kit::Clock::monotonic();
    }
    std::atomic<int> completions{0};
    std::atomic<double> at{-1};
};

// A tone of the given length, in the test's data folder.
std::filesystem::path toneFile(const std::string& name, double seconds) {
    // The length in samples is seconds times 8000, cut to a whole number: 1.2 seconds gives 9600
    // samples. The peak of 4000 fits well inside 16 bits.
    kit::audio::WavAudio audio{8000, 1, {}};
    for (int i = 0; i < int(seconds * 8000); ++i) audio.samples.push_back(int16_t(4000 * std::sin(i * 0.3)));
    // TOVIK_HOME must be set before this runs, as a path cannot be built from a null pointer. A
    // second tone of the same name in the same folder takes the place of the first.
    const auto path = std::filesystem::path(std::getenv("TOVIK_HOME")) / name;
    EXPECT_TRUE(kit::audio::WavFile::write(path, audio));
    return path;
}

class AudioAlertTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        host = test::FakeAudioHost::install();
        // Read after the base set-up, as the zero point that the tests subtract from a waiter's
        // time.
        start = kit::Clock::monotonic();
    }
    // Keeps the alert in the fixture as well as returning it, because settle() and advance() go
    // through that member; call this before either of them.
    std::shared_ptr<AudioAlert> make(AlertSoundType type) {
        alert = AudioAlert::initWithType(type, defaultSoundName(type));
        return alert;
    }
    // The alert's queue, the device's callbacks and the alert's reactions to them.
    void settle() {
        // One pass is not enough: a device callback can put work on the alert's queue, and that
        // work can cause further callbacks. The result of isCustom() is dropped; the call is there
        // for its pass through the queue.
        for (int round = 0; round < 3; ++round) {
            test::settleAudioCallbacks();
            alert->isCustom();
        }
    }
    void advance(double seconds, double step = 0.05) {
        // Small steps with a settle after each let a timer or a sound's end be seen close to its
        // due time, hence the 0.06 tolerances around a 0.05 step. The 1e-9 absorbs rounding in the
        // sum, so 0.5 seconds takes ten steps and not an eleventh.
        for (double done = 0; done < seconds - 1e-9; done += step) {
            kit::Clock::advance(step);
            settle();
        }
    }
    static std::size_t count(const std::vector<std::string>& calls, const std::string& call) {
        return std::size_t(std::count(calls.begin(), calls.end(), call));
    }
    static std::vector<std::string> takeCalls() {
        // The empty job waits for what was queued on the runner before it, so those session calls
        // are in the list. Clearing afterwards makes each take cover only the time since the
        // previous one.
        AudioHelperEx::instance().runner().runSync([] {});
        auto calls = AudioSession::shared().calls();
        AudioSession::shared().clearCalls();
        return calls;
    }

    std::shared_ptr<test::FakeAudioHost> host;
    std::shared_ptr<AudioAlert> alert;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    double start = 0;
};

TEST_F(AudioAlertTest, TheDefaultSoundComesFromTheBundle) {
    make(AlertSoundKicked);
    EXPECT_EQ(alert->type(), AlertSoundKicked);
    EXPECT_EQ(alert->defaultSound(), "kicked");
    ASSERT_NE(alert->player(), nullptr);
    EXPECT_FALSE(alert->isCustom());
    EXPECT_EQ(alert->customSoundUrl(), std::nullopt);
    EXPECT_DOUBLE_EQ(alert->volume(), 1.0);
}

TEST_F(AudioAlertTest, ASoundThatEndsCompletesItsWaiterOnceAtItsEnd) {
    kit::log::Capture capture(kit::log::Error);
    make(AlertSoundIncoming);
    alert->setCustomSound(toneFile("short.wav", 1.2));
    EXPECT_TRUE(alert->isCustom());
    alert->setVolume(0.4);
    alert->playWithCallback(waiter);
    settle();
    EXPECT_TRUE(alert->player()->isPlaying());
    advance(1.1);
    EXPECT_EQ(waiter->completions, 0);
    // Now at 1.6 seconds, past the sound's end but before the two-second limit, so this completion
    // can only come from the sound itself. The next advance, to 3.6, passes that limit.
    advance(0.5);
    EXPECT_EQ(waiter->completions, 1);
    EXPECT_NEAR(waiter->at - start, 1.2, 0.06);
    advance(2.0);
    EXPECT_EQ(waiter->completions, 1) << "no second completion from the timer";
    EXPECT_TRUE(capture.texts().empty()) << testing::PrintToString(capture.texts());
    EXPECT_FLOAT_EQ(kit::audio::SoundPlayer::played().back().volume, 0.4f);
}

TEST_F(AudioAlertTest, ASoundStillPlayingAfterTwoSecondsIsCutShort) {
    kit::log::Capture capture(kit::log::Error);
    make(AlertSoundIncoming);
    alert->setCustomSound(toneFile("long.wav", 5.0));
    alert->playWithCallback(waiter);
    settle();
    advance(1.95);
    EXPECT_EQ(waiter->completions, 0);
    advance(0.1);
    EXPECT_EQ(waiter->completions, 1);
    EXPECT_NEAR(waiter->at - start, 2.0, 0.06);
    EXPECT_TRUE(capture.contains("[AudioAlert] Didn't finish in 2 seconds, force end of alert"));
    EXPECT_FALSE(alert->player()->isPlaying());
    EXPECT_EQ(alert->player()->currentTime(), 0) << "rewound";
}

TEST_F(AudioAlertTest, WithoutAWaiterTheSoundPlaysOutWithNoTimer) {
    kit::log::Capture capture(kit::log::Error);
    make(AlertSoundIncoming);
    alert->setCustomSound(toneFile("long.wav", 3.0));
    alert->play();
    settle();
    // At 2.5 seconds the limit that applies with a waiter has passed; the sound runs on to its own
    // end at 3.0.
    advance(2.5);
    EXPECT_TRUE(alert->player()->isPlaying());
    advance(0.6);
    EXPECT_FALSE(alert->player()->isPlaying());
    EXPECT_FALSE(capture.contains("[AudioAlert] Didn't finish in 2 seconds, force end of alert"));
}

TEST_F(AudioAlertTest, ASecondPlayCompletesTheFirstWaiterAndRestartsTheSound) {
    make(AlertSoundIncoming);
    alert->setCustomSound(toneFile("medium.wav", 1.0));
    alert->playWithCallback(waiter);
    settle();
    advance(0.5);
    const auto second = std::make_shared<Waiter>();
    alert->playWithCallback(second);
    settle();
    EXPECT_EQ(waiter->completions, 1);
    // The clock has not moved since the second play, so the first waiter is released by that call
    // and not by a later step.
    EXPECT_NEAR(waiter->at - start, 0.5, 1e-6);
    // This reaches 1.4 seconds, where the first run would have ended at 1.0. The restarted one
    // ends at 0.5 + 1.0 = 1.5.
    advance(0.9);
    EXPECT_EQ(second->completions, 0) << "the sound started again";
    advance(0.2);
    EXPECT_EQ(second->completions, 1);
    EXPECT_NEAR(second->at - start, 1.5, 0.06);
    EXPECT_EQ(waiter->completions, 1);
}

TEST_F(AudioAlertTest, ACustomSoundThatDoesNotDecodeFallsBackToTheDefault) {
    make(AlertSoundOver);
    // A working custom sound goes in first, so the checks below show that a failed replacement
    // drops it too. The durations tell them apart: 0.5 seconds for this one, 0.15 for the default.
    alert->setCustomSound(toneFile("mine.wav", 0.5));
    ASSERT_TRUE(alert->isCustom());
    const auto broken = std::filesystem::path(std::getenv("TOVIK_HOME")) / "broken.wav";
    std::ofstream(broken) << "not a sound at all";
    kit::log::Capture capture(kit::log::Error | kit::log::Info);
    alert->setCustomSound(broken);
    EXPECT_FALSE(alert->isCustom());
    EXPECT_EQ(alert->customSoundUrl(), std::nullopt);
    ASSERT_NE(alert->player(), nullptr);
    EXPECT_NEAR(alert->player()->duration(), 0.15, 1e-9) << "the default sound";
    EXPECT_TRUE(capture.contains("[AudioAlert] Error settoing setCustomSound to " + broken.string() +
                                 ", revert to default"));
}

TEST_F(AudioAlertTest, APlayWithoutASoundCompletesItsWaiterAtOnce) {
    make(AlertSoundOver);
    kit::log::Capture capture(kit::log::Error);
    EXPECT_FALSE(alert->initPlayerWithUrl(std::nullopt));
    EXPECT_TRUE(capture.contains("[AudioAlert] initPlayerWithUrl: missing url"));
    // A path that cannot be opened leaves no player, so no sound's end will ever come to release
    // the waiter; the play has to do it itself, without the clock moving.
    alert->runSync([&] { alert->initPlayerWithUrl(std::filesystem::path("/nonexistent/sound.wav")); });
    EXPECT_EQ(alert->player(), nullptr);
    alert->playWithCallback(waiter);
    settle();
    EXPECT_EQ(waiter->completions, 1);
}

TEST_F(AudioAlertTest, InSmartModeSomeTypesAskForDeactivationAndOthersEnsureIt) {
    const struct {
        AlertSoundType type;
        bool deactivates;
    } rows[] = {{AlertSoundKicked, true}, {AlertSoundIncoming, false}, {AlertSoundConnectionLost, true},
                {AlertSoundOutgoing, false}};
    host->smart = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        make(row.type);
        // Drops whatever calls came before the play, so that the counts belong to this row alone.
        takeCalls();
        alert->play();
        settle();
        EXPECT_EQ(count(takeCalls(), "setActive 1"), 1u) << "activated for the sound";
        advance(0.6);
        advance(3.1, 0.1);
        EXPECT_EQ(count(takeCalls(), "setActive 0"), row.deactivates ? 1u : 0u);
        // Rows that do not deactivate by themselves would leave the session active, and the next
        // row could then not count a fresh activation. The wait and the last take keep this
        // clean-up out of the next row's counts.
        AudioHelperEx::instance().activateAudio(false);
        advance(3.1, 0.1);
        takeCalls();
    }
}

TEST_F(AudioAlertTest, OutsideSmartModeTheSessionIsLeftAlone) {
    make(AlertSoundKicked);
    takeCalls();
    alert->play();
    settle();
    advance(4.0, 0.1);
    // Taken once and counted twice, since a second take would find the list already cleared.
    const auto calls = takeCalls();
    EXPECT_EQ(count(calls, "setActive 1") + count(calls, "setActive 0"), 0u) << testing::PrintToString(calls);
}

}  // namespace
}  // namespace tovik
