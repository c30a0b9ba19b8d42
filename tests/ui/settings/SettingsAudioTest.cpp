/*
 * Tests the audio settings screen: its rows, its sliders, its on/off choices and the microphone
 * test behind the talk button. The first tests work on cells, or on the selection screen that a
 * row pushes, and read TovikConfig back. MicrophoneTest feeds a generated tone into the virtual
 * audio device and follows a sample from the press through recording to playback after the
 * release, watching the recorder and the level meter. The recorder can lag behind the test's
 * clock, so these tests poll for a state instead of trusting a fixed delay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "audio/AudioHelperEx.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/AudioSession.h"
#include "kit/audio/VirtualAudioBackend.h"
#include "kit/clock/Clock.h"
#include "support/ClockSteps.h"
#include "support/Eventually.h"
#include "ui/common/SelectionViewController.h"
#include "ui/settings/SettingsAudioViewController.h"
#include "ui/settings/SettingsScreenFixture.h"

namespace tovik {
namespace {

using Fixture = test::SettingsScreenFixture<SettingsAudioViewController>;

// Keeps the order of the rows, so a single comparison finds a missing, an extra and a misplaced
// row.
std::vector<std::string> titles(const SettingsAudioViewController& screen) {
    std::vector<std::string> names;
    for (const auto& row : screen.rows()) names.push_back(row.name);
    return names;
}

TEST(SettingsAudioTest, RowsByEditionAndInput) {
    for (bool enterprise : {false, true}) {
        test::UiHarness::Setup setup;
        setup.enterprise = enterprise;
        test::UiHarness ui(setup);
        Fixture f(ui);
        EXPECT_EQ(ui.visibleScreen(), SettingsAudioViewController::kVisibleScreenCode);
        std::vector<std::string> expected;
        for (const char* key : {"details_bluetooth", "mix_other_audio", "audio_speaker_mode", "playback_amplifier",
                                "recording_amplifier", "microphone_gain"}) {
            // The enterprise edition has no speaker mode row, which leaves five rows, or four
            // where the input gain is missing too.
            if (enterprise && std::string(key) == "audio_speaker_mode") continue;
            // Whether the gain can be set depends on the audio input, so the test asks the same
            // helper instead of assuming an answer.
            if (!AudioHelperEx::instance().inputGainAvailable() && std::string(key) == "microphone_gain") continue;
            expected.push_back(SystemHelper::localize(key));
        }
        EXPECT_EQ(titles(*f.screen), expected) << enterprise;
        if (!enterprise) ui.saveScreen("settings_audio");
    }
}

TEST(SettingsAudioTest, SlidersStoreWholeDecibelsAndTheGain) {
    test::UiHarness ui;
    Fixture f(ui);
    auto& table = *f.screen->tableAudio();
    // Finds a row by its slider title, as a missing gain row makes fixed indexes unreliable. The
    // result is null when no row has the title.
    auto cellTitled = [&](const char* key) -> std::shared_ptr<SettingsTableViewCell> {
        for (int64_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
            auto cell = f.cell(table, 0, row);
            if (cell && cell->labelSlider->text == SystemHelper::localize(key)) return cell;
        }
        return nullptr;
    };
    auto* config = TovikConfig::get();
    struct Case {
        const char* key;
        double value;
        std::string shown;
        // A function and not a value, because the setting must be read after the slider has moved
        // and not when the table of cases is built.
        std::function<double()> stored;
        double expected;
    };
    // Decibels lose their fraction toward zero: -3.7 becomes -3, not -4, and 12.9 becomes 12. The
    // gain is stored in full as 0.456 and rounded only for display, to 0.46.
    const Case cases[] = {
        {"recording_amplifier", -3.7, "-3 dB", [config] { return config->getRecordAmplifierGain(); }, -3},
        {"playback_amplifier", 12.9, "12 dB", [config] { return config->getPlaybackAmplifierGain(); }, 12},
        {"microphone_gain", 0.456, "0.46", [config] { return config->getMicrophoneGain(); }, 0.456},
    };
    for (const Case& c : cases) {
        auto cell = cellTitled(c.key);
        if (cell == nullptr && std::string(c.key) == "microphone_gain") continue;  // no input gain here
        ASSERT_NE(cell, nullptr) << c.key;
        cell->sliderVolume->setValue(c.value);
        // Setting the value does not report a move by itself, so the handler is called as a drag
        // would do.
        cell->sliderMove();
        EXPECT_EQ(cell->labelSliderInfo->text, c.shown) << c.key;
        EXPECT_EQ(cell->sliderVolume->accessibilityValue, c.shown) << c.key;
        EXPECT_NEAR(c.stored(), c.expected, 1e-6) << c.key;
        // The release leads to a reload, and the new cell must show the same text, this time
        // derived from the stored value.
        cell->onSliderDoneMoving();
        ui.pump();
        EXPECT_EQ(cellTitled(c.key)->labelSliderInfo->text, c.shown) << c.key << " after the reload";
    }
}

TEST(SettingsAudioTest, OnOffChoicesStoreAndApplyAndTheBackButtonChangesNothing) {
    test::UiHarness ui;
    auto* config = TovikConfig::get();
    config->setSpeakerMode(false);
    Fixture f(ui);
    // Looks at the top screen on every call, and gives null when that is not a selection screen,
    // so it can be used before and after a push.
    auto selection = [&] {
        return std::dynamic_pointer_cast<SelectionViewController>(f.navigation->topViewController());
    };
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("audio_speaker_mode")));
    ui.advance(1);
    ASSERT_NE(selection(), nullptr);
    // Index 0 is "off", matching the speaker mode stored at the start.
    EXPECT_EQ(selection()->selection, 0);
    EXPECT_EQ(selection()->arraySelections,
              (std::vector<std::string>{SystemHelper::localize("label_off"), SystemHelper::localize("label_on")}));
    ui.saveScreen("settings_audio_speaker_mode");
    // Leaves without a choice, so the setting must still be off.
    selection()->onBackPressed();
    ui.advance(1);
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
    EXPECT_FALSE(config->speakerMode());

    ASSERT_TRUE(ui.tapText(SystemHelper::localize("audio_speaker_mode")));
    ui.advance(1);
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("label_on")));
    ui.advance(1);
    EXPECT_EQ(f.navigation->topViewController(), f.screen);
    EXPECT_TRUE(config->speakerMode());
    // Turning speaker mode on takes effect at once: the talk button disappears and the audio
    // session switches to playback.
    EXPECT_TRUE(f.screen->buttonTalk()->hidden);
    EXPECT_EQ(kit::audio::AudioSession::shared().category(), kit::audio::AudioSession::kCategoryPlayback);
    // In speaker mode a press starts nothing.
    f.screen->onButtonTalkPressed();
    // The handler was called directly, as a hidden button cannot be pressed on the screen.
    EXPECT_FALSE(f.screen->talkButtonDown());

    ASSERT_TRUE(ui.tapText(SystemHelper::localize("mix_other_audio")));
    ui.advance(1);
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("label_off")));
    ui.advance(1);
    EXPECT_FALSE(config->mixWithOthers());
}

TEST(SettingsAudioTest, ScreenReaderSelectionFlipsTheBluetoothSwitch) {
    for (bool reader : {false, true}) {
        test::UiHarness::Setup setup;
        setup.screenReader = reader;
        test::UiHarness ui(setup);
        // Starts as on, so a flip shows as off: with a screen reader the setting ends as false,
        // without one it stays true.
        TovikConfig::get()->setBlueTooth(true);
        Fixture f(ui);
        ASSERT_TRUE(f.selectRow(*f.screen->tableAudio(), 0, 0));
        EXPECT_EQ(TovikConfig::get()->blueTooth(), !reader) << reader;
    }
}

// The microphone test on the virtual device: the sample records while the button is
// held and plays on release.
class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tovik::setMicrophoneEnabled(true);
        // A steady tone stands in for a voice, so the recorder has input that is not silence.
        kit::audio::AudioDevice::instance().virtualBackend()->setInputGenerator([](std::int64_t frame, double rate) {
            // frame / rate is the time in seconds, which makes this a 300 Hz sine whatever the
            // rate: at 48000 frames a second one period takes 160 frames. The peak of 6000 stays
            // well within 16 bits.
            return static_cast<int16_t>(6000 * std::sin(2 * M_PI * 300 * double(frame) / rate));
        });
        // In speaker mode the talk button is hidden and a press starts nothing, so it must be off
        // before the screen is built.
        TovikConfig::get()->setSpeakerMode(false);
        f = std::make_unique<Fixture>(ui);
    }
    // Moves the clock by clockStep on every try, so timers on the screen run while the audio
    // catches up. The try is given up after 20 s.
    bool until(const std::function<bool()>& done, double clockStep = 0.05) {
        return test::eventually(
            [&] {
                ui.advance(clockStep);
                return done();
            },
            20.0);
    }
    PlayerRecorderHelper& recorder() const { return *f->screen->playerRecorder(); }
    LevelMeterView& meter() const { return *f->screen->levelMeter(); }
    bool press() { return ui.press(f->screen->buttonTalk()); }

    // Declared before f, so the harness exists when SetUp builds the screen and outlives it on the
    // way out.
    test::UiHarness ui;
    std::unique_ptr<Fixture> f;
};

TEST_F(MicrophoneTest, RecordsRedWhileHeldAndPlaysGreenOnRelease) {
    ASSERT_TRUE(press());
    EXPECT_TRUE(f->screen->talkButtonDown());
    // The press is noted at once, but recording begins later; the meter becoming visible is the
    // sign that it has.
    ASSERT_TRUE(until([&] { return !meter().hidden; })) << "the recorder started";
    EXPECT_TRUE(recorder().isRecording());
    EXPECT_EQ(meter().bandsColor(), kit::Color::rgb255(205, 0, 0));
    // Waits for recorded length and not for elapsed time, so the release has a real sample to
    // play.
    ASSERT_TRUE(until([&] { return recorder().totalPlaybackTime() >= 1; })) << "a second of voice";
    ui.saveScreen("settings_audio_recording");
    ui.release();
    ASSERT_TRUE(until([&] { return recorder().isPlaying(); })) << "the release plays the sample";
    // Polled on its own, as the meter may turn green somewhat later than the recorder reports
    // playing.
    ASSERT_TRUE(until([&] { return meter().bandsColor() == kit::Color::rgb255(129, 215, 63); }));
    ASSERT_TRUE(until([&] { return !recorder().isPlaying() && meter().hidden; })) << "the sample ends";
}

TEST_F(MicrophoneTest, AReleaseBeforeTheRecorderStartsLeavesTheMicrophoneOff) {
    ASSERT_TRUE(press());
    // Holds the button for just 0.1 s, so the release comes while the recorder is still getting
    // ready.
    ui.advance(0.1);
    ui.release();
    EXPECT_FALSE(f->screen->talkButtonDown());
    // Leaves time for the encoder to become ready after the release, the moment at which a
    // recording could wrongly begin.
    ui.advance(2);
    EXPECT_FALSE(recorder().isRecording()) << "the encoder's late readiness started nothing";
    EXPECT_TRUE(meter().hidden);
    EXPECT_FALSE(f->screen->testTimerRunning());
    // The sample it played holds nothing: its playback ends at once.
    EXPECT_TRUE(until([&] { return !recorder().isPlaying(); }));
}

TEST_F(MicrophoneTest, RecordingStopsAtTheFirstTickAfterThirtySeconds) {
    ASSERT_TRUE(press());
    ASSERT_TRUE(until([&] { return !meter().hidden; }));
    // Taken once the meter shows, which can be slightly after recording began, so the measured
    // time may come out a little short.
    const double started = kit::Clock::nowSinceReferenceDate();
    // Each step waits until the recorder has caught up with the last one, so that a slow
    // machine's lag in reporting the stop does not count as recorded time.
    ASSERT_TRUE(test::stepWhenIdle(
        [&] {
            ui.pump();
            return !recorder().isRecording();
        },
        SettingsAudioViewController::kMaxRecordSeconds + 5, 0.1));
    const double recorded = kit::Clock::nowSinceReferenceDate() - started;
    // The lower bound allows for that late start of the measurement, and the upper one for the
    // tick at which the limit is noticed.
    EXPECT_GE(recorded, SettingsAudioViewController::kMaxRecordSeconds - 0.1);
    EXPECT_LE(recorded, SettingsAudioViewController::kMaxRecordSeconds + 0.5);
    // The limit stops the recorder but not the hold, so the release below still has to start
    // playback.
    EXPECT_TRUE(f->screen->talkButtonDown()) << "the button is still held";
    ui.release();
    EXPECT_TRUE(until([&] { return recorder().isPlaying(); }));
}

// A press drops the sample that plays, so its playback ends; the release plays the
// newest sample.
TEST_F(MicrophoneTest, APressWhileTheLastSamplePlaysRecordsANewOne) {
    ASSERT_TRUE(press());
    // The first sample is made at least 3 s long and the second one shorter, so that the length
    // alone tells them apart at the end.
    ASSERT_TRUE(until([&] { return recorder().totalPlaybackTime() >= 3; }));
    ui.release();
    ASSERT_TRUE(until([&] { return recorder().isPlaying(); }));
    ASSERT_TRUE(press());
    // isRecording() is needed here as well: the length of the old sample, over 3 s, would satisfy
    // the second condition by itself.
    ASSERT_TRUE(until([&] { return recorder().isRecording() && recorder().totalPlaybackTime() >= 2; }));
    ui.release();
    ASSERT_TRUE(until([&] { return recorder().isPlaying(); }));
    EXPECT_TRUE(until([&] { return meter().bandsColor() == kit::Color::rgb255(129, 215, 63); }));
    // What plays is the newest sample, not the 3 s one before it. Its length is read
    // from its packets: a playback's length in real time stretches under load.
    EXPECT_GE(recorder().totalPlaybackTime(), 2);
    // A playback of the first sample would report 3 s or more and fail here.
    EXPECT_LT(recorder().totalPlaybackTime(), 3) << "the newest sample's length";
    // Waits for the end of playback, so the test does not finish while the sample still plays.
    ASSERT_TRUE(until([&] { return !recorder().isPlaying(); }));
}

}  // namespace
}  // namespace tovik
