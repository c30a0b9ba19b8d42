// Incoming pictures: a user's notice downloaded from the media server with its
// receipt, the checks of sender and id, forged receipts, and a channel's picture
// with its moderator's review.
#include "PictureRoad.h"

#include "contacts/ChannelUser.h"
#include "contacts/Crosslink.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"

#include <filesystem>

namespace tovik::test {
namespace {

namespace fs = std::filesystem;

// Adds helpers for the two places where a received picture leaves traces: the requests a peer was
// sent and the files in the media folder.
class PictureReceive : public PictureRoad {
protected:
    // Requests without a readable body are skipped, so the result can be shorter than the peer's
    // request list and its indexes need not match.
    std::vector<nlohmann::json> bodiesAt(const std::shared_ptr<testnet::ContactPeer>& peer) const {
        std::vector<nlohmann::json> bodies;
        for (const auto& request : peer->requests())
            if (request.body) bodies.push_back(*request.body);
        return bodies;
    }
    // A missing folder counts as empty, since directory_iterator would throw on it. The "no file"
    // check thus holds whether or not the folder was ever created. Subfolders are counted but not
    // entered.
    static size_t filesIn(const fs::path& folder) {
        if (!fs::exists(folder)) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    // The folder is taken from the path made for a dummy id, so the tests follow wherever
    // ImageMessage puts its files.
    fs::path mediaFolder() const { return fs::path(*ImageMessage::getPathForImage("x")).parent_path(); }
};

TEST_F(PictureReceive, AUsersPictureIsDownloadedStoredAndAcknowledged) {
    // The picture has to be on the media server before the notice comes in, because the notice
    // starts the download.
    offerPicture("in1");
    receiveNotice("in1");
    // Compared for equality, not bit by bit: a failure bit left over from any step would make the
    // wait fail.
    const int32_t done = IF_CLIENT_NOTIFICATION | IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOADED | IF_RECEIPT_SENT;
    ASSERT_TRUE(eventually([&] { return storedFlags("in1") == done; })) << std::hex << storedFlags("in1").value_or(0);
    EXPECT_TRUE(eventually([&] { return listed("in1") == nullptr; })) << "leaves the list after its flags are stored";
    EXPECT_TRUE(fs::exists(mediaFolder() / "in1.jpg"));
    EXPECT_TRUE(fs::exists(mediaFolder() / "in1_tn.jpg"));
    const auto entry = hub_->getHistory()->getMediaMessageUsingGuid("in1");
    EXPECT_TRUE(entry->isIncoming());
    EXPECT_EQ(entry->contactName(), std::optional<std::string>("bob"));

    const auto requests = media_.received();
    // Exactly two downloads, the thumbnail before the full picture. A repeated request would show
    // up in this count.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, "download_image_thumb");
    EXPECT_EQ(requests[1].command, "download_image");
    const auto bodies = bodiesAt(bob_);
    ASSERT_FALSE(bodies.empty());
    EXPECT_EQ(bodies.back()["command"], "receipt");
    EXPECT_EQ(bodies.back()["for"], "image");
    EXPECT_EQ(bodies.back()["id"], "in1");
    EXPECT_EQ(bodies.back()["status"], "received");

    // A notice for a picture still listed is answered and ignored.
    media_.failCommand("download_image_thumb", "busy", -1);
    // This picture's thumbnail download keeps failing, so its record stays in the list, which is
    // the state needed for sending the same notice twice.
    receiveNotice("in2");
    ASSERT_TRUE(eventually([&] { return listed("in2") && listed("in2")->hasFailed(); }));
    const auto first = listed("in2");
    const size_t asked = media_.received().size();
    receiveNotice("in2");
    // The pointers are compared: the repeat must leave the existing record in place and not swap
    // it for a new one with the same id.
    EXPECT_EQ(listed("in2"), first);
    EXPECT_EQ(media_.received().size(), asked) << "nothing is downloaded for the repeat";
}

TEST_F(PictureReceive, ANoticeCountsOnlyFromAListedSignerAndWithASafeId) {
    // A fresh key pair that does not belong to any contact. Used under bob's name, it gives a
    // packet whose signature does not match the key listed for him.
    const auto forger = std::make_shared<RsaKeyPairImpl>(1024);
    // Has to exist before the notices are handed in, because the "invalid" answers are counted
    // from the captured log lines.
    kit::log::Capture log;
    for (const std::string id : {"../../escape", "a/b", "in 1", ""}) {
        SCOPED_TRACE(id);
        auto notice = noticeOf(id, media_.address());
        // Signed with bob's own key, so the id is the only ground on which the notice can be
        // refused.
        hub_->onImageMessageNotifyUser(nullptr, packetFrom("bob", bobKeys_.get(), notice), notice);
        EXPECT_EQ(listed(id), nullptr);
    }
    const auto lines = log.texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("from bob message: {\"error\":\"invalid\"}") != std::string::npos;
                            }),
              4)
        << "an unsafe id is answered \"invalid\"";
    // The reverse of the loop above: the id is acceptable and only the signature is wrong.
    receiveNotice("forged1", forger.get());
    EXPECT_EQ(listed("forged1"), nullptr) << "a forged signature is dropped";
    EXPECT_TRUE(media_.received().empty());
    EXPECT_EQ(filesIn(mediaFolder()), 0u) << "no file is written";
    // This is where "../../escape" would lead when joined to the media folder: two levels up, with
    // the thumbnail's suffix added.
    EXPECT_FALSE(fs::exists(mediaFolder().parent_path().parent_path() / "escape_tn.jpg"));
}

TEST_F(PictureReceive, AStoredPictureComesFromTheSupernodeOnBehalfOfItsSender) {
    offerPicture("kept1");
    offerPicture("kept2");
    auto notice = noticeOf("kept1", media_.address());
    // The packet comes from the supernode, so this field is what names the real sender. The entry
    // must end up under bob and not under the supernode.
    notice["on_behalf"] = "bob";
    hub_->onImageMessageNotifyUser(nullptr, packetFrom("supernode1", supernodeKeys_.get(), notice), notice);
    ASSERT_TRUE(eventually([&] { return storedWith("kept1", IF_IMAGE_DOWNLOADED); }));
    EXPECT_EQ(hub_->getHistory()->getMediaMessageUsingGuid("kept1")->contactName(), std::optional<std::string>("bob"));

    // The same notice with a new id, now under the supernode's name but with bob's signature. The
    // picture is on offer and bob is the sender it names, so the key alone decides.
    notice["id"] = "kept2";
    hub_->onImageMessageNotifyUser(nullptr, packetFrom("supernode1", bobKeys_.get(), notice), notice);
    EXPECT_EQ(listed("kept2"), nullptr) << "not signed by the supernode: dropped";
}

TEST_F(PictureReceive, AStoredPictureThePushAnnouncedAnswersThePushWithAQuietNotice) {
    offerPicture("kept3");
    // Upper case on purpose: the name from the push must match the notice's "bob" regardless of
    // case.
    hub_->setPushNotificationUsername("BOB");
    auto notice = noticeOf("kept3", media_.address());
    notice["on_behalf"] = "bob";
    hub_->onImageMessageNotifyUser(nullptr, packetFrom("supernode1", supernodeKeys_.get(), notice), notice);
    EXPECT_TRUE(eventually([&] { return hub_->pushNotificationUsername().empty(); })) << "the push has been answered";
    const auto notices = [&] {
        // Run first on every call, so that events still waiting in the main loop are in the log
        // before it is searched.
        kit::RunLoop::main()->runUntilIdle();
        std::vector<std::shared_ptr<const VisualEvent>> found;
        for (const auto& event : eventLog_->events.values())
            if (auto visual = std::dynamic_pointer_cast<const VisualEvent>(event);
                visual && visual->visualType() == VisualEvent::VISUAL_CONTACT_NOTIFICATION)
                found.push_back(visual);
        return found;
    };
    ASSERT_TRUE(eventually([&] { return !notices().empty(); }));
    // any_cast throws if the object holds another type, so this line checks the type along with
    // the value.
    EXPECT_EQ(std::any_cast<int>(notices()[0]->object()), 4);
    EXPECT_EQ(notices()[0]->extraData(), "kept3");
}

TEST_F(PictureReceive, AChannelPicturesAuthorCarriesTheNoticesCrosslink) {
    offerPicture("cl1");
    listedChannel();
    receiveChannelNotice("cl1", {{"crosslink", "acme-1"}, {"company_name", "Acme"}, {"original_sender", "carl@acme"}});
    // The picture may still be in progress or already finished and gone from the list, so either
    // place will do. The next line takes the record from wherever it is.
    ASSERT_TRUE(eventually([&] { return listed("cl1") != nullptr || storedFlags("cl1").has_value(); }));
    const auto im = listed("cl1") ? listed("cl1") : hub_->getHistory()->getMediaMessageUsingGuid("cl1")->imageMessage();
    // An author without a crosslink is of another type and gives null here, so the check below
    // tells the two apart.
    const auto author = std::dynamic_pointer_cast<ChannelUserCrosslink>(im->author());
    ASSERT_NE(author, nullptr) << "a crosslinked author";
    EXPECT_EQ(author->name(), "carl");
    ASSERT_NE(author->getCrosslink(), nullptr);
    EXPECT_EQ(author->getCrosslink()->getId(), "acme-1");
    EXPECT_EQ(author->getCrosslink()->getCompany(), std::optional<std::string>("Acme"));
    EXPECT_EQ(author->getCrosslinkSenderName(), std::optional<std::string>("carl@acme"));
}

TEST_F(PictureReceive, AReceiptChangesAPictureOnlyFromItsRecipient) {
    auto carl = User::initWithName("carl");
    const auto carlKeys = std::make_shared<RsaKeyPairImpl>(1024);
    carl->setPublicKey(carlKeys->getKeyPublic());
    // Carl is a listed contact with a known key, so his receipts cannot fail for want of a signer.
    // What remains to refuse them is that the picture was not sent to him.
    hub_->getContactList()->add(carl);
    auto im = sendAndWait(bobUser_, kSent);
    const std::string id = im->messageGuid();
    // The picture has to be on the media server first; only then does finding it there later show
    // that carl's "received" did not remove it.
    ASSERT_TRUE(eventually([&] { return media_.hasImage(id); }));

    for (const char* status : {"received", "error_resend"}) {
        const nlohmann::json receipt{{"command", "receipt"}, {"for", "image"}, {"id", id}, {"status", status}};
        hub_->onImageMessageReceiptNotify(nullptr, packetFrom("carl", carlKeys.get(), receipt), receipt);
    }
    EXPECT_EQ(im->flags(), kSent) << "carl's receipts change nothing";
    // The two uploads are the thumbnail and the full picture of the first sending. The recipient's
    // request further down must add a third.
    EXPECT_EQ(uploads_.uploads().size(), 2u) << "nothing is uploaded again";
    EXPECT_TRUE(media_.hasImage(id));
    EXPECT_EQ(listed(id), im);

    // The recipient's own "error_resend" sends the thumbnail again under the id.
    const nlohmann::json resend{{"command", "receipt"}, {"for", "image"}, {"id", id}, {"status", "error_resend"}};
    hub_->onImageMessageReceiptNotify(nullptr, packetFrom("bob", bobKeys_.get(), resend), resend);
    ASSERT_TRUE(uploads_.waitForUploads(3));
    EXPECT_EQ(uploads_.uploads()[2].command, "upload_image_thumb");
    EXPECT_EQ(uploads_.uploads()[2].uid, id);
}

TEST_F(PictureReceive, AChannelPictureWaitsForTheModeratorsSingleVerdict) {
    const auto news = listedChannel();
    struct Case {
        const char* id;
        bool approve;
    };
    for (const auto& c : {Case{"ch1", true}, Case{"ch2", false}}) {
        SCOPED_TRACE(c.id);
        offerPicture(c.id);
        receiveChannelNotice(c.id, {{"review", true}});
        ASSERT_TRUE(eventually([&] { return storedWith(c.id, IF_RECEIPT_SENT); }))
            << std::hex << storedFlags(c.id).value_or(0);
        const auto entry = hub_->getHistory()->getMediaMessageUsingGuid(c.id);
        EXPECT_TRUE(entry->flags() & IF_NEEDS_REVIEW);
        // The response is kept with the entry until the moderator decides, and is cleared once the
        // verdict has been given.
        EXPECT_FALSE(entry->jsonReviewResponse().empty());

        const size_t before = newsAt_->requests().size();
        hub_->imageMessageReview(c.id, c.approve);
        // The verdict reaches the picture record first and the entry's own flags
        // after, when the history copies it over.
        ASSERT_TRUE(eventually([&] {
            // For the refused picture the approved bit is clear from the start, so the flag
            // condition alone would hold at once. The reviewer's name and the emptied response
            // show that the verdict has really arrived.
            return entry->reviewedBy() == "ann" && entry->jsonReviewResponse().empty() &&
                   ((entry->flags() & IF_IMAGE_APPROVED) != 0) == c.approve;
        }));
        EXPECT_EQ((entry->flags() & IF_IMAGE_APPROVED) != 0, c.approve);
        EXPECT_TRUE(entry->jsonReviewResponse().empty());
        ASSERT_EQ(newsAt_->requests().size(), before + 1);
        const auto verdict = *newsAt_->requests().back().body;
        EXPECT_EQ(verdict["approved"], c.approve);
        EXPECT_EQ(verdict["id"], c.id);
        EXPECT_EQ(verdict["author"], "carl");

        // The opposite verdict is tried, so a second one that got through would be visible. It
        // must end in an error, with no further message to the channel.
        hub_->imageMessageReview(c.id, !c.approve);
        EXPECT_TRUE(hasErrorCode(49)) << "a second verdict is refused";
        EXPECT_EQ(newsAt_->requests().size(), before + 1);
    }
}

TEST_F(PictureReceive, AnOwnChannelPictureIsApprovedOrWaitsByTheChannelsPolicy) {
    const auto news = listedChannel();
    // Under this policy the sender's own picture is marked as needing review and does not carry
    // the approved bit, although the upload itself is complete.
    news->setImageMessageType("premod");
    auto waiting = sendAndWait(news, IF_THUMBNAIL_UPLOADED | IF_IMAGE_UPLOADED | IF_CLIENT_DOWNLOADED);
    EXPECT_TRUE(waiting->flags() & IF_NEEDS_REVIEW);
    EXPECT_FALSE(waiting->flags() & IF_IMAGE_APPROVED);
    EXPECT_TRUE(eventually([&] { return listed(waiting->messageGuid()) == nullptr; }))
        << "a channel picture is done once the channel took it";

    // The moderator's verdict comes back as a notice for the own picture.
    receiveChannelNotice(waiting->messageGuid(), {{"reviewed_by", "mod"}, {"approved", true}});
    // The record has already left the list, so the verdict has to be found in the stored flags.
    EXPECT_TRUE(eventually([&] { return storedWith(waiting->messageGuid(), IF_IMAGE_APPROVED); }));
    EXPECT_EQ(media_.received().size(), 0u) << "nothing is downloaded for it";

    news->setImageMessageType("");
    // Under the changed policy the two bits swap: the picture is approved as it is sent and no
    // verdict is awaited.
    auto open = sendAndWait(news, IF_THUMBNAIL_UPLOADED | IF_IMAGE_UPLOADED | IF_CLIENT_DOWNLOADED);
    EXPECT_TRUE(open->flags() & IF_IMAGE_APPROVED);
    EXPECT_FALSE(open->flags() & IF_NEEDS_REVIEW);
}

}  // namespace
}  // namespace tovik::test
