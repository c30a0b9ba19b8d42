// The sound editor: the length slider per alert type, the preview on the clock, and
// exactly one answer to its delegate.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/SystemHelper.h"
#include "kit/audio/WavFile.h"
#include "kit/media/MediaLibrary.h"
#include "ui/settings/SettingsScreenFixture.h"
#include "ui/settings/SoundEditorViewController.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Keeps each answer in order, so that the tests can check how many came as well as what they held.
struct Answers : SoundEditorDelegate {
    void soundEditorViewController(SoundEditorViewController&, int64_t position, float duration,
                                   const kit::MediaItem& item) override {
        calls.push_back({position, duration, item.title});
    }
    struct Call {
        int64_t position;
        float duration;
        std::string title;
    };
    std::vector<Call> calls;
};

// Writes a mono song of constant samples at 8000 per second, 160000 of them for 20 seconds, and
// looks it up again by its link. The file must be written before the lookup, whose result is used
// without a check. The name is always the same, so a later call replaces the file, and "tune" is
// the title the answers carry.
kit::MediaItem songOfSeconds(int seconds) {
    fs::create_directories(kit::MediaLibrary::folder());
    const fs::path file = kit::MediaLibrary::folder() / "tune.wav";
    kit::audio::WavAudio audio{8000, 1, std::vector<int16_t>(std::size_t(8000 * seconds), 500)};
    EXPECT_TRUE(kit::audio::WavFile::write(file, audio));
    return *kit::MediaLibrary::itemForURL("ipod-library://item/tune.wav");
}

// The song is written while the screen is being constructed, so the editor starts with an item
// that exists. The harness passed in must outlive this fixture.
struct EditorFixture {
    EditorFixture(test::UiHarness& ui, int type)
        : f(ui, SoundEditorViewController::initWithMediaItem(songOfSeconds(20), type)) {
        f.screen->delegate = answers;
    }
    // Row 0 holds the information text and row 1 the slider.
    std::shared_ptr<SettingsTableViewCell> lengthCell() { return f.cell(*f.screen->tableDetails(), 0, 1); }

    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    test::SettingsScreenFixture<SoundEditorViewController> f;
};

TEST(SoundEditorTest, TheLengthSliderAndItsInformationFollowTheAlertType) {
    struct Case {
        int type;
        double maximum;
        const char* start;
        const char* upTo;  // the information's length, single-spaced
    };
    // The slider counts tenths of a second and starts at half its maximum: 10 stands for 1.00 sec
    // with a start at 0.50, and 5 for 0.50 sec with a start at 0.25.
    for (const Case& c : {Case{5, 10, "0.50 sec", "up to a second."}, Case{11, 10, "0.50 sec", "up to a second."},
                          Case{1, 5, "0.25 sec", "up to half a second."}, Case{2, 5, "0.25 sec", "up to half a second."}}) {
        test::UiHarness ui;
        EditorFixture e(ui, c.type);
        const auto info = e.f.screen->tableDetails()->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(info, nullptr) << c.type;
        // The word after the length is part of the search, so the text must go on right behind it
        // with a single space.
        EXPECT_NE(info->textLabel->text.find(std::string("choose its length: ") + c.upTo + " Preview"),
                  std::string::npos)
            << "\"" << info->textLabel->text << "\"";
        auto cell = e.lengthCell();
        ASSERT_NE(cell, nullptr) << c.type;
        EXPECT_EQ(cell->sliderVolume->minimumValue, 1.0) << c.type;
        EXPECT_EQ(cell->sliderVolume->maximumValue, c.maximum) << c.type;
        EXPECT_EQ(cell->labelSliderInfo->text, c.start) << c.type;
        EXPECT_EQ(cell->sliderVolume->accessibilityValue, c.start) << c.type;
        EXPECT_EQ(cell->labelSlider->text, SystemHelper::localize("label_alert_length"));
        cell->sliderVolume->setValue(c.maximum);
        // The move is reported by hand, as the cell would do for a finger; the label is checked
        // after this call.
        e.f.screen->settingsTableViewSliderMove(*cell);
        EXPECT_EQ(cell->labelSliderInfo->text, c.maximum == 10 ? "1.00 sec" : "0.50 sec") << c.type;
        if (c.type == 5) ui.saveScreen("sound_editor");
    }
}

TEST(SoundEditorTest, DoneAnswersOnceAndBackNotAtAll) {
    test::UiHarness ui;
    {
        EditorFixture e(ui, 2);
        // Between two seconds on purpose: the answer carries 7, so the position is cut to the
        // whole second and not rounded to 8.
        e.f.screen->sliderSongPosition->setValue(7.8);
        ASSERT_TRUE(ui.tapBarButton(e.f.navigation, SystemHelper::localize("button_done")));
        // After the first answer, neither another Done nor a back press may add a second one.
        e.f.screen->soundSelected();
        e.f.screen->onBackPressed();
        ASSERT_EQ(e.answers->calls.size(), 1u);
        EXPECT_EQ(e.answers->calls[0].position, 7);
        // The duration comes in slider units: 2.5 tenths is the 0.25 sec that this type starts
        // with.
        EXPECT_FLOAT_EQ(e.answers->calls[0].duration, 2.5f);
        EXPECT_EQ(e.answers->calls[0].title, "tune");
    }
    EditorFixture back(ui, 2);
    // The reverse order: once back was pressed, a late Done must stay without an answer.
    back.f.screen->onBackPressed();
    back.f.screen->soundSelected();
    ui.pump();
    EXPECT_TRUE(back.answers->calls.empty());
}

// The preview plays the chosen length from the chosen second, then stops by itself;
// a pause keeps the second for the next preview.
TEST(SoundEditorTest, PreviewStopsOnTheClockAndPauseKeepsThePosition) {
    test::UiHarness ui;
    EditorFixture e(ui, 5);
    auto& editor = *e.f.screen;
    ASSERT_TRUE(ui.tap(editor.buttonPreview));
    EXPECT_TRUE(editor.playing());
    EXPECT_EQ(editor.buttonPlay->titles[kit::ui::ControlState::Normal], SystemHelper::localize("label_pause"));
    // Type 5 starts with a length of 0.50 sec, so 0.6 s is just past the end of the preview.
    ui.advance(0.6);
    EXPECT_FALSE(editor.playing());
    EXPECT_EQ(editor.buttonPlay->titles[kit::ui::ControlState::Normal], SystemHelper::localize("label_play"));

    ASSERT_TRUE(ui.tap(editor.buttonPlay));
    // Far longer than a preview may last, so Play has to run on without the preview's stop.
    ui.advance(3.2);
    ASSERT_TRUE(ui.tap(editor.buttonPlay));
    EXPECT_FALSE(editor.playing());
    EXPECT_EQ(editor.seekValue(), 3);
    EXPECT_EQ(editor.labelCurrent->text, SystemHelper::localize("label_position") + " " + SystemHelper::durationString(3));
    ASSERT_TRUE(ui.tap(editor.buttonPreview));
    EXPECT_TRUE(editor.playing());
    // Longer than the longest length the slider allows, 1.00 sec, so the preview must have ended
    // by now.
    ui.advance(1.1);
    EXPECT_FALSE(editor.playing());
}

TEST(SoundEditorTest, ATypeWithoutATitleShowsNoSections) {
    test::UiHarness ui;
    // Without sections there is no slider row, yet Done still answers, with the length of 2.5 that
    // the editor holds by itself.
    EditorFixture e(ui, 13);
    EXPECT_EQ(e.f.screen->tableDetails()->numberOfSections(), 0);
    ASSERT_TRUE(ui.tapBarButton(e.f.navigation, SystemHelper::localize("button_done")));
    ASSERT_EQ(e.answers->calls.size(), 1u);
    EXPECT_FLOAT_EQ(e.answers->calls[0].duration, 2.5f);
}

}  // namespace
}  // namespace tovik
