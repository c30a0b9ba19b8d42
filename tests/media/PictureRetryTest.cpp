// The picture retry loop on the manual clock: a step that fails once is repeated
// at a later 5 s tick, the back-off doubles, ten failed attempts give the picture
// up, and the notice's error words end or keep it as they say.
#include "PictureRoad.h"

#include "hub/events/NoticeEvents.h"
#include "kit/runloop/RunLoop.h"

#include <cmath>

namespace tovik::test {
namespace {

class PictureRetry : public PictureRoad {};

TEST_F(PictureRetry, EachSendingStepThatFailsOnceRecoversAtALaterTick) {
    struct Case {
        const char* what;
        std::function<void()> failOnce;
        int32_t failedBit;
        std::function<void()> heal;
        int errorCode;  // sent on the failure, 0 for none
        // What the step running beside the failed one sets: the clock stays until
        // it is done, else a tick times out its request as well.
        int32_t besideBit;
    };
    const std::vector<Case> cases = {
        {"thumbnail upload", [this] { uploads_.failCommand("upload_image_thumb", "busy"); },
         IF_THUMBNAIL_UPLOAD_FAILED, nullptr, 0, 0},
        {"thumbnail reply without servers",
         [this] { uploads_.setNextThumbnailReply({{"id", "lost"}}); }, IF_THUMBNAIL_UPLOAD_FAILED,
         nullptr, 50, 0},
        {"full upload", [this] { uploads_.failCommand("upload_image", "busy"); },
         IF_IMAGE_UPLOAD_FAILED, nullptr, 0, IF_CLIENT_NOTIFIED},
        {"notice", [this] { bob_->setReplyBody({{"error", "busy"}}); }, IF_CLIENT_NOTIFY_FAILED,
         [this] { bob_->setReplyBody(nlohmann::json::object()); }, 51, IF_IMAGE_UPLOADED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.failOnce();
        auto im = sendAndWait(bobUser_, c.failedBit | c.besideBit);
        EXPECT_TRUE(listed(im->messageGuid())) << "a failed picture stays listed for the retry loop";
        if (c.errorCode) {
            EXPECT_TRUE(eventually([&] { return hasErrorCode(c.errorCode); }));
        }
        EXPECT_TRUE(eventually([&] { return hub_->hasUnFinishedMessageRetryTimer(); }));
        if (c.heal) c.heal();
        EXPECT_TRUE(tickUntil(im, [&] { return (im->flags() & kSent) == kSent && !im->hasFailed(); }))
            << std::hex << im->flags();
        EXPECT_EQ(im->retries(), c.failedBit == IF_THUMBNAIL_UPLOAD_FAILED ? 0 : 1)
            << "the server's id starts a fresh count";
        EXPECT_TRUE(eventually([&] { return storedFlags(im->messageGuid()) == im->flags(); }));
    }
}

TEST_F(PictureRetry, AttemptsBackOffFrom25sToOver5000sAndTheTenthFailureGivesUp) {
    uploads_.failCommand("upload_image_thumb", "busy", -1);
    auto im = sendAndWait(bobUser_, IF_THUMBNAIL_UPLOAD_FAILED);
    const std::string id = im->messageGuid();
    std::vector<double> attempts;
    for (int tick = 0; tick < 2100 && listed(id); ++tick) {
        const int32_t retries = im->retries();
        nextTick();
        if (im->retries() == retries) continue;
        attempts.push_back(kit::Clock::nowSinceReferenceDate());
        ASSERT_TRUE(eventually([&] { return im->hasFailed(); }));
    }
    ASSERT_EQ(attempts.size(), 10u);
    // The first attempt comes at the first tick; then the back-off of 10 x 2^n s
    // passes and the next tick takes it.
    for (size_t n = 1; n < attempts.size(); ++n)
        EXPECT_EQ(attempts[n] - attempts[n - 1], 10 * std::pow(2.0, double(n)) + 5) << n;
    EXPECT_EQ(listed(id), nullptr) << "the tick after the tenth failure removes it";
    EXPECT_TRUE(eventually([&] { return hub_->getHistory()->getMediaMessageUsingGuid(id)->retries() == 10; }));
    nextTick();
    EXPECT_FALSE(hub_->hasUnFinishedMessageRetryTimer()) << "nothing is left to do";
    EXPECT_EQ(uploads_.uploads().size(), 11u);
}

TEST_F(PictureRetry, TheNoticesErrorWordsEndThePictureOrLeaveItAsItIs) {
    struct Case {
        const char* what;
        std::vector<std::string> errors;  // the answers to the notice, in turn
        bool listedAfter;
        int32_t flagsSet;
        size_t noRecipientToasts;  // of kind 14 about bob, counted over the cases so far
    };
    const std::vector<Case> cases = {
        {"no recipient", {"no recipient"}, false, IF_THUMBNAIL_UPLOADED, 1},
        {"channel read-only", {"channel_readonly"}, false, IF_THUMBNAIL_UPLOADED, 1},
        {"invalid request after a failure", {"busy", "invalid request"}, false, IF_CLIENT_NOTIFY_FAILED, 1},
        {"another error after a failure", {"busy", "busy"}, true, IF_CLIENT_NOTIFY_FAILED, 1},
        {"authorise", {"authorise"}, false, IF_NOT_AUTHORIZED, 1},
    };
    const auto noRecipientToasts = [this] {
        kit::RunLoop::main()->runUntilIdle();
        size_t count = 0;
        for (const auto& event : eventLog_->events.values())
            if (const auto* toast = dynamic_cast<const ToastEvent*>(event.get()))
                count += toast->toastType() == ToastEvent::TT_NO_RECIPIENTS && toast->subject() == "bob" &&
                         toast->strObject().empty();
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bobUser_->setAuthorized(true);
        bob_->setReplyBody({{"error", c.errors[0]}});
        auto im = newPicture(bobUser_);
        hub_->sendImageMessage(im);
        ASSERT_TRUE(eventually([&] { return bob_->requests().size() > 0 && (im->flags() & IF_IMAGE_UPLOADED); }));
        if (c.errors.size() > 1) {
            ASSERT_TRUE(eventually([&] { return (im->flags() & IF_CLIENT_NOTIFY_FAILED) != 0; }));
            // The retry's answer comes while the failure bit is still set.
            bob_->setReplyBody({{"error", c.errors[1]}});
            const size_t before = bob_->requests().size();
            hub_->imageMessageNotifyContact(im);
            ASSERT_TRUE(eventually([&] { return bob_->requests().size() > before; }));
        }
        EXPECT_TRUE(eventually([&] { return (listed(im->messageGuid()) != nullptr) == c.listedAfter; }));
        EXPECT_TRUE(eventually([&] { return (im->flags() & c.flagsSet) == c.flagsSet; })) << std::hex << im->flags();
        if (!c.listedAfter && c.errors.back() != "authorise") {
            EXPECT_EQ(im->retries(), 10) << "given up";
        }
        EXPECT_TRUE(eventually([&] { return noRecipientToasts() == c.noRecipientToasts; })) << noRecipientToasts();
        if (&c == &cases.back()) break;
        bob_->stop();
        bob_ = std::make_shared<testnet::ContactPeer>("bob", bobKeys_);
        ASSERT_TRUE(bob_->start());
        auto locations = std::make_shared<Contact::AddressQueue>();
        locations->add(std::make_shared<NetworkAddress>(bob_->location(10)));
        bobUser_->setLocations(locations);
    }
    EXPECT_FALSE(bobUser_->authorized()) << "\"authorise\": bob no longer authorizes us";
}

TEST_F(PictureRetry, IncomingStepsThatFailOnceRecoverAtALaterTick) {
    struct Case {
        const char* what;
        std::function<void()> failOnce;
        int32_t failedBit;
        std::function<void()> heal;
    };
    const std::vector<Case> cases = {
        {"thumbnail download", [this] { media_.failCommand("download_image_thumb", "busy"); },
         IF_THUMBNAIL_DOWNLOAD_FAILED, nullptr},
        {"full download", [this] { media_.failCommand("download_image", "busy"); },
         IF_IMAGE_DOWNLOAD_FAILED, nullptr},
        {"receipt", [this] { bob_->setReplyBody({{"error", "busy"}}); }, IF_RECEIPT_FAILED,
         [this] { bob_->setReplyBody(nlohmann::json::object()); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "in" + std::to_string(++n);
        offerPicture(id);
        c.failOnce();
        receiveNotice(id);
        ASSERT_TRUE(eventually([&] { return listed(id) && (listed(id)->flags() & c.failedBit); }));
        auto im = listed(id);
        if (c.heal) c.heal();
        EXPECT_TRUE(tickUntil(im, [&] { return (im->flags() & IF_RECEIPT_SENT) != 0; })) << std::hex << im->flags();
        EXPECT_EQ(im->flags(), IF_CLIENT_NOTIFICATION | IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOADED | IF_RECEIPT_SENT);
        EXPECT_TRUE(eventually([&] { return listed(id) == nullptr; }));
    }
}

TEST_F(PictureRetry, APictureTheMediaServerNoLongerHasIsAskedForAgainOrGivenUpInAChannel) {
    receiveNotice("gone1");
    ASSERT_TRUE(eventually([&] {
        for (const auto& request : bob_->requests())
            if (request.body && request.body->value("status", "") == "error_resend") return true;
        return false;
    })) << "a user's picture: the sender is asked to upload it anew";
    EXPECT_TRUE(eventually([&] { return listed("gone1") == nullptr; })) << "it waits for a fresh notice";

    const auto news = listedChannel();
    receiveChannelNotice("gone2", {});
    // The entry is marked failed before its retry count is written: wait for both.
    ASSERT_TRUE(eventually([&] { return listed("gone2") && listed("gone2")->hasFailed() && listed("gone2")->retries() == 10; }))
        << (listed("gone2") ? listed("gone2")->retries() : -1);
    nextTick();
    EXPECT_EQ(listed("gone2"), nullptr) << "a channel's picture is given up at the next tick";
}

TEST_F(PictureRetry, AnIncomingPictureReloadedAfterARestartIsDownloadedAgain) {
    offerPicture("in9");
    media_.failCommand("download_image", "busy", -1);
    receiveNotice("in9");
    ASSERT_TRUE(eventually([&] { return storedWith("in9", IF_THUMBNAIL_DOWNLOADED | IF_IMAGE_DOWNLOAD_FAILED); }));

    hub_->unFinishedMessageList()->reset();
    hub_->loadUndeliveredMessages();
    const auto reloaded = listed("in9");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->direction(), ImageMessage::Incoming) << "the entry says which way it went";
    media_.failCommand("download_image", "", 0);
    hub_->handleMessageRetry();
    drainCommandThread();
    EXPECT_TRUE(tickUntil(reloaded, [&] { return (reloaded->flags() & IF_RECEIPT_SENT) != 0; }))
        << std::hex << reloaded->flags();
}

TEST_F(PictureRetry, AContactBackOnlineGetsItsFailedPictureTriedAfreshOnce) {
    uploads_.failCommand("upload_image", "busy", -1);
    // The notice runs beside the upload on a request thread of its own and stamps
    // the record's last activity when it ends: it is waited for too, so that no
    // stamp comes after the clock has moved.
    auto im = sendAndWait(bobUser_, IF_IMAGE_UPLOAD_FAILED | IF_CLIENT_NOTIFIED);
    // The failure has armed the 5 s tick; it is stopped before the clock moves, so
    // no attempt of its own can touch the record while the contact comes back.
    ASSERT_TRUE(eventually([&] { return hub_->hasUnFinishedMessageRetryTimer(); }));
    hub_->stopUnFinishedMessageRetryTimer();
    drainCommandThread();
    im->setRetries(7);
    kit::Clock::advance(6);
    hub_->checkForImageMessageResend(bobUser_);
    EXPECT_EQ(im->retries(), 0);
    const double armed = im->lastActivity();
    drainCommandThread();
    EXPECT_TRUE(hub_->hasUnFinishedMessageRetryTimer());
    im->setRetries(3);
    kit::Clock::advance(4);
    hub_->checkForImageMessageResend(bobUser_);
    EXPECT_EQ(im->retries(), 3) << "within 5 s of the last activity nothing changes";
    EXPECT_EQ(im->lastActivity(), armed);
}

TEST_F(PictureRetry, UndeliveredPicturesComeBackAfterARestartAndASignIn) {
    hub_->setSignedIn(false);
    auto im = newPicture(bobUser_);
    hub_->sendImageMessage(im);
    const std::string id = im->messageGuid();
    EXPECT_EQ(im->flags(), IF_THUMBNAIL_SENT | IF_OFFLINE | IF_CREATED_OFFLINE);
    EXPECT_TRUE(uploads_.uploads().empty()) << "nothing goes out while signed out";
    ASSERT_TRUE(eventually([&] { return storedFlags(id) == im->flags(); }));

    // A new run: the list is empty until the sign-in reloads it from the history.
    hub_->unFinishedMessageList()->reset();
    hub_->setSignedIn(true);
    hub_->loadUndeliveredMessages();
    const auto reloaded = listed(id);
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, im);
    EXPECT_EQ(reloaded->flags(), IF_OFFLINE | IF_CREATED_OFFLINE) << "the thumbnail was never uploaded";
    hub_->handleMessageRetry();
    drainCommandThread();
    EXPECT_TRUE(tickUntil(reloaded, [&] { return (reloaded->flags() & kSent & ~IF_THUMBNAIL_SENT) ==
                                                 (kSent & ~IF_THUMBNAIL_SENT); }))
        << std::hex << reloaded->flags();
    EXPECT_EQ(uploads_.uploads().size(), 2u);
}

}  // namespace
}  // namespace tovik::test
