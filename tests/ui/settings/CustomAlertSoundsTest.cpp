// The custom alert sounds list and the sound selection of one alert: the names, the
// plays, the server list fetched while empty, and both roads to a new sound (the
// test network's list, a piece of a music-library song).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Alerts.h"
#include "app/CustomSoundUrl.h"
#include "foundation/SystemHelper.h"
#include "config/TovikConfig.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/SystemSound.h"
#include "kit/audio/WavFile.h"
#include "kit/log/Log.h"
#include "kit/media/MediaLibrary.h"
#include "kit/ui/AlertView.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/settings/CustomAlertsViewController.h"
#include "ui/settings/SettingsScreenFixture.h"
#include "ui/settings/SoundEditorViewController.h"
#include "ui/settings/SoundSelectionViewController.h"
#include "ui/settings/TovikSoundsViewController.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// The application installs its alerter at launch.
void installAlerter() { Tovik::getClient()->setAlerter(std::make_shared<Alerts>()); }

// Switches on the test network, which `ui.network()` and the tests that fetch the server list
// depend on; a plain `Setup` is enough for tests that only play sounds.
test::UiHarness::Setup onTheNetwork(bool screenReader = false) {
    test::UiHarness::Setup setup;
    setup.network = true;
    setup.screenReader = screenReader;
    return setup;
}

// Each poll pumps the harness and sleeps 2 ms before it asks `done`, so work queued for the run
// loop is handled and other threads get time between two looks. The caller must check the result.
bool until(test::UiHarness& ui, const std::function<bool()>& done) {
    return test::eventually([&] {
        ui.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    });
}

// Whether a sound player has played a file of that name since `from`.
bool playedSince(size_t from, const std::string& fileName) {
    // `from` is a size of the played list taken earlier. It is clamped to the present size, so a
    // list that has become shorter gives an empty range: with `from` 5 and 3 sounds the search
    // starts at the end and answers false.
    const auto played = kit::audio::SoundPlayer::played();
    return std::any_of(played.begin() + std::ptrdiff_t(std::min(from, played.size())), played.end(),
                       [&](const kit::audio::PlayedSound& sound) { return fs::path(sound.source).filename() == fileName; });
}

// Dereferences without a check, so `installAlerter` must have run first.
Alerter& alerter() { return *Tovik::getClient()->alerter(); }

// A failed write ends only this helper, as ASSERT does in a void function: the test records the
// failure and goes on with its next line.
void writeTone(const fs::path& file) {
    // 800 mono samples at 8000 Hz make a tenth of a second.
    kit::audio::WavAudio tone{8000, 1, std::vector<int16_t>(800, 1000)};
    ASSERT_TRUE(kit::audio::WavFile::write(file, tone));
}

struct CustomAlertsFixture {
    // The comma expression installs the alerter before `f` builds and shows the screen, so the
    // screen never appears without one.
    explicit CustomAlertsFixture(test::UiHarness& ui) : ui(ui), f((installAlerter(), ui)) {}
    // Scrolls the row to the middle and pumps before asking for its cell, so rows below the first
    // screenful can be reached too. The result may be null, which `tapRow` and `tapDetail` turn
    // into false.
    std::shared_ptr<kit::ui::TableViewCell> cell(int64_t row) {
        auto& table = *f.screen->tableAlertSounds();
        table.scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ui.pump();
        return table.cellForRowAtIndexPath({0, row});
    }
    bool tapRow(int64_t row) {
        auto shown = cell(row);
        return shown != nullptr && ui.tap(shown->textLabel);
    }
    // Taps 10 points in from the right edge at half height, where the row opens its sound
    // selection instead of playing. True means only that the cell was found; the test has to look
    // at the navigation stack to see what the tap did.
    bool tapDetail(int64_t row) {
        auto shown = cell(row);
        if (shown == nullptr) return false;
        ui.tapAt(shown->convertPointToView({shown->bounds().width() - 10, shown->bounds().height() / 2}, nullptr));
        ui.pump();
        return true;
    }
    // Waits for the screen to stop being busy, which a failed fetch also brings about. The list
    // itself has to be checked separately.
    bool listArrived() {
        return until(ui, [&] { return !f.screen->busy(); });
    }
    // Counts the requests that reached the test server, so it needs a harness made with
    // `onTheNetwork`.
    size_t listFetches() const { return ui.network()->contentPages().pages().hits("/alerts/list").size(); }

    test::UiHarness& ui;
    test::SettingsScreenFixture<CustomAlertsViewController> f;
};

TEST(CustomAlertsTest, FourteenAlertsWithTheirSoundsNames) {
    test::UiHarness ui(onTheNetwork());
    // Needed here because `alerter()` is used before the fixture exists. The fixture then installs
    // a second `Alerts`, so the custom sound set below has to survive a change of the alerter
    // object.
    installAlerter();
    fs::create_directories(CustomSoundUrl::soundsFolder());
    writeTone(CustomSoundUrl::soundsFolder() / "My Tone.wav");
    ASSERT_TRUE(alerter().setCustomSound(CustomSoundUrl::soundsFolder() / "My Tone.wav", AlertSoundIncoming));
    CustomAlertsFixture a(ui);
    ASSERT_TRUE(a.listArrived());
    // Sound types in row order. Row and type are the same number only up to row 5: row 6 holds
    // type 11, row 7 type 6, and the last row, 13, holds type 12.
    const std::vector<int> types = {0, 1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 13, 10, 12};
    EXPECT_EQ(a.f.screen->soundTypes(), types);
    ASSERT_EQ(a.f.screen->tableAlertSounds()->numberOfRowsInSection(0), 14);
    // Row 2 is the one given a custom sound above, so it shows the file's name without its
    // extension, and the other thirteen show the default label.
    for (int64_t row = 0; row < 14; ++row) {
        const auto shown = a.cell(row);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->detailTextLabel->text,
                  row == 2 ? std::string("My Tone") : SystemHelper::localize("label_default"))
            << row;
    }
    EXPECT_EQ(a.cell(13)->textLabel->text, SystemHelper::localize("alert_new_conversation"));
    EXPECT_EQ(ui.visibleScreen(), CustomAlertsViewController::kVisibleScreenCode);
    // Scrolls back to the top, as the checks above left the table at its last row and the saved
    // picture should start with the first.
    a.cell(0);
    ui.saveScreen("custom_alerts");
}

// The alerter plays the alert's current sound whatever the alert's switch says.
TEST(CustomAlertsTest, ATapPlaysTheAlertsSoundAlsoWhenItIsSwitchedOff) {
    struct Case {
        const char* name;
        bool screenReader;
        int64_t row;
        const char* file;
    };
    // The last two cases tap the same row and differ only in the screen reader, which changes the
    // file from pttup.wav to over.wav and adds a vibration.
    const Case cases[] = {
        {"error, switched off", false, 4, "error.wav"},
        {"new conversation", false, 13, "local_notification.wav"},
        {"push-to-talk up under the screen reader", true, 1, "over.wav"},
        {"push-to-talk up", false, 1, "pttup.wav"},
    };
    for (const Case& c : cases) {
        test::UiHarness::Setup setup;
        setup.screenReader = c.screenReader;
        // A harness of its own for each case, because the screen reader setting is handed over
        // when the harness is made.
        test::UiHarness ui(setup);
        TovikConfig::get()->setAudioError(false);
        CustomAlertsFixture a(ui);
        // The lists of plays and vibrations are not tied to one harness, so their sizes are noted
        // before the tap and only what comes later counts for this case.
        const size_t before = kit::audio::SoundPlayer::played().size();
        const size_t vibrations = kit::audio::SystemSound::vibrations().size();
        ASSERT_TRUE(a.tapRow(c.row)) << c.name;
        EXPECT_TRUE(until(ui, [&] { return playedSince(before, c.file); })) << c.name;
        // Compares two truth values: the vibration count must grow with the screen reader on and
        // must stay the same with it off. It is read after the wait for the sound, when the tap
        // has been handled.
        EXPECT_EQ(kit::audio::SystemSound::vibrations().size() > vibrations, c.screenReader) << c.name;
    }
}

TEST(CustomAlertsTest, TheListIsFetchedOnlyWhileItIsEmpty) {
    test::UiHarness ui(onTheNetwork());
    // Held until the first look: the list could come while the screen is being shown.
    ui.network()->contentPages().pages().setListAnswer(testnet::ServicePages::ListAnswer::Slow);
    CustomAlertsFixture a(ui);
    EXPECT_TRUE(a.f.screen->busy());
    // Lets the held list answer go; until then the screen stays busy.
    ui.network()->contentPages().pages().releaseSlowGreetings();
    ASSERT_TRUE(a.listArrived());
    ASSERT_TRUE(a.f.screen->alertsList());
    EXPECT_EQ(a.f.screen->alertsList()->size(), 3u);
    // Row 2 carries type 2, the incoming alert, and the selection screen must open for that same
    // type.
    ASSERT_TRUE(a.tapDetail(2));
    auto selection = std::dynamic_pointer_cast<SoundSelectionViewController>(a.f.navigation->topViewController());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->soundType(), AlertSoundIncoming);
    // Going back makes the list screen appear a second time, now with three entries, so it must
    // neither turn busy nor raise the fetch count above one.
    a.f.navigation->popViewControllerAnimated(false);
    ui.pump();
    EXPECT_FALSE(a.f.screen->busy());
    EXPECT_EQ(a.listFetches(), 1u);
}

// A failed fetch answers with an empty list: the next appearance asks again.
TEST(CustomAlertsTest, AFailedFetchIsAskedAgainOnTheNextAppearance) {
    test::UiHarness other(onTheNetwork());
    // Set before the fixture is built, since showing the screen already starts the first fetch.
    other.network()->contentPages().pages().setListAnswer(testnet::ServicePages::ListAnswer::Status500);
    CustomAlertsFixture b(other);
    ASSERT_TRUE(b.listArrived());
    // The list must be present and empty: a failure is an answer without entries, not the absence
    // of an answer.
    ASSERT_TRUE(b.f.screen->alertsList());
    EXPECT_TRUE(b.f.screen->alertsList()->empty());
    // An empty controller covers the screen and is taken away again. The pump after each step lets
    // the screen disappear and appear in turn.
    b.f.navigation->pushViewController(std::make_shared<kit::ui::ViewController>(), false);
    other.pump();
    b.f.navigation->popViewControllerAnimated(false);
    other.pump();
    ASSERT_TRUE(b.listArrived());
    // The server still answers with status 500, so the second list is empty as well and only the
    // number of requests shows that the screen asked again.
    EXPECT_EQ(b.listFetches(), 2u);
}

class SoundSelection : public ::testing::Test {
protected:
    // Only the harness and the alerter are ready here. `f` stays null until a test calls `show`,
    // which leaves room to prepare files and sounds before the screen is built.
    SoundSelection() : ui(onTheNetwork()) { installAlerter(); }
    // The list is set before the fixture shows the screen. Without one, the server sound list
    // opened from here has no rows.
    void show(int type, std::vector<AlertSoundEntry> list = {}) {
        auto made = SoundSelectionViewController::initWithSoundType(type);
        made->setAlertsList(std::move(list));
        f = std::make_unique<test::SettingsScreenFixture<SoundSelectionViewController>>(ui, made);
    }
    // Name in the single row of the table, or an empty string when the row has no cell.
    std::string rowName() {
        ui.pump();
        auto shown = f->screen->tableSounds()->cellForRowAtIndexPath({0, 0});
        return shown ? shown->textLabel->text : std::string();
    }
    // Recognises the end of an import by the new name in the row. If the row already shows that
    // name it returns true at once, so importing the same title again has to be watched through
    // the file instead.
    bool importFinished(const std::string& name) {
        return until(ui, [&] { return rowName() == name; });
    }
    std::vector<AlertSoundEntry> serverList() {
        AlertSoundEntry chime;
        chime.name = "Chime";
        // The address leads to the test network, so choosing the entry runs a real download and
        // import against it.
        chime.url = ui.network()->contentPages().url("/sounds/chime.wav");
        chime.duration = 1;
        return {chime};
    }

    test::UiHarness ui;
    // Declared after `ui` so that it is destroyed first, as the fixture is built on that harness.
    std::unique_ptr<test::SettingsScreenFixture<SoundSelectionViewController>> f;
};

TEST_F(SoundSelection, TheDefaultSoundShowsUntilAServerSoundIsChosen) {
    show(AlertSoundIncoming, serverList());
    EXPECT_EQ(rowName(), SystemHelper::localize("label_default"));
    EXPECT_TRUE(f->screen->buttonSetDefault->hidden);
    EXPECT_EQ(f->screen->viewForHeaderInSection(*f->screen->tableSounds(), 0) != nullptr, true);
    EXPECT_EQ(ui.visibleScreen(), SoundSelectionViewController::kVisibleScreenCode);
    ui.saveScreen("sound_selection_default");
    ASSERT_TRUE(ui.tap(f->screen->buttonTovikSounds));
    ui.pump();
    auto list = std::dynamic_pointer_cast<TovikSoundsViewController>(f->navigation->topViewController());
    ASSERT_NE(list, nullptr);
    // Choosing a row starts the import and also returns to the selection screen, which is why the
    // name is waited for on `f->screen` and not on the list.
    ASSERT_TRUE(ui.tap(list->tableSounds()->cellForRowAtIndexPath({0, 0})->textLabel));
    ASSERT_TRUE(importFinished("Chime"));
    EXPECT_EQ(f->navigation->topViewController(), f->screen);
    EXPECT_FALSE(f->screen->buttonSetDefault->hidden);
    ui.saveScreen("sound_selection_custom");
    // Going back to the default needs no import, so the name is checked after a single pump.
    ASSERT_TRUE(ui.tap(f->screen->buttonSetDefault));
    EXPECT_EQ(rowName(), SystemHelper::localize("label_default"));
    EXPECT_TRUE(f->screen->buttonSetDefault->hidden);
    EXPECT_FALSE(alerter().isCustom(AlertSoundIncoming));
}

TEST_F(SoundSelection, LaterTypesHaveNoHeaderButWorkTheSame) {
    show(AlertSoundLocation);
    EXPECT_EQ(f->screen->viewForHeaderInSection(*f->screen->tableSounds(), 0), nullptr);
    // The title is present but empty, while the header view is null; an absent optional would fail
    // here.
    EXPECT_EQ(f->screen->titleForHeaderInSection(*f->screen->tableSounds(), 0), std::optional<std::string>(""));
    EXPECT_EQ(rowName(), SystemHelper::localize("label_default"));
    ASSERT_TRUE(ui.tap(f->screen->buttonTovikSounds));
    ui.pump();
    auto list = std::dynamic_pointer_cast<TovikSoundsViewController>(f->navigation->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableSounds()->numberOfRowsInSection(0), 0);
    // Leaving the list without a choice must not change the alert's sound.
    list->onBackPressed();
    ui.pump();
    EXPECT_EQ(f->navigation->topViewController(), f->screen);
    EXPECT_FALSE(alerter().isCustom(AlertSoundLocation));
}

// Picker, editor and import: a piece of an MP3 song becomes the alert's sound.
TEST_F(SoundSelection, APieceOfASongFromTheMusicLibrary) {
    fs::create_directories(kit::MediaLibrary::folder());
    std::vector<uint8_t> song;
    for (int i = 0; i < 100; ++i) {
        // Each frame is 417 bytes, zero apart from its first three, and 100 of them make a song of
        // 41,700 bytes. The equal lengths let the size checks below count frames.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
        song.insert(song.end(), frame.begin(), frame.end());
    }
    // The stream is a temporary, closed at the end of this statement, so the song is complete on
    // disk before the picker opens.
    std::ofstream(kit::MediaLibrary::folder() / "Song.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
    show(AlertSoundIncoming);
    ASSERT_TRUE(ui.tap(f->screen->buttonMusicLibrary));
    ui.pump();
    ui.saveScreen("sound_selection_picker");
    ASSERT_TRUE(ui.pickSong("Song.mp3"));
    ui.pump();
    auto editor = std::dynamic_pointer_cast<SoundEditorViewController>(f->navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    // Taken just before Done, so a sound played earlier cannot pass for the one played after the
    // import.
    const size_t before = kit::audio::SoundPlayer::played().size();
    ASSERT_TRUE(ui.tapBarButton(f->navigation, SystemHelper::localize("button_done")));
    ASSERT_TRUE(importFinished("Song"));
    const fs::path file = CustomSoundUrl::soundsFolder() / "Song.wav";
    // 2.5 tenths are raised to 0.3 s: the frames that start before it.
    EXPECT_EQ(fs::file_size(file), 12u * 417u);
    EXPECT_FALSE(fs::exists(CustomSoundUrl::soundsFolder() / "Song.mov"));
    EXPECT_TRUE(until(ui, [&] { return playedSince(before, "Song.wav"); }));
    EXPECT_FALSE(f->screen->buttonSetDefault->hidden);

    // The same title again replaces the earlier file.
    f->screen->exportAssetAtURL("ipod-library://item/Song.mp3", "Song", 1, 5);
    // Start 1 and length 5 are tenths: the piece runs from 0.1 s to 0.6 s. At about 26.12 ms a
    // frame, frames 4 (0.104 s) to 22 (0.575 s) start inside it, which makes 19. The size differs
    // from the earlier 12 frames, so the old file cannot satisfy the wait.
    EXPECT_TRUE(until(ui, [&] { return fs::exists(file) && fs::file_size(file) == 19u * 417u; }));
}

// A song the exporter cannot copy (an M4A) under the title of the current sound: the
// alert tells so, and the earlier file stays the alert's sound.
TEST_F(SoundSelection, AFailedImportKeepsTheEarlierSoundOfThatTitle) {
    fs::create_directories(kit::MediaLibrary::folder());
    fs::create_directories(CustomSoundUrl::soundsFolder());
    const fs::path earlier = CustomSoundUrl::soundsFolder() / "Song.wav";
    writeTone(earlier);
    const auto before = fs::file_size(earlier);
    const std::vector<uint8_t> movie = {0, 0, 0, 12, 'f', 't', 'y', 'p', 'M', '4', 'A', ' '};
    std::ofstream(kit::MediaLibrary::folder() / "Song.m4a", std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    // The earlier file is made the current sound before the screen is shown, so the row reads
    // "Song" from the start.
    ASSERT_TRUE(alerter().setCustomSound(earlier, AlertSoundIncoming));
    show(AlertSoundIncoming);
    struct Case {
        const char* url;
        const char* title;
    };
    // Three ways to fail: a file with no audio in it, a song this test never puts in the library,
    // and a title that yields no file name. All must end in the same alert.
    for (const Case& c : {Case{"ipod-library://item/Song.m4a", "Song"}, Case{"ipod-library://item/Song.mp3", "Song"},
                          Case{"ipod-library://item/Song.m4a", ".."}}) {
        f->screen->exportAssetAtURL(c.url, c.title, 0, 5);
        ASSERT_TRUE(until(ui, [&] { return ui.visibleAlert() != nullptr; })) << c.url << " " << c.title;
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message, SystemHelper::localize("text_failed_to_import_sound"));
        ui.saveScreen("sound_selection_failed_import");
        // Dismissed in every round; an alert left standing would satisfy the next round's wait
        // before its import had failed.
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
        // Existence is asserted first because `file_size` throws for a missing file.
        ASSERT_TRUE(fs::exists(earlier)) << c.url;
        EXPECT_EQ(fs::file_size(earlier), before);
        // No partly written file may stay behind next to the kept sound.
        EXPECT_FALSE(fs::exists(CustomSoundUrl::soundsFolder() / "Song.wav.part"));
        EXPECT_TRUE(alerter().isCustom(AlertSoundIncoming));
        EXPECT_EQ(rowName(), "Song");
    }
}

// A title is made one file name inside the sounds folder before anything there is removed.
TEST_F(SoundSelection, SongTitlesNeverLeaveTheSoundsFolder) {
    fs::create_directories(kit::MediaLibrary::folder());
    writeTone(kit::MediaLibrary::folder() / "tone.wav");
    // This is the place a title of "../evil" would reach if it were used as a path; the last line
    // of the test checks that the file is still there.
    writeTone(CustomSoundUrl::soundsFolder().parent_path() / "evil.wav");
    show(AlertSoundIncoming);
    struct Case {
        const char* title;
        const char* file;
    };
    // Slashes become underscores and leading dots are dropped: "../../x/.." turns into
    // ".._.._x_..", then "_.._x_..", and with the extension "_.._x_...wav".
    for (const Case& c : {Case{"../evil", "_evil.wav"}, Case{"a/b", "a_b.wav"}, Case{"../../x/..", "_.._x_...wav"}}) {
        f->screen->exportAssetAtURL("ipod-library://item/tone.wav", c.title, 0, 5);
        EXPECT_TRUE(until(ui, [&] { return fs::exists(CustomSoundUrl::soundsFolder() / c.file); })) << c.title;
    }
    // Opened after the loop, so it holds only what the call with ".." logs. Nothing remains of
    // that title once its dots are dropped, and the refusal is expected in the log as soon as the
    // call returns.
    kit::log::Capture log;
    f->screen->exportAssetAtURL("ipod-library://item/tone.wav", "..", 0, 5);
    EXPECT_TRUE(log.contains("[SSVC] No file name can be made of the title .."));
    std::string error;
    EXPECT_TRUE(kit::audio::WavFile::read(CustomSoundUrl::soundsFolder().parent_path() / "evil.wav", error));
}

}  // namespace
}  // namespace tovik
