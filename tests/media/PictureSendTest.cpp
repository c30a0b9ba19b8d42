// A picture from the own user to another: the uploads through the supernode, the
// notice, the receipt and the removal from the media server, with its flags and
// the history entry at each step.
#include "PictureRoad.h"

#include <filesystem>

namespace tovik::test {
namespace {

namespace fs = std::filesystem;

class PictureSend : public PictureRoad {};

TEST_F(PictureSend, AUserPictureGoesThroughEveryStepUntilTheReceiptRemovesIt) {
    auto im = newPicture(bobUser_);
    hub_->sendImageMessage(im);
    const std::string localId = im->messageGuid();
    ASSERT_EQ(localId.size(), 8u);

    const int32_t sent = IF_THUMBNAIL_SENT | IF_THUMBNAIL_UPLOADED | IF_CLIENT_NOTIFIED | IF_IMAGE_UPLOADED;
    ASSERT_TRUE(eventually([&] { return im->flags() == sent; })) << std::hex << im->flags();
    const std::string id = im->messageGuid();
    EXPECT_EQ(id, "pic1") << "the server's id replaces the local one";
    EXPECT_TRUE(media_.hasThumbnail(id));
    EXPECT_TRUE(media_.hasImage(id));
    EXPECT_TRUE(fs::exists(*im->getThumbnailPath()));
    EXPECT_TRUE(fs::exists(*im->getImagePath()));
    EXPECT_FALSE(fs::exists(*ImageMessage::getPathForImage(localId + ".jpg")));
    EXPECT_EQ(listed(id), im) << "a user picture waits for its receipt";
    EXPECT_TRUE(eventually([&] { return storedFlags(id) == sent; }));

    const auto uploads = uploads_.uploads();
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].command, "upload_image_thumb");
    EXPECT_EQ(uploads[0].uid, "");
    EXPECT_EQ(uploads[1].command, "upload_image");
    EXPECT_EQ(uploads[1].uid, id);
    ASSERT_EQ(bob_->requests().size(), 1u);
    const auto notice = *bob_->requests()[0].body;
    EXPECT_EQ(notice["command"], "image");
    EXPECT_EQ(notice["id"], id);
    EXPECT_EQ(notice["server"], media_.address());
    EXPECT_EQ(notice["w"], 640);
    EXPECT_EQ(notice["h"], 480);

    hub_->onImageMessageReceiptNotify(
        nullptr, packetFrom("bob", bobKeys_.get(), {{"command", "receipt"}, {"for", "image"}, {"id", id}, {"status", "received"}}),
        {{"command", "receipt"}, {"for", "image"}, {"id", id}, {"status", "received"}});
    EXPECT_EQ(im->flags(), sent | IF_CLIENT_DOWNLOADED);
    EXPECT_EQ(listed(id), nullptr);
    EXPECT_TRUE(eventually([&] { return !media_.hasImage(id) && !media_.hasThumbnail(id); }));
    EXPECT_EQ(media_.received().back().command, "remove_image");
    EXPECT_TRUE(eventually([&] { return storedFlags(id) == (sent | IF_CLIENT_DOWNLOADED); }));
}

// The service's store that could not hand the notice over (its recipient came
// back under another key) tells the sender "error_resend" on his behalf, by the id
// the notice's envelope names: the picture goes again.
TEST_F(PictureSend, ARefusalOnTheRecipientsBehalfByThePicturesIdSendsItAgain) {
    auto im = newPicture(bobUser_);
    hub_->sendImageMessage(im);
    const int32_t sent = IF_THUMBNAIL_SENT | IF_THUMBNAIL_UPLOADED | IF_CLIENT_NOTIFIED | IF_IMAGE_UPLOADED;
    ASSERT_TRUE(eventually([&] { return im->flags() == sent && storedFlags(im->messageGuid()) == sent; }));
    ASSERT_EQ(bob_->requests().size(), 1u);
    const nlohmann::json refusal = {{"command", "receipt"}, {"id", im->messageGuid()}, {"status", "error_resend"}};
    EXPECT_EQ(hub_->processReceipt(refusal, bobUser_), R"({"status":"success"})");
    // The retry loop's tick and back-off, a second at a time, each step given real
    // time to reach bob: stepped at once, the clock ran past the time-outs of the
    // requests still on their way on a loaded machine.
    ASSERT_TRUE(eventually([&] {
        kit::Clock::advance(1);
        return test::eventually([&] { return bob_->requests().size() == 2u; }, 0.2);
    }));
    EXPECT_EQ((*bob_->requests()[1].body)["command"], "image");
    EXPECT_TRUE(eventually([&] { return im->flags() == sent; })) << std::hex << im->flags();
}

TEST_F(PictureSend, WithoutAHistoryThePictureKeepsTheTimeItWasSent) {
    (*TovikConfig::get()->getConfig())["history"] = false;
    auto im = newPicture(bobUser_);
    hub_->sendImageMessage(im);
    const double sentAt = im->timeSent();
    ASSERT_GT(sentAt, 0);
    ASSERT_TRUE(eventually([&] { return (im->flags() & kSent) == kSent; })) << std::hex << im->flags();
    EXPECT_EQ(im->timeSent(), sentAt);
    ASSERT_EQ(bob_->requests().size(), 1u);
    EXPECT_EQ(bob_->requests()[0].body->value("sts", 0.0), sentAt);
}

TEST_F(PictureSend, DamagedPictureBytesCountAsAFailedDownload) {
    media_.setThumbnail("bad1", {0xFF, 0xD8, 0x00, 0x01, 0x02});
    receiveNotice("bad1");
    ASSERT_TRUE(eventually([&] { return listed("bad1") && listed("bad1")->hasFailed(); }));
    EXPECT_TRUE(listed("bad1")->flags() & IF_THUMBNAIL_DOWNLOAD_FAILED);
    EXPECT_FALSE(fs::exists(*listed("bad1")->getThumbnailPath())) << "nothing is stored for them";
}

}  // namespace
}  // namespace tovik::test
