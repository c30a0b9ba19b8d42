// The own profile's picture menu, the QR code in the picture's place and the
// greeting recorded for at most a minute.
#include <string>
#include <vector>

#include <fstream>
#include <iterator>

#include "OwnProfileFixture.h"
#include "audio/PlayerRecorderHelper.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "drivers/SourceFolders.h"
#include "media/Pixstash.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/camera/QrCode.h"
#include "kit/device/Device.h"
#include "kit/graphics/Color.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"

namespace tovik::test {
namespace {

using Screen = UpdateUserInfoViewController;

// Exercises the editor's media paths end to end: the picture menu and its choices, the QR code
// swap, and the greeting's recording, download, playback and deletion. SetUp puts an image in the
// photo library and grants access to it; a stored picture or greeting is added to the profile list
// before open(), so that the editor starts from it. Tests act by taps or by calling button
// handlers, then check the editor's state and, through savedUpload or the server's requests, what
// the profile server was sent. Recording and downloading take their own time, so their results are
// awaited, not read at once.
class OwnProfileMedia : public OwnProfileFixture {
protected:
    void SetUp() override {
        OwnProfileFixture::SetUp();
        kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::Authorized);
        // The library reports the save through the callback, so SetUp waits for the flag; without
        // the wait pickThePhoto could find no assets.
        bool saved = false;
        kit::PhotoLibrary::saveImage(kit::Image::filled({400, 300}, kit::Color::rgb255(200, 40, 40)),
                                     [&saved](const std::string&) { saved = true; });
        ASSERT_TRUE(waitFor([&saved] { return saved; }));
    }
    // A shown menu is left to hide by itself first: one that was about to hide would go
    // in the middle of a choice (how far the clock is by now depends on the load).
    void showMenu() {
        // Twenty steps of half a second give ten seconds, twice the menu's five. The menu must be
        // hidden before the next line because the picture button toggles it: pressed while the
        // menu shows, it would hide it.
        for (int i = 0; i < 20 && !editor->viewMenu()->hidden; ++i) ui->advance(0.5);
        editor->onButtonProfilePicture();
        ui->advance(0.2);
    }
    // Goes the whole way a person does: menu, camera button, then the entry of the sheet titled by
    // the key. False means that a tap found no target.
    bool choose(const char* key) {
        showMenu();
        if (!ui->tap(editor->buttonCamera())) return false;
        return ui->tapAlertButton(SystemHelper::localize(key));
    }
    bool pickThePhoto() {
        if (!choose("menu_choose_existing")) return false;
        ui->advance(0.5);
        const auto photos = kit::PhotoLibrary::assets();
        // The empty check has to come first, since front() on an empty list is undefined. Half a
        // second before and after lets the picker open and close.
        if (photos.empty() || !ui->pickPhoto(photos.front().path.filename().string())) return false;
        ui->advance(0.5);
        return true;
    }
    // amy's stored profile names a greeting the profile server serves (none when
    // the server holds none for her).
    std::string storeGreeting(bool served) {
        auto& profiles = network().profileServer();
        // The server makes up the address itself when it stores a voice, so even the unserved case
        // stores one, under bob, to get an address of the right form.
        profiles.setVoice(served ? kUser : "bob", false, wav, "wav");
        std::string url = profiles.profile(served ? kUser : "bob", false)->value("voice", std::string());
        // Only the user part changes, five characters for five: "/bob/" becomes "/amy/". The
        // address then looks like amy's own, but the server has no voice behind it.
        if (!served) url.replace(url.find("/bob/"), 5, "/amy/");
        auto stored = UserProfile::initWithContactName(kUser);
        stored->setVoiceUrl(url);
        Tovik::getProfileList()->addProfile(stored, false);
        return url;
    }
    // The same button starts and stops, so a second call while a greeting plays ends it.
    void play() {
        const auto cell = editor->getVoiceCell();
        ASSERT_NE(cell, nullptr);
        cell->onButtonPlay();
        ui->pump();
    }
    // A file that cannot be opened gives an empty vector, not an error; the download test
    // therefore checks wav before it relies on it.
    static std::vector<uint8_t> fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const std::vector<uint8_t> wav = fileBytes(test::resourcesFolder().string() + "/sounds/alert.wav");

    // The upload's body once the editor has closed.
    json savedUpload() {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. With no
        // upload the result is a null json, for which contains() is false.
        EXPECT_TRUE(save());
        EXPECT_TRUE(waitFor([this] { return !opener->finishes.empty(); }));
        const auto uploads = profileRequests("update_profile");
        return uploads.empty() ? json() : uploads.back().body;
    }
};

// Without a camera the entries move up by one: index 0 means the library instead of the camera,
// and index 2, the removal with a camera, falls to the cancel button.
TEST(OwnProfilePictureMenu, ItsChoicesFollowTheCamera) {
    using C = Screen::PictureChoice;
    EXPECT_EQ(Screen::pictureChoiceAt(0, true), C::kChoiceCamera);
    EXPECT_EQ(Screen::pictureChoiceAt(1, true), C::kChoiceLibrary);
    EXPECT_EQ(Screen::pictureChoiceAt(2, true), C::kChoiceRemove);
    EXPECT_EQ(Screen::pictureChoiceAt(0, false), C::kChoiceLibrary);
    EXPECT_EQ(Screen::pictureChoiceAt(1, false), C::kChoiceRemove);
    EXPECT_EQ(Screen::pictureChoiceAt(2, false), C::kChoiceNone) << "the cancel button without a camera";
    EXPECT_EQ(Screen::pictureChoiceAt(3, true), C::kChoiceNone);
}

TEST_F(OwnProfileMedia, WithoutACameraTheMenuOffersTwoChoices) {
    auto facts = kit::Device::facts();
    // Only this fact is changed in the copy, so the rest of the device stays as the harness set it
    // up.
    facts.hasCamera = false;
    kit::Device::setFacts(facts);
    open();
    showMenu();
    ASSERT_TRUE(ui->tap(editor->buttonCamera()));
    const auto sheet = ui->visibleAlert();
    ASSERT_NE(sheet, nullptr);
    // The two choices and the cancel button.
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), SystemHelper::localize("menu_choose_existing"));
    ui->saveScreen("own_profile_picture_menu");
}

TEST_F(OwnProfileMedia, ARefusedCameraOrLibraryOffersTheSettings) {
    using kit::Permissions;
    const struct {
        Permissions::Kind kind;
        const char* choice;
        const char* alert;
    } cases[] = {{Permissions::Kind::Camera, "menu_take_photo", "camera_permission_new"},
                 {Permissions::Kind::PhotoLibrary, "menu_choose_existing", "photos_permission_new"}};
    open();
    for (const auto& c : cases) {
        // This overrides the library access granted in SetUp, and is set before the choice because
        // the choice is what brings up the alert.
        Permissions::setStatus(c.kind, Permissions::Status::Denied);
        ASSERT_TRUE(choose(c.choice)) << c.choice;
        EXPECT_TRUE(alertSays(c.alert)) << c.choice;
        const auto alert = ui->visibleAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->buttonTitleAtIndex(1), SystemHelper::localize("options_settings"));
        // The alert must be gone before the next round, which opens the menu again and reads
        // whatever alert is visible.
        ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_dismiss")));
        EXPECT_EQ(stack->presentedViewController(), nullptr) << "no picker";
    }
}

TEST_F(OwnProfileMedia, ARemovalThenANewPictureUploadsOnlyThePicture) {
    open();
    ASSERT_TRUE(choose("menu_remove_picture"));
    EXPECT_TRUE(editor->removeProfileImage());
    ASSERT_TRUE(pickThePhoto());
    EXPECT_TRUE(editor->newProfileImage());
    // Picking a picture withdraws the pending removal. If both stayed set, the upload could ask
    // for a new picture and its deletion together.
    EXPECT_FALSE(editor->removeProfileImage());
    ui->saveScreen("own_profile_new_picture");
    const auto body = savedUpload();
    EXPECT_TRUE(body.contains("picture"));
    EXPECT_TRUE(body.contains("picture_thumb"));
    EXPECT_FALSE(body.contains("delete_picture"));
    // Looks at what the server kept, beyond the request body: the picture and its thumbnail each
    // have their own upper size.
    const auto items = network().profileServer().items(kUser, false);
    EXPECT_FALSE(items.picture.empty());
    EXPECT_LE(items.picture.size(), 100000u);
    EXPECT_LE(items.thumbnail.size(), 10000u);
}

TEST_F(OwnProfileMedia, ANewPictureThenARemovalUploadsNoPictureAndForgetsTheOldOnes) {
    // amy's stored pictures, in the image cache under their addresses.
    auto stored = UserProfile::initWithContactName(kUser);
    stored->setPictureUrl("http://127.0.0.1:1/profiles/u/amy/picture.jpg");
    stored->setPictureThumbnailUrl("http://127.0.0.1:1/profiles/u/amy/thumb.jpg");
    // Must precede open(), so that the editor finds these addresses in amy's stored profile. One
    // tile serves for both cache entries, as only their presence under the two keys matters.
    Tovik::getProfileList()->addProfile(stored, false);
    const auto& cache = Pixstash::sharedImageCache();
    const auto tile = kit::Image::filled({10, 10}, kit::Color::rgb255(0, 0, 200));
    cache->storeImage(tile, stored->pictureUrl(), false);
    cache->storeImage(tile, stored->pictureThumbnailUrl(), false);
    open();
    ASSERT_TRUE(pickThePhoto());
    ASSERT_TRUE(choose("menu_remove_picture"));
    EXPECT_FALSE(editor->newProfileImage());
    const auto body = savedUpload();
    EXPECT_FALSE(body.contains("picture"));
    // The default of false makes a missing key fail the check just like a false one.
    EXPECT_EQ(body.value("delete_picture", false), true);
    // The saved removal must also clear the cache, or the old picture could still be shown from it
    // under the same address.
    EXPECT_EQ(cache->imageFromKey(stored->pictureUrl(), false), nullptr);
    EXPECT_EQ(cache->imageFromKey(stored->pictureThumbnailUrl(), false), nullptr);
}

TEST_F(OwnProfileMedia, TheQrCodeButtonTwiceShowsTheCodeThenThePictureAgain) {
    open();
    showMenu();
    ASSERT_TRUE(ui->tap(editor->buttonQrCode()));
    EXPECT_FALSE(editor->showingPicture());
    ASSERT_NE(editor->imageProfile()->image, nullptr);
    // Decoding the shown image proves that it is a readable code with exactly one text, the
    // editor's own address for amy.
    EXPECT_EQ(kit::QrCode::decode(*editor->imageProfile()->image), std::vector<std::string>{editor->qrCodeText()});
    EXPECT_NE(editor->qrCodeText().find("/users/s?name=amy"), std::string::npos);
    ui->saveScreen("own_profile_qr_code");
    showMenu();
    ASSERT_TRUE(ui->tap(editor->buttonQrCode()));
    EXPECT_TRUE(editor->showingPicture());
    const auto picture = editor->imageProfile()->image;
    // amy has no stored picture here, so the image may be null; what counts is that no code can be
    // read from it.
    EXPECT_TRUE(!picture || kit::QrCode::decode(*picture).empty());
    // The menu hides by itself, unless the screen reader runs.
    kit::ScreenReader::setRunning(true);
    // The menu was already up when the reader was switched on, and it must still outlast its time.
    // The extra half second steps clearly past the limit instead of landing on it.
    ui->advance(Screen::kMenuHideSeconds);
    ui->advance(0.5);
    EXPECT_FALSE(editor->viewMenu()->hidden);
    kit::ScreenReader::setRunning(false);
    editor->onButtonProfilePicture();
    ui->advance(0.5);
    EXPECT_TRUE(editor->viewMenu()->hidden) << "a tap on the picture hides it";
    editor->onButtonProfilePicture();
    ui->advance(0.5);
    EXPECT_FALSE(editor->viewMenu()->hidden) << "a second tap shows it";
    ui->advance(Screen::kMenuHideSeconds);
    ui->advance(0.5);
    EXPECT_TRUE(editor->viewMenu()->hidden) << "five seconds after it showed";
}

TEST_F(OwnProfileMedia, ARecordingStopsAtSixtySecondsAndIsUploaded) {
    open();
    const auto cell = editor->getVoiceCell();
    ASSERT_NE(cell, nullptr);
    cell->onButtonRecord();
    ASSERT_TRUE(waitFor([this] { return editor->recorderStarted(); }));
    // Stops as soon as the progress reaches the limit. The bound of 70 steps leaves some slack
    // over sixty one-second steps and keeps a recorder that never advances from looping forever.
    for (int second = 0; second < 70 && editor->currentRecordProgress() < Screen::kMaxRecordSeconds; ++second)
        ui->advance(1);
    // The recorder stops on its own threads.
    EXPECT_TRUE(waitFor([this] { return !editor->recorderStarted(); }));
    // Equality, not just a lower bound: the progress must not run past the limit while the
    // recorder is stopping.
    EXPECT_EQ(editor->currentRecordProgress(), Screen::kMaxRecordSeconds);
    EXPECT_TRUE(editor->playerRecorder()->hasVoiceData());
    EXPECT_TRUE(saveShown()) << "a recording is a change";
    ui->saveScreen("own_profile_recorded");
    const auto body = savedUpload();
    EXPECT_TRUE(body.contains("voice"));
    EXPECT_FALSE(network().profileServer().items(kUser, false).voice.empty());
}

TEST_F(OwnProfileMedia, TheStoredGreetingIsDownloadedOnceAndPlayedAgainFromMemory) {
    ASSERT_FALSE(wav.empty());
    storeGreeting(true);
    open();
    play();
    ASSERT_TRUE(waitFor([this] { return editor->isPlaying(); }));
    ASSERT_TRUE(editor->receivedMp3().has_value());
    // The download is kept byte for byte, which is what the later play from memory relies on.
    EXPECT_EQ(*editor->receivedMp3(), wav);
    ui->saveScreen("own_profile_greeting_playing");
    ASSERT_TRUE(waitFor([this] { return !editor->isPlaying(); })) << "played to its end";
    // Nothing could be fetched now: the second play is from memory.
    network().profileServer().stop();
    play();
    // Checked without waitFor, unlike the first play, since there is no download to wait for.
    EXPECT_TRUE(editor->isPlaying());
    play();
    EXPECT_FALSE(editor->isPlaying()) << "play again stops";
    // A failed fetch would have brought up an alert, as it does for a greeting the server lacks.
    EXPECT_EQ(ui->visibleAlert(), nullptr);
}

TEST_F(OwnProfileMedia, AGreetingTheServerDoesNotHaveIsReportedAndNothingPlays) {
    storeGreeting(false);
    open();
    play();
    ASSERT_TRUE(waitFor([this] { return alertSays("text_failed_to_locate_voice"); }));
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_FALSE(editor->receivedMp3().has_value()) << "an error page is no greeting";
}

TEST_F(OwnProfileMedia, WithANewRecordingPlayReplaysItAndFetchesNothing) {
    // A greeting that could be downloaded is stored on purpose: only then does the empty
    // receivedMp3 at the end show that the new recording took precedence.
    storeGreeting(true);
    open();
    const auto cell = editor->getVoiceCell();
    ASSERT_NE(cell, nullptr);
    cell->onButtonRecord();
    // Two seconds recorded, however long the encoder took to be ready: a recording cut
    // short by a slow start would play out between two looks.
    ASSERT_TRUE(waitFor([this] { return editor->playerRecorder()->totalPlaybackTime() >= 2.0f; }));
    // The record button is a toggle too; this second press ends the recording.
    editor->getVoiceCell()->onButtonRecord();
    ASSERT_TRUE(waitFor([this] { return !editor->recorderStarted(); }));
    ASSERT_TRUE(editor->playerRecorder()->hasVoiceData());
    play();
    // Asks the recorder's own player, which replays what it recorded, and not the editor's state
    // that the download tests watch.
    ASSERT_TRUE(waitFor([this] { return editor->playerRecorder()->isPlaying(); }));
    EXPECT_FALSE(editor->receivedMp3().has_value());
}

TEST_F(OwnProfileMedia, DeletingTheStoredGreetingGoesToTheServerAtOnce) {
    storeGreeting(true);
    open();
    editor->getVoiceCell()->onButtonDelete();
    ASSERT_TRUE(alertSays("label_delete_voice"));
    ASSERT_TRUE(ui->tapAlertButton(SystemHelper::localize("button_yes")));
    // The working copy loses its address at the yes, before the server has been heard from.
    EXPECT_TRUE(editor->eProfile()->voiceUrl().empty());
    EXPECT_TRUE(saveShown()) << "the working copy differs from the stored profile";
    // No save() comes before this: the deletion is sent by itself. The request is awaited first
    // and the emptied store after it, so a failure tells which half went wrong.
    ASSERT_TRUE(waitFor([this] { return !profileRequests("delete_voice").empty(); }));
    ASSERT_TRUE(waitFor([this] { return network().profileServer().items(kUser, false).voice.empty(); }));
}

}  // namespace
}  // namespace tovik::test
