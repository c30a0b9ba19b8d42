#include <gtest/gtest.h>

#include <filesystem>

#include "contacts/ChannelUser.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "hub/Tovik.h"
#include "kit/graphics/Color.h"
#include "kit/log/Log.h"
#include "kit/storage/AtomicFile.h"
#include "media/ImageMessage.h"
#include "media/Pixstash.h"
#include "support/ExifJpeg.h"
#include "support/LargePictures.h"
#include "support/PeakMemory.h"
#include "support/StoredAccount.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

TEST(ImageMessageFlagsTest, FailureMaskRetriesAndDescriptions) {
    const struct {
        int32_t flags;
        bool failed;
    } cases[] = {{IF_NONE, false},
                 {IF_CLIENT_NOTIFY_FAILED, true},
                 {IF_THUMBNAIL_UPLOAD_FAILED, true},
                 {IF_IMAGE_UPLOAD_FAILED, true},
                 {IF_THUMBNAIL_DOWNLOAD_FAILED, true},
                 {IF_IMAGE_DOWNLOAD_FAILED, true},
                 {IF_RECEIPT_FAILED, true},
                 {IF_OFFLINE, true},
                 {IF_REMOVE_IMAGE_FAILED, false},
                 {IF_NOT_AUTHORIZED, false},
                 {IF_CREATED_OFFLINE, false},
                 {IF_THUMBNAIL_SENT | IF_IMAGE_UPLOADED | IF_CLIENT_DOWNLOADED, false}};
    for (const auto& c : cases) EXPECT_EQ(ImageMessage::hasFailed(c.flags), c.failed) << std::hex << c.flags;

    ImageMessage message;
    EXPECT_EQ(message.type(), 3);
    message.setFlags(0x87620 | IF_IMAGE_UPLOADED | IF_CREATED_OFFLINE);
    EXPECT_TRUE(message.hasFailed());
    message.clearErrorFlags();
    EXPECT_EQ(message.flags(), IF_IMAGE_UPLOADED | IF_CREATED_OFFLINE);

    message.setRetries(9);
    EXPECT_FALSE(message.isMaxRetries());
    message.setRetries(10);
    EXPECT_TRUE(message.isMaxRetries());

    EXPECT_EQ(imageFlagsDescription(IF_IMAGE_APPROVED), "Image approved");
    EXPECT_EQ(imageFlagsDescription(IF_OFFLINE), "");
    EXPECT_EQ(imageFlagsDescription(IF_THUMBNAIL_UPLOADED | IF_IMAGE_UPLOAD_FAILED | IF_THUMBNAIL_SENT),
              "Image upload failed\nThumbnail sent\nThumbnail uploaded\n")
        << "failures first";
    EXPECT_EQ(imageFailureDescription(IF_CLIENT_NOTIFY_FAILED | IF_THUMBNAIL_UPLOAD_FAILED | IF_IMAGE_APPROVED),
              "Thumbnail upload failed Client notify failed ");
}

// A record in the media folder of a signed-in account.
class ImageMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::activateStoredAccount(std::make_shared<AccountEntry>("ann", "secret", "", false));
        mediaFolder = fs::path(*ImageMessage::getPathForImage("x")).parent_path();
    }
    static std::shared_ptr<const kit::Image> picture(double w, double h) {
        return kit::Image::filled({w, h}, kit::Color::rgb255(200, 30, 30));
    }
    std::shared_ptr<ImageMessage> savedMessage(const std::string& guid) {
        auto message = std::make_shared<ImageMessage>(picture(1000, 500), "camera");
        message->UnFinishedMessage::setMessageGuid(guid);
        message->generateImageData();
        EXPECT_TRUE(message->saveImage());
        EXPECT_TRUE(message->saveThumbnail());
        return message;
    }
    fs::path mediaFolder;
};

TEST_F(ImageMessageTest, SetupScalesAndGeneratesJpegsUnderTheLimit) {
    auto message = std::make_shared<ImageMessage>(picture(1000, 500), "library");
    EXPECT_EQ(message->imageSource(), "library");
    EXPECT_FALSE(message->isChannel());
    EXPECT_EQ(message->image()->size(), (kit::Size{640, 320}));
    EXPECT_EQ(message->thumbnailImage()->size(), (kit::Size{180, 90}));
    message->generateImageData();
    EXPECT_FALSE(message->imageData().empty());
    EXPECT_LT(message->imageData().size(), 150000u);
    EXPECT_FALSE(message->thumbnailData().empty());

    ImageMessage noThumbnail("abc");
    noThumbnail.setImage(picture(10, 10));
    kit::log::Capture log;
    noThumbnail.generateImageData();
    EXPECT_TRUE(noThumbnail.imageData().empty());
    EXPECT_TRUE(log.contains("[IM] generateImageData: invalid image"));
}

// A phone camera's 8000x6000 photo was refused as unreadable. It is sent as any
// picture is, 640 points on its longer side and a 90-point thumbnail, also when its
// EXIF turns it a quarter (a portrait), and the memory it takes on the way stays
// near the bitmap its decoder makes at half its size (48 MB): the whole picture
// would be 192 MB, and turning it upright before scaling 48 MB more.
TEST_F(ImageMessageTest, ACamerasPhotoIsSentScaledWithinTheMemoryOfItsDecodedBitmap) {
    constexpr int64_t kMegabyte = 1 << 20;
    const auto jpeg = test::halvesJpeg(8000, 6000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        kit::Size picture, thumbnail;
        kit::Point dark, light;  // of the picture sent, where the halves show
    };
    const Case cases[] = {
        {"as taken", jpeg, {640, 480}, {120, 90}, {160, 240}, {480, 240}},
        {"turned a quarter clockwise", test::withExifOrientation(jpeg, 6), {480, 640}, {90, 120}, {240, 160},
         {240, 480}},
    };
    fs::create_directories(mediaFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = mediaFolder / "camera.jpg";
        ASSERT_TRUE(kit::storage::writeFileAtomically(file, c.bytes, 0600));
        test::PeakMemory peak;
        auto photo = kit::Image::fromFile(file.string());
        ASSERT_NE(photo, nullptr);
        auto message = std::make_shared<ImageMessage>(photo, "library");
        photo.reset();
        message->generateImageData();
        if (peak.rise() >= 0) {
            EXPECT_LT(peak.rise(), 80 * kMegabyte);
        }
        EXPECT_EQ(message->image()->size(), c.picture);
        EXPECT_EQ(message->thumbnailImage()->size(), c.thumbnail);
        ASSERT_FALSE(message->imageData().empty());
        EXPECT_LT(int64_t(message->imageData().size()), ImageMessage::kMaxJpegBytes);
        EXPECT_FALSE(message->thumbnailData().empty());
        const auto sent = kit::Image::decode(message->imageData());
        ASSERT_NE(sent, nullptr);
        EXPECT_LT(int(sent->pixelAtPoint(c.dark).red), 16);
        EXPECT_GT(int(sent->pixelAtPoint(c.light).red), 239);
    }
}

TEST_F(ImageMessageTest, FilesAreNamedByTheIdInTheMediaFolder) {
    EXPECT_EQ(mediaFolder.filename(), "media");
    auto message = savedMessage("1a2b3c4d");
    EXPECT_EQ(fs::path(*message->getImagePath()), mediaFolder / "1a2b3c4d.jpg");
    EXPECT_EQ(fs::path(*message->getThumbnailPath()), mediaFolder / "1a2b3c4d_tn.jpg");
    EXPECT_TRUE(fs::exists(mediaFolder / "1a2b3c4d.jpg"));
    EXPECT_TRUE(fs::exists(mediaFolder / "1a2b3c4d_tn.jpg"));
    ASSERT_NE(message->getImage(), nullptr);
    EXPECT_TRUE(Pixstash::sharedImageCache()->isInMemory(*message->getImagePath()));
    message->clearImageData();
    EXPECT_FALSE(Pixstash::sharedImageCache()->isInMemory(*message->getImagePath()));
    EXPECT_TRUE(message->imageData().empty());
    EXPECT_TRUE(fs::exists(mediaFolder / "1a2b3c4d.jpg")) << "the files stay";

    EXPECT_TRUE(message->deleteMediaFiles());
    EXPECT_FALSE(fs::exists(mediaFolder / "1a2b3c4d.jpg"));
    EXPECT_FALSE(fs::exists(mediaFolder / "1a2b3c4d_tn.jpg"));
    EXPECT_FALSE(message->deleteMediaFiles());
}

TEST_F(ImageMessageTest, ANewIdMovesBothFiles) {
    auto message = savedMessage("local001");
    message->setMessageGuid("ServerId_77");
    EXPECT_EQ(message->messageGuid(), "ServerId_77");
    EXPECT_FALSE(fs::exists(mediaFolder / "local001.jpg"));
    EXPECT_TRUE(fs::exists(mediaFolder / "ServerId_77.jpg"));
    EXPECT_TRUE(fs::exists(mediaFolder / "ServerId_77_tn.jpg"));

    message->setMessageGuid("SERVERID_77");
    EXPECT_EQ(message->messageGuid(), "ServerId_77") << "the same id in another case changes nothing";
    message->setMessageGuid("");
    EXPECT_EQ(message->messageGuid(), "ServerId_77");
}

TEST_F(ImageMessageTest, UnsafeIdsHaveNoPaths) {
    // A file beside the media folder that an unsafe id would reach.
    const fs::path outside = mediaFolder.parent_path() / "victim.jpg";
    fs::create_directories(mediaFolder);
    ASSERT_TRUE(kit::storage::writeFileAtomically(outside, {1, 2, 3}, 0600));
    const std::vector<std::string> unsafe = {"../victim", "a/b",    "..", "", "a.b", "id with space",
                                            "\xc3\xbcmlaut", std::string("x\0y", 3)};
    for (const std::string& id : unsafe) {
        ImageMessage message(id);
        EXPECT_FALSE(message.getImagePath()) << id;
        EXPECT_FALSE(message.getThumbnailPath()) << id;
        message.setImageData({1, 2, 3});
        EXPECT_FALSE(message.saveImage()) << id;
        EXPECT_FALSE(message.deleteMediaFiles()) << id;
        EXPECT_EQ(message.getImage(), nullptr) << id;
    }
    EXPECT_TRUE(fs::exists(outside));

    // Renaming to an unsafe id moves nothing out of the folder; back to a safe one
    // finds nothing to move.
    auto message = savedMessage("safe-1");
    message->setMessageGuid("../victim");
    EXPECT_TRUE(fs::exists(mediaFolder / "safe-1.jpg"));
    EXPECT_EQ(kit::storage::readWholeFile(outside), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ImageMessageTest, AMissingFileIsNotCached) {
    ImageMessage message("nofile");
    EXPECT_EQ(message.getImage(), nullptr);
    EXPECT_FALSE(Pixstash::sharedImageCache()->isInMemory(*message.getImagePath()));
    kit::log::Capture log;
    EXPECT_FALSE(message.saveImage());
    EXPECT_TRUE(log.contains("[IM] saveMedia failed no data"));
}

TEST_F(ImageMessageTest, FlagsAreMirroredIntoTheHistoryEntry) {
    const auto& hub = Tovik::getClient();
    ImageMessage message("pic1");
    message.setFlags(IF_THUMBNAIL_UPLOADED | IF_IMAGE_UPLOADED);
    message.setRetries(2);
    message.setVid("v-9");
    {
        kit::log::Capture log;
        message.updateImageMessageFlags();
        EXPECT_TRUE(log.contains("[QC] updateImageMessageFlags History is not open - signedIn: 0"));
    }
    auto history = std::make_shared<History>();
    hub->setHistory(history);
    {
        kit::log::Capture log;
        message.updateImageMessageFlags();
        EXPECT_TRUE(log.contains("[QC] updateImageMessageFlags: failed to update HistoryItem flags for pic1"));
    }
    auto entry = HistoryItemMedia::initWithMediaId("pic1", "pal");
    history->items().add(entry);
    message.updateImageMessageFlags();
    EXPECT_EQ(entry->flags(), IF_THUMBNAIL_UPLOADED | IF_IMAGE_UPLOADED);
    EXPECT_EQ(entry->getRetryCount(), 2);
    EXPECT_EQ(entry->vid(), "v-9");
    EXPECT_EQ(history->getMediaMessageUsingGuid("pic1"), entry);
    hub->setHistory(nullptr);
}

}  // namespace
}  // namespace tovik
