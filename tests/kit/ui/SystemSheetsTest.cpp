/*
 * Checks the photo and music libraries, the pickers, the mail and message composers and the share
 * sheet by putting real files into the kit's folders and acting as the user through a ViewHarness.
 * SheetTest presents each sheet from one root controller, recording delegates collect the answers,
 * and the tests compare these with the files or with the Outbox. Permissions, camera frames and
 * the camera list are shared static state, which the fixture resets before each of its tests.
 * Pickers and composers stay up after answering until the screen dismisses them, whereas the share
 * sheet leaves by itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "harness/ViewHarness.h"
#include "kit/audio/WavFile.h"
#include "kit/camera/CameraFrames.h"
#include "kit/camera/CaptureDevice.h"
#include "kit/device/Device.h"
#include "kit/graphics/ImageContext.h"
#include "kit/media/MediaLibrary.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/ButtonColumn.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/MediaPickerController.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/SocialComposeViewController.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {
namespace {

namespace fs = std::filesystem;
using test::ViewHarness;

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // An ofstream does not create missing folders, so they are made first.
    fs::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the bytes can be read
    // by the next one.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A picture of the size, red on the left half and blue on the right.
std::shared_ptr<Image> halves(Size size) {
    ImageContext context(size, true, 1);
    // For a width of 8, x from 0 to 3 is red and 4 to 7 is blue, so a single pixel tells which
    // half it came from.
    context.fillRect({0, 0, size.width / 2, size.height}, Color::redColor());
    context.fillRect({size.width / 2, 0, size.width / 2, size.height}, Color::blueColor());
    return context.takeImage();
}

// Frames of silence (MPEG-1 layer III, 128 kbit/s, 44.1 kHz): 1152 samples each.
std::vector<uint8_t> silentMp3(int frames) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        // The length of one frame without padding: 1152 samples / 8 * 128000 / 44100 = 417.9, cut
        // to 417. The next header must start exactly there.
        std::vector<uint8_t> frame(417, 0);
        frame[0] = 0xFF;
        frame[1] = 0xFB;
        frame[2] = 0x90;
        frame[3] = 0x00;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Six files are written and two count. The upper-case extension is accepted; the text file, the
// dot file, the one in a subfolder and the one beside the folder are left out.
TEST(PhotoLibraryTest, PicturesOfTheFolderOnly) {
    fs::path folder = PhotoLibrary::folder();
    writeBytes(folder / "b.png", halves({4, 4})->pngData());
    writeBytes(folder / "a.JPG", halves({4, 4})->jpegData());
    writeBytes(folder / "notes.txt", {1, 2, 3});
    writeBytes(folder / ".hidden.png", halves({4, 4})->pngData());
    writeBytes(folder / "inner" / "c.png", halves({4, 4})->pngData());
    writeBytes(folder.parent_path() / "outside.png", halves({4, 4})->pngData());
    // Makes b.png an hour older than a.JPG. By name a.JPG would come first, so finding b.png first
    // shows that the list goes by date.
    fs::last_write_time(folder / "b.png", fs::last_write_time(folder / "a.JPG") - std::chrono::hours(1));

    auto assets = PhotoLibrary::assets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].url, "assets-library://asset/b.png");  // the older first
    EXPECT_EQ(assets[1].url, "assets-library://asset/a.JPG");
    EXPECT_LT(assets[0].creationDate, assets[1].creationDate);
    EXPECT_NE(PhotoLibrary::imageOf(assets[0]), nullptr);

    struct Case {
        const char* url;
        bool found;
    };
    // The lookup keeps to the same rules as the list. Several refused names belong to files
    // written above, such as notes.txt and ../outside.png, so a mere check that the file exists
    // would not pass.
    for (Case c : {Case{"assets-library://asset/b.png", true}, Case{"assets-library://asset/../outside.png", false},
                   Case{"assets-library://asset/inner/c.png", false}, Case{"assets-library://asset/.hidden.png", false},
                   Case{"assets-library://asset/", false}, Case{"assets-library://asset/notes.txt", false},
                   Case{"file:///etc/passwd", false}, Case{"assets-library://asset/missing.png", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PhotoLibrary::assetForURL(c.url).has_value(), c.found);
    }
}

TEST(PhotoLibraryTest, SavingAsksForThePermissionAndNumbersThePictures) {
    Permissions::reset();
    std::vector<std::string> answers;
    // An empty string means the picture was saved; anything else is the reason it was not.
    auto record = [&](const std::string& error) { answers.push_back(error); };
    PhotoLibrary::saveImage(halves({8, 8}), record);
    PhotoLibrary::saveImage(halves({8, 8}), record);
    PhotoLibrary::saveImage(nullptr, record);
    // Set before any answer has arrived, yet the first two saves still succeed: a save goes by the
    // permission at the time of the call.
    Permissions::setStatus(Permissions::Kind::PhotoLibrary, Permissions::Status::Denied);
    PhotoLibrary::saveImage(halves({8, 8}), record);
    EXPECT_TRUE(answers.empty());  // on a later pass
    RunLoop::main()->runUntilIdle();
    // One answer for each call, in the order of the calls: two saved, then the null picture, then
    // the denied one.
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0], "");
    EXPECT_EQ(answers[1], "");
    EXPECT_NE(answers[2], "");
    EXPECT_NE(answers[3], "");
    auto assets = PhotoLibrary::assets();
    // The two failed saves leave no file behind.
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_TRUE(fs::exists(PhotoLibrary::folder() / "IMG_0001.jpg"));
    EXPECT_TRUE(fs::exists(PhotoLibrary::folder() / "IMG_0002.jpg"));
    auto saved = PhotoLibrary::imageOf(assets[0]);
    ASSERT_NE(saved, nullptr);
    // JPEG does not keep colours exactly, so the red half is only checked to be strongly red.
    EXPECT_GT(saved->pixelAt(1, 4).red, 200);
}

// Answers for both kinds of picker. Pictures add up over several pickers, songs holds only the
// latest answer, and both cancel calls raise the same counter.
class PickerAnswers : public ImagePickerControllerDelegate, public MediaPickerControllerDelegate {
public:
    void didFinishPickingMedia(ImagePickerController&, const PickedMedia& media) override { picked.push_back(media); }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancelled; }
    void didPickMediaItems(MediaPickerController&, const std::vector<MediaItem>& items) override { songs = items; }
    void mediaPickerDidCancel(MediaPickerController&) override { ++cancelled; }
    std::vector<PickedMedia> picked;
    std::vector<MediaItem> songs;
    int cancelled = 0;
};

class SheetTest : public ::testing::Test {
protected:
    // This state outlives a single test, so a denied permission or an emptied camera list would
    // otherwise carry over into the next one.
    void SetUp() override {
        Permissions::reset();
        CameraFrames::clear();
        CaptureDevice::resetCameras();
        root = std::make_shared<ViewController>();
        ui.setRootViewController(root);
    }
    void present(const std::shared_ptr<ViewController>& sheet) {
        // Without animation and followed by a pump, so the sheet is up when the test starts to use
        // it. The root must not be presenting already, or the new sheet is refused.
        root->presentViewController(sheet, false);
        ui.pump();
    }

    ViewHarness ui;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<PickerAnswers> answers = std::make_shared<PickerAnswers>();
};

TEST_F(SheetTest, LibraryPickerHandsOverThePictureItsSquareAndLink) {
    writeBytes(PhotoLibrary::folder() / "wide.png", halves({60, 20})->pngData());
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        auto picker = std::make_shared<ImagePickerController>();
        picker->allowsEditing = editing;
        picker->delegate = answers;
        present(picker);
        // An unknown name is turned down and the picker stays usable: the next line picks from the
        // same one.
        EXPECT_FALSE(ui.pickPhoto("missing.png"));
        ASSERT_TRUE(ui.pickPhoto("wide.png"));
        ASSERT_FALSE(answers->picked.empty());
        const PickedMedia& media = answers->picked.back();
        EXPECT_EQ(media.referenceURL, "assets-library://asset/wide.png");
        ASSERT_NE(media.originalImage, nullptr);
        EXPECT_EQ(media.originalImage->pixelWidth(), 60);
        if (editing) {
            ASSERT_NE(media.editedImage, nullptr);
            // The square takes the shorter side: 60 x 20 becomes 20 x 20, while the original keeps
            // its 60.
            EXPECT_EQ(media.editedImage->pixelWidth(), 20);
            EXPECT_EQ(media.editedImage->pixelHeight(), 20);
        } else {
            EXPECT_EQ(media.editedImage, nullptr);
        }
        // The picker does not close after its answer, and the next round can present only once it
        // has gone.
        root->dismissViewControllerAnimated(false);
        ui.pump();
    }
    auto picker = std::make_shared<ImagePickerController>();
    picker->delegate = answers;
    present(picker);
    ASSERT_TRUE(ui.cancelImagePicker());
    EXPECT_EQ(answers->cancelled, 1);
}

TEST_F(SheetTest, CameraPickerTakesTheFrameOnceAllowed) {
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
    EXPECT_TRUE(ImagePickerController::isCameraDeviceAvailable(ImagePickerController::CameraDevice::Front));
    // Leaves the permission open, so that presenting the picker asks for it; the line after the
    // presentation finds that one question.
    Permissions::setStatus(Permissions::Kind::Camera, Permissions::Status::NotDetermined);
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = ImagePickerController::SourceType::Camera;
    picker->delegate = answers;
    present(picker);
    EXPECT_EQ(Permissions::openQuestions(Permissions::Kind::Camera), 1);
    ui.showCameraFrame(halves({40, 30}));
    // The live picture fills the screen below the two buttons.
    auto preview = ui.findByIdentifier("picker_preview");
    ASSERT_NE(preview, nullptr);
    // On a screen of 320 x 568 the two button rows come off the top, and the preview takes the
    // full width and the rest of the height.
    EXPECT_EQ(preview->frame(), (Rect{0, 2 * ButtonColumn::kRowHeight, 320, 568 - 2 * ButtonColumn::kRowHeight}));
    // True here does not mean that a picture was taken: without the permission the delegate hears
    // nothing.
    ASSERT_TRUE(ui.takePhoto());
    ui.pump();
    EXPECT_TRUE(answers->picked.empty());  // not allowed yet
    Permissions::answer(Permissions::Kind::Camera, true);
    // The same picker works once the question is answered, with no need to present it again, and
    // uses the frame shown before the answer.
    ASSERT_TRUE(ui.takePhoto());
    ui.pump();
    // Exactly one: the attempt made before the permission is not made up for later.
    ASSERT_EQ(answers->picked.size(), 1u);
    EXPECT_EQ(answers->picked[0].originalImage->pixelWidth(), 40);
    // A camera picture is not in the library, so it has no link.
    EXPECT_EQ(answers->picked[0].referenceURL, "");

    CaptureDevice::setCameras({});
    EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera));
}

TEST_F(SheetTest, MediaPickerOverTheMusicFolder) {
    fs::path folder = MediaLibrary::folder();
    fs::create_directories(folder);
    audio::WavAudio wav;
    wav.sampleRate = 8000;
    // 12000 samples at 8000 a second last 1.5 seconds, the duration expected below.
    wav.samples.assign(12000, 0);
    ASSERT_TRUE(audio::WavFile::write(folder / "beep.wav", wav));
    writeBytes(folder / "song.mp3", silentMp3(100));
    // Four bytes that hold no sound: the file is still listed, with a duration of 0, because its
    // name is that of a song.
    writeBytes(folder / "broken.mp3", {1, 2, 3, 4});
    writeBytes(folder / "cover.png", {1});

    auto items = MediaLibrary::items();
    // The three sound files in order of name; the picture is not an item. Titles are the file
    // names without their extension.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "beep");
    EXPECT_EQ(items[0].assetURL, "ipod-library://item/beep.wav");
    EXPECT_DOUBLE_EQ(items[0].playbackDuration, 1.5);
    EXPECT_EQ(items[1].title, "broken");
    EXPECT_EQ(items[1].playbackDuration, 0);
    // 100 frames of 1152 samples at 44100 a second come to about 2.61 seconds, with some room for
    // how the length is worked out.
    EXPECT_NEAR(items[2].playbackDuration, 100 * 1152 / 44100.0, 0.05);
    EXPECT_TRUE(MediaLibrary::itemForURL("ipod-library://item/song.mp3").has_value());
    EXPECT_FALSE(MediaLibrary::itemForURL("ipod-library://item/../song.mp3").has_value());
    EXPECT_FALSE(MediaLibrary::itemForURL("ipod-library://item/cover.png").has_value());

    auto picker = std::make_shared<MediaPickerController>();
    picker->delegate = answers;
    present(picker);
    // With a single choice the pick is the answer, with no need for the done button.
    ASSERT_TRUE(ui.pickSong("song.mp3"));
    ASSERT_EQ(answers->songs.size(), 1u);
    EXPECT_EQ(answers->songs[0].title, "song");
    // Works after the pick because the picker is still on screen.
    ASSERT_TRUE(ui.cancelMediaPicker());
    EXPECT_EQ(answers->cancelled, 1);
}

// Each finished mail adds one entry to mail and one to errors, so the same index in both belongs
// to the same answer. Messages come with no error text.
class ComposerAnswers : public MailComposeViewControllerDelegate, public MessageComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                        const std::string& error) override {
        mail.push_back(result);
        errors.push_back(error);
    }
    void messageComposeViewControllerDidFinish(MessageComposeViewController&, MessageComposeResult result) override {
        messages.push_back(result);
    }
    std::vector<MailComposeResult> mail;
    std::vector<std::string> errors;
    std::vector<MessageComposeResult> messages;
};

TEST_F(SheetTest, MailComposerResultsAndTheOutbox) {
    auto composerAnswers = std::make_shared<ComposerAnswers>();
    auto compose = [&] {
        auto mail = std::make_shared<MailComposeViewController>();
        // The line break makes the second half look like a mail header, to show below that it
        // stays part of the subject.
        mail->setSubject("Line one\nBcc: someone@else");
        mail->setToRecipients({"a@example.com", "b@example.com"});
        mail->setMessageBody("Hello\nthere", false);
        mail->addAttachmentData({1, 2, 3}, "audio/mpeg", "voice.mp3");
        mail->mailComposeDelegate = composerAnswers;
        present(mail);
        return mail;
    };
    auto mail = compose();
    EXPECT_NE(ui.findByText("To: a@example.com, b@example.com"), nullptr);
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));
    // This second finish is accepted but not reported: a sheet answers once. That is why four
    // finishes up to the comparison give three answers, and the Cancelled there is the third
    // sheet's.
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Cancelled));  // still shown: the screen dismisses it
    root->dismissViewControllerAnimated(false);
    compose();
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Saved));
    root->dismissViewControllerAnimated(false);
    compose();
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Cancelled));
    root->dismissViewControllerAnimated(false);
    EXPECT_EQ(composerAnswers->mail,
              (std::vector<MailComposeResult>{MailComposeResult::Sent, MailComposeResult::Saved,
                                              MailComposeResult::Cancelled}));

    auto sent = Outbox::sent();
    // Sent mail and drafts are kept apart: of the three sheets one was sent, one saved as a draft,
    // and the cancelled one left nothing.
    ASSERT_EQ(sent.size(), 1u);
    // The subject stays one field, whatever it holds: no header of its own.
    EXPECT_EQ(sent[0]["subject"], "Line one\nBcc: someone@else");
    EXPECT_EQ(sent[0]["to"], nlohmann::json({"a@example.com", "b@example.com"}));
    // The outbox notes the size of the attachment, here the three bytes given above.
    EXPECT_EQ(sent[0]["attachments"][0]["bytes"], 3);
    EXPECT_EQ(Outbox::drafts().size(), 1u);

    // An outbox that cannot be written: the mail fails and says why.
    fs::remove_all(Outbox::folder());
    // Puts a plain file where the folder was, so the folder cannot be made again and writing into
    // it fails.
    writeBytes(Outbox::folder(), {0});
    compose();
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));
    EXPECT_EQ(composerAnswers->mail.back(), MailComposeResult::Failed);
    EXPECT_NE(composerAnswers->errors.back(), "");

    // Changes one fact in a copy and sets the whole back, so the others keep their values.
    auto facts = Device::facts();
    facts.canSendMail = false;
    Device::setFacts(facts);
    EXPECT_FALSE(MailComposeViewController::canSendMail());
}

// Runs a cancelled, a sent and a failed message through three sheets, each dismissed before the
// next is presented.
TEST_F(SheetTest, MessageComposerResultsAndTheOutbox) {
    auto composerAnswers = std::make_shared<ComposerAnswers>();
    auto compose = [&] {
        auto message = std::make_shared<MessageComposeViewController>();
        message->setRecipients({"+1 (555) 123-4567"});
        message->setBody("Join me");
        message->messageComposeDelegate = composerAnswers;
        present(message);
    };
    compose();
    ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Cancelled));
    root->dismissViewControllerAnimated(false);
    compose();
    ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Sent));
    root->dismissViewControllerAnimated(false);
    fs::remove_all(Outbox::folder());
    writeBytes(Outbox::folder(), {0});
    compose();
    // The user still chooses Sent; the blocked folder turns the reported result into Failed.
    ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Sent));
    EXPECT_EQ(composerAnswers->messages,
              (std::vector<MessageComposeResult>{MessageComposeResult::Cancelled, MessageComposeResult::Sent,
                                                 MessageComposeResult::Failed}));
}

// A screen that lets go of the sheet in its answer, as screens clear their
// composer property and dismiss it.
class LettingGo : public MailComposeViewControllerDelegate, public MediaPickerControllerDelegate {
public:
    explicit LettingGo(std::shared_ptr<ViewController> presenter) : presenter_(std::move(presenter)) {}
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                        const std::string&) override {
        // Dismisses before recording, so the rest of this method runs after the sheet has been let
        // go.
        presenter_->dismissViewControllerAnimated(false);
        answers.push_back(static_cast<int>(result));
    }
    void didPickMediaItems(MediaPickerController&, const std::vector<MediaItem>& items) override {
        // The items are a reference and are read after the dismissal, so they have to outlive it;
        // the count of 2 checked at the end depends on that.
        presenter_->dismissViewControllerAnimated(false);
        answers.push_back(static_cast<int>(items.size()));
    }
    void mediaPickerDidCancel(MediaPickerController&) override {}
    // One list for both sheets: the mail result as a number, or how many songs were picked.
    std::vector<int> answers;

private:
    std::shared_ptr<ViewController> presenter_;
};

TEST_F(SheetTest, ASheetLetGoInItsAnswerStaysSound) {
    auto screen = std::make_shared<LettingGo>(root);
    {
        // The block ends the test's own hold on the sheet, so the dismissal inside the answer can
        // release it while finishMail is still running.
        auto mail = std::make_shared<MailComposeViewController>();
        mail->mailComposeDelegate = screen;
        present(mail);
    }
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));
    ui.pump();
    EXPECT_EQ(root->presentedViewController(), nullptr);

    fs::create_directories(MediaLibrary::folder());
    audio::WavAudio wav;
    wav.sampleRate = 8000;
    wav.samples.assign(800, 0);
    ASSERT_TRUE(audio::WavFile::write(MediaLibrary::folder() / "a.wav", wav));
    ASSERT_TRUE(audio::WavFile::write(MediaLibrary::folder() / "b.wav", wav));
    {
        auto picker = std::make_shared<MediaPickerController>();
        // With several songs allowed, picks are only collected; the delegate is called once, after
        // the done button.
        picker->allowsPickingMultipleItems = true;
        picker->delegate = screen;
        present(picker);
    }
    ASSERT_TRUE(ui.pickSong("a.wav"));
    ASSERT_TRUE(ui.pickSong("b.wav"));
    ASSERT_TRUE(ui.tapIdentifier("media_done"));
    ui.pump();
    // One entry for the mail and one for both songs together, so neither sheet answered twice.
    EXPECT_EQ(screen->answers, (std::vector<int>{static_cast<int>(MailComposeResult::Sent), 2}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SheetTest, ShareSheetPostsDismissesItselfAndAnswers) {
    // A service that is not available gives no sheet at all, so callers have to check for null.
    SocialComposeViewController::setAvailable(SocialComposeViewController::Service::Facebook, false);
    EXPECT_EQ(SocialComposeViewController::composeViewControllerForServiceType(
                  SocialComposeViewController::Service::Facebook),
              nullptr);
    std::vector<SocialComposeViewController::Result> results;
    // The first round cancels and the second posts.
    for (bool post : {false, true}) {
        auto sheet =
            SocialComposeViewController::composeViewControllerForServiceType(SocialComposeViewController::Service::Twitter);
        ASSERT_NE(sheet, nullptr);
        sheet->setInitialText("Listen #tovik");
        sheet->addURL("http://share.example/m/1");
        sheet->completionHandler = [&](SocialComposeViewController::Result result) { results.push_back(result); };
        present(sheet);
        ASSERT_TRUE(ui.finishPost(post));
        // In the first round the list is still empty, in the second it holds only the first
        // result.
        EXPECT_TRUE(results.size() < (post ? 2u : 1u));  // after the sheet has gone
        // The sheet closes with an animation of its own, so the test moves the clock on instead of
        // dismissing it.
        ui.advance(ViewController::kModalTransitionSeconds);
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    EXPECT_EQ(results, (std::vector<SocialComposeViewController::Result>{SocialComposeViewController::Result::Cancelled,
                                                                         SocialComposeViewController::Result::Done}));
    auto posts = Outbox::sent();
    // Only the posted round reaches the outbox; the cancelled one leaves no entry.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["service"], "twitter");
    EXPECT_EQ(posts[0]["urls"][0], "http://share.example/m/1");
}

}  // namespace
}  // namespace tovik::kit::ui
