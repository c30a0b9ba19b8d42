// The client's window as a new user uses it: from the options' alert settings the
// incoming-message alert gets a sound from testnet's list and then a half-second
// piece of a song from the music library, cut in the sound editor by mouse, and
// both play; in the enterprise edition the menu's profile button opens the custom
// status, whose text typed on the keyboard reaches the supernode on Done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CustomSoundUrl.h"
#include "app/TovikAppDelegate.h"
#include "audio/AlertSoundType.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/clock/Clock.h"
#include "kit/media/MediaLibrary.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "ui/common/Slydeck.h"
#include "ui/settings/CustomAlertsViewController.h"
#include "ui/settings/CustomStatusViewController.h"
#include "ui/settings/SettingsTableViewCell.h"
#include "ui/settings/SoundEditorViewController.h"
#include "ui/settings/SoundSelectionViewController.h"
#include "ui/settings/TovikSoundsViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// One MPEG-1 layer III frame at 128 kbit/s and 44.1 kHz lasts 1152 samples, 417 bytes.
constexpr std::size_t kFrameBytes = 417;

// Each frame is a short header followed by zeros, so frames have equal length and the size of a
// cut tells how many it kept. 100 frames make 41,700 bytes and about 2.6 seconds, well over the
// half second cut later.
void writeSong(const fs::path& file, int frames) {
    std::vector<uint8_t> song;
    for (int i = 0; i < frames; ++i) {
        std::vector<uint8_t> frame(kFrameBytes, 0);
        frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90;
        song.insert(song.end(), frame.begin(), frame.end());
    }
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when the function returns.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
}

// Pass as from the size of the played list taken before the action under test; with 3, only the
// fourth and later entries count. The clamp keeps the start iterator within the list if it is
// shorter than that. Only the file name is compared, so the folder a sound was played from does
// not matter.
bool playedSince(std::size_t from, const std::string& fileName) {
    const auto played = kit::audio::SoundPlayer::played();
    return std::any_of(played.begin() + std::ptrdiff_t(std::min(from, played.size())), played.end(),
                       [&](const kit::audio::PlayedSound& sound) { return fs::path(sound.source).filename() == fileName; });
}

class WindowAlertSoundsTest : public WindowProgramFixture {
protected:
    // The edition is static state that outlives a test. Resetting it here also covers a test that
    // an ASSERT ended early.
    void TearDown() override {
        Version::setMesh(false);
        WindowProgramFixture::TearDown();
    }
    // The name the sound selection's one row shows.
    static std::string soundName(SoundSelectionViewController& selection) {
        // An empty name stands for a row that has no cell yet, so the waits below can poll this
        // while the screen is changing.
        const auto cell = selection.tableSounds()->cellForRowAtIndexPath({0, 0});
        return cell ? cell->textLabel->text : std::string();
    }
};

TEST_F(WindowAlertSoundsTest, TheIncomingAlertGetsAServiceSoundThenAPieceOfASongAndBothPlay) {
    fs::create_directories(kit::MediaLibrary::folder());
    // The song has to be in the library's folder before the picker is opened further down.
    writeSong(kit::MediaLibrary::folder() / "Song.mp3", 100);
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    const auto alerts = customAlertsFromTheOptions(stack);
    ASSERT_NE(alerts, nullptr);
    ui_->saveScreen("window-custom-alerts");

    // The incoming message's row: its detail button, at the row's right end.
    const auto row = ui_->findByText(SystemHelper::localize("alert_incoming"));
    ASSERT_NE(row, nullptr) << ui_->tree();
    const auto cell = alerts->tableAlertSounds()->cellForRowAtIndexPath({0, 2});
    ASSERT_NE(cell, nullptr);
    // Aims 12 points in from the right edge at half height: in a cell 320 by 44 that is (308, 22),
    // converted to window coordinates for the mouse.
    click(cell->convertPointToView({cell->bounds().width() - 12, cell->bounds().height() / 2}, nullptr));
    // Kept for the whole test: later waits compare the stack's top with this same object to know
    // that the sound list or the editor has been left.
    std::shared_ptr<SoundSelectionViewController> selection;
    ASSERT_TRUE(pumpUntil([&] {
        selection = std::dynamic_pointer_cast<SoundSelectionViewController>(stack->topViewController());
        return selection && Tovik::getVisibleScreen() == SoundSelectionViewController::kVisibleScreenCode;
    }, 5)) << ui_->tree();
    EXPECT_EQ(selection->soundType(), AlertSoundIncoming);
    ui_->saveScreen("window-sound-selection");

    // The service's list: Chime is offered for incoming messages.
    const auto service = clickTextFor<TovikSoundsViewController>(*stack, SystemHelper::localize("button_tovik_sounds"));
    ASSERT_NE(service, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return centreOfText("Chime").has_value(); })) << ui_->tree();
    ui_->saveScreen("window-service-sounds");
    settle();
    // Counted just before the click, so that a sound played earlier cannot satisfy the check for
    // Chime.
    std::size_t before = kit::audio::SoundPlayer::played().size();
    click(*centreOfText("Chime"));
    ASSERT_TRUE(pumpUntil([&] {
        // Each poll also moves the kit's clock on, so that whatever waits on that clock can
        // proceed while the window is pumped.
        kit::Clock::advance(0.1);
        return stack->topViewController() == selection && soundName(*selection) == "Chime";
    }, 15)) << ui_->tree();
    EXPECT_TRUE(Tovik::getClient()->alerter()->isCustom(AlertSoundIncoming));
    EXPECT_TRUE(pumpUntil([&] { return playedSince(before, "Chime.wav"); }));
    settle();
    ui_->saveScreen("window-sound-selection-chime");

    // The music library's song, cut to half a second in the editor.
    const auto library = centreOfText(SystemHelper::localize("button_music_library"));
    ASSERT_TRUE(library) << ui_->tree();
    click(*library);
    std::shared_ptr<kit::ui::View> song;
    // The assignment inside the condition is intended: the poll stores the view it finds, and the
    // click below uses it.
    ASSERT_TRUE(pumpUntil([&] { return (song = ui_->findByIdentifier("media_item_Song.mp3")) != nullptr; }))
        << ui_->tree();
    ui_->saveScreen("window-song-picker");
    ASSERT_TRUE(clickView(song));
    std::shared_ptr<SoundEditorViewController> editor;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        editor = std::dynamic_pointer_cast<SoundEditorViewController>(stack->topViewController());
        // The editor being on top is not enough: the stack must also present nothing any more, or
        // the song picker could still lie over the editor and take the mouse.
        return editor && Tovik::getVisibleScreen() == SoundEditorViewController::kVisibleScreenCode &&
               deck->presentedViewController() == stack && stack->presentedViewController() == nullptr;
    }, 5)) << ui_->tree();
    // The song's title, the table's last line, shows whole above the player panel.
    const auto& details = *editor->tableDetails();
    // The title and the panel have different parent views, so both rectangles are brought to
    // window coordinates before they are compared.
    const auto songLine = details.convertRectToView(details.rectForHeaderInSection(1), nullptr);
    const auto panel = editor->viewPlayer->convertRectToView(editor->viewPlayer->bounds(), nullptr);
    EXPECT_LE(songLine.y() + songLine.height(), panel.y()) << "the panel covers the song's title";
    const auto lengthCell =
        std::dynamic_pointer_cast<SettingsTableViewCell>(editor->tableDetails()->cellForRowAtIndexPath({0, 1}));
    ASSERT_NE(lengthCell, nullptr) << ui_->tree();
    const auto& slider = *lengthCell->sliderVolume;
    // The thumb's place follows from the value's share of the slider's range: on a track from x
    // 100, 200 wide, a value of 4 in a range of 0 to 10 puts it at 180.
    const auto track = slider.convertRectToView(slider.bounds(), nullptr);
    const double thumb =
        track.x() + track.width() * (slider.value() - slider.minimumValue) / (slider.maximumValue - slider.minimumValue);
    const double middle = track.y() + track.height() / 2;
    // Letting go 30 points beyond the track pushes the slider to its end, so the result does not
    // hang on a pixel. The duration counts tenths of a second: 5.0 reads as "0.50 sec".
    drag({thumb, middle}, {track.x() + track.width() + 30, middle});
    ASSERT_TRUE(pumpUntil([&] { return editor->currentDuration() == 5.0f; })) << editor->currentDuration();
    EXPECT_EQ(editor->alertLengthText(), "0.50 sec");
    before = kit::audio::SoundPlayer::played().size();
    ASSERT_TRUE(clickView(editor->buttonPreview));
    // The preview plays the song's own file, Song.mp3; the saved cut is told apart from it below
    // by its name, Song.wav.
    EXPECT_TRUE(pumpUntil([&] { return playedSince(before, "Song.mp3"); }));
    ui_->saveScreen("window-sound-editor");

    const auto done = centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_done"));
    ASSERT_TRUE(done) << ui_->tree();
    // Taken again after the preview, so that only sounds played from Done onwards count.
    before = kit::audio::SoundPlayer::played().size();
    click(*done);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return stack->topViewController() == selection && soundName(*selection) == "Song";
    }, 15)) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return playedSince(before, "Song.wav"); }));
    // The frames that start within the first half second.
    EXPECT_EQ(fs::file_size(CustomSoundUrl::soundsFolder() / "Song.wav"), 20 * kFrameBytes);
    EXPECT_TRUE(Tovik::getClient()->alerter()->isCustom(AlertSoundIncoming));
    ui_->saveScreen("window-sound-selection-song");
}

TEST_F(WindowAlertSoundsTest, TheEnterpriseMenusProfileButtonSetsTheCustomStatus) {
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    // An ASSERT that fails inside a helper returns only from that helper, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    // The edition follows the signed-in account; this one is taken as an enterprise one.
    Version::setMesh(true);
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] { return deck->rootViewController() != nullptr; })) << ui_->tree();
    waitForPointer();
    ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    click(centreOf(deck->leftViewController()->layout()->buttonProfile));
    std::shared_ptr<kit::ui::NavigationController> stack;
    std::shared_ptr<CustomStatusViewController> status;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        // Set anew on each poll, back to null when another screen is on top, so the wait cannot
        // succeed on a stale pointer.
        status = stack ? std::dynamic_pointer_cast<CustomStatusViewController>(stack->topViewController()) : nullptr;
        return status && Tovik::getVisibleScreen() == CustomStatusViewController::kVisibleScreenCode;
    })) << ui_->tree();

    click(centreOf(status->textCustomStatus));
    // Typed keys go to whichever view has the focus, so the field must be first responder before
    // the typing starts.
    ASSERT_TRUE(pumpUntil([&] { return status->textCustomStatus->isFirstResponder(); })) << ui_->tree();
    typeKeys("at lunch");
    ASSERT_TRUE(pumpUntil([&] { return status->textCustomStatus->text == "at lunch"; }))
        << status->textCustomStatus->text;
    ui_->saveScreen("window-custom-status");
    const auto done = centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_done"));
    ASSERT_TRUE(done) << ui_->tree();
    click(*done);
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.3);
        return deck->presentedViewController() == nullptr;
    }, 5)) << ui_->tree();
    // The client holds the text as soon as the screen has closed; the request to the supernode may
    // come later and is therefore waited for separately.
    EXPECT_EQ(Tovik::getClient()->getCustomStatusText(), "at lunch");
    EXPECT_TRUE(pumpUntil([&] {
        // Fetched afresh on each poll, since the request may arrive between two of them.
        const auto requests = ui_->network()->supernode().requests();
        return std::any_of(requests.begin(), requests.end(), [](const testnet::ReceivedRequest& request) {
            // With exceptions turned off, a body that is not JSON parses to a discarded value,
            // which is_object rejects, so other kinds of requests are passed over instead of
            // ending the test.
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            return body.is_object() && body.value("status_message", "") == "at lunch";
        });
    }, 10));
}

}  // namespace
}  // namespace tovik
