// The sharing form over alice's talk screen, uploading to the network's sharing pages:
// its limits, the one upload a link is made of, failed uploads and composers, and the
// social network's post.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/RsaKeys.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "history/HistoryItemAudioOut.h"
#include "kit/social/SocialNetwork.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Outbox.h"
#include "support/Eventually.h"
#include "testnet/TestNetwork.h"
#include "ui/common/CommonNibs.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/ShareMessagesViewController.h"

namespace tovik {
namespace {

using kit::ui::MailComposeResult;
using kit::ui::MessageComposeResult;

// Hears how the form ends.
class FormOpener : public ShareMessagesViewDelegate {
public:
    // Keeps each ending in order: false for shared, true for cancelled. As long as the list is
    // empty, the form has not reported an end.
    void shareMessagesViewController(ShareMessagesViewController&, bool wasCanceled) override {
        answers.push_back(wasCanceled);
    }
    std::vector<bool> answers;
};

// Drives the form as a user would, against the test network's sharing pages. A test calls
// openForm(), sets the title and description, then calls pick(), which returns once the upload is
// over and a composer or an alert shows. The link the form keeps, the count of uploads and the
// answers tell what happened.
class ShareMessages : public test::HistoryScreenFixture {
protected:
    void SetUp() override {
        HistoryScreenFixture::SetUp();
        // A failed ASSERT in the base only leaves the base's own SetUp(), so without this check
        // the lines below would go on with a client or network that may not be there.
        if (HasFatalFailure()) return;
        // The sharing pages check alice's signature.
        pages().setUserKey("alice",
                           Tovik::getClient()->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""));
        // Mail and messages left by an earlier test would spoil the count of sent ones. This also
        // removes the plain file that one test puts in the folder's place.
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        registerCommonNibs();
    }
    // The sharing service is on the TLS web side.
    testnet::ServicePages& pages() { return ui.network()->securePages().pages(); }
    // Counts the uploads begun, not those that succeeded: one refused before any audio has asked
    // for this page too.
    size_t uploads() { return pages().hits("/share/meta/").size(); }

    void openForm() {
        auto voice = std::make_shared<HistoryItemAudioOut>();
        voice->setContactName("bob");
        voice->setDataInfo(10, 0, 1200);
        form = ShareMessagesViewController::initWithSharedItems({voice});
        // Every form of a test reports to the same opener, so the answers of a second form are
        // added to those of the first.
        form->delegate = opener_;
        stack->presentViewController(form, false);
        ui.pump();
        // Stops only this helper, not the test that called it.
        ASSERT_NE(form->titleField(), nullptr);
    }
    // Goes through taps and typing, so the text passes the fields' own limits. Tests that only
    // need some title set it directly.
    void fillIn(const std::string& title, const std::string& description) {
        ASSERT_TRUE(ui.tap(form->titleField()));
        ASSERT_TRUE(ui.type(title));
        ASSERT_TRUE(ui.tap(form->textViewEx));
        ASSERT_TRUE(ui.type(description));
    }
    // Picks the channel and waits for the hub's answer when the pick uploads, then for
    // the mail or text composer (or the alert of a failure) it leads to.
    void pick(ShareMessagesViewController::ShareType type) {
        const auto button = type == ShareMessagesViewController::kShareEmail ? form->buttonEmail
                            : type == ShareMessagesViewController::kShareSms ? form->buttonSms
                            : type == ShareMessagesViewController::kShareTwitter ? form->buttonTwitter
                                                                                 : form->buttonFacebook;
        // An alert still closing from an earlier pick is not this pick's answer.
        ASSERT_TRUE(until([&] { return ui.visibleAlert() == nullptr; }));
        ASSERT_TRUE(ui.tap(button));
        // The upload's time-out runs on the manual clock: held while the request is on
        // its way, so that a slow machine does not step past it.
        ASSERT_TRUE(test::eventually([&] {
            ui.pump();
            return !form->busy();
        })) << "the hub answers";
        // Only mail and text messages lead to a composer. For the other two the wait below is over
        // at once, and what follows is left to the test.
        const bool composes =
            type == ShareMessagesViewController::kShareEmail || type == ShareMessagesViewController::kShareSms;
        ASSERT_TRUE(until([&] { return !composes || form->presentedViewController() || ui.visibleAlert(); }))
            << "the composer or the failure shows";
    }
    template <class Composer>
    std::shared_ptr<Composer> composer() const {
        // Null when nothing is presented and also when it is a composer of the other kind, so a
        // check against null proves the kind as well.
        return std::dynamic_pointer_cast<Composer>(form->presentedViewController());
    }
    std::string alertText() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        // Empty when no alert shows, so a test can compare the message without first asking
        // whether there is an alert.
        return alert ? alert->message : std::string();
    }
    const std::vector<bool>& answers() const { return opener_->answers; }

    std::shared_ptr<ShareMessagesViewController> form;

private:
    std::shared_ptr<FormOpener> opener_ = std::make_shared<FormOpener>();
};

TEST_F(ShareMessages, TheTitleAndDescriptionKeepTheirLimitsAndNoLineBreaks) {
    openForm();
    ui.saveScreen("share-messages-form");
    const std::string full(ShareMessagesViewController::kMaxTitleLength, 't');
    ASSERT_TRUE(ui.tap(form->titleField()));
    // One character over the limit. The typing itself succeeds; the field refuses the text and
    // stays empty instead of keeping the first 140 characters.
    EXPECT_TRUE(ui.type(std::string(full.size() + 1, 'p')));
    EXPECT_EQ(form->titleField()->text, "") << "a paste that would make 141 is refused whole";
    ASSERT_TRUE(ui.type(full));
    // With the field full, a single further character is dropped and the text before it stays as
    // it was.
    ASSERT_TRUE(ui.type("x"));
    EXPECT_EQ(form->titleField()->text, full);

    ASSERT_TRUE(ui.tap(form->textViewEx));
    ASSERT_TRUE(ui.type("a walk\nin the\nwoods"));
    // The breaks are taken out with nothing put in their place, so the words on either side run
    // together. The break also ends editing, as Return does.
    EXPECT_EQ(form->textViewEx->text, "a walkin thewoods") << "a pasted text loses its line breaks";
    EXPECT_FALSE(form->textViewEx->isEditing());
    // The paste ended editing, so the field has to be tapped again before Return can be tried.
    ASSERT_TRUE(ui.tap(form->textViewEx));
    ASSERT_TRUE(ui.pressReturn());
    EXPECT_EQ(form->textViewEx->text, "a walkin thewoods") << "Return ends editing";
    EXPECT_FALSE(form->textViewEx->isEditing());
    // Emoji count two units each, as the inputs count.
    form->textViewEx->text.clear();
    ASSERT_TRUE(ui.tap(form->textViewEx));
    std::string emoji;
    // Each emoji is four bytes but two units, so half the limit fills the field exactly. Counting
    // bytes would refuse this text, and counting characters would let the further letter in.
    for (int i = 0; i < ShareMessagesViewController::kMaxDescriptionLength / 2; ++i) emoji += "\xF0\x9F\x8E\xB5";
    ASSERT_TRUE(ui.type(emoji));
    ASSERT_TRUE(ui.type("e"));
    EXPECT_EQ(form->textViewEx->text, emoji);
}

// Needs no form or network: the text is worked out by a static function from the title and the
// description alone.
TEST(ShareMessagesTweet, ALongTextIsCutToLeaveRoomForTheTag) {
    const struct {
        const char* name;
        size_t titleLength;
        size_t descriptionLength;
        std::string expected;
    } cases[] = {
        // With the blank between them: 103 characters stay whole.
        {"103", 50, 52, std::string(50, 'a') + " " + std::string(52, 'b') + " #tovik"},
        {"104", 50, 53, std::string(50, 'a') + " " + std::string(49, 'b') + "... #tovik"},
        {"title only", 10, 0, std::string(10, 'a') + " #tovik"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tweet = ShareMessagesViewController::tweetText(std::string(c.titleLength, 'a'),
                                                                  std::string(c.descriptionLength, 'b'));
        EXPECT_EQ(tweet, c.expected);
        EXPECT_LE(text::utf16Length(tweet), ShareMessagesViewController::kMaxTweetLength);
    }
}

TEST_F(ShareMessages, ACancelledTextMessageLeavesTheLinkForTheMailWithoutASecondUpload) {
    openForm();
    fillIn("Hike", "up the hill");
    pick(ShareMessagesViewController::kShareSms);
    ASSERT_EQ(uploads(), 1u);
    ASSERT_TRUE(form->shareUrl().has_value());
    // Copied now, to prove that the mail further down carries this very link.
    const std::string link = *form->shareUrl();
    EXPECT_NE(link.find("/shared/share-"), std::string::npos) << link;
    const auto sms = composer<kit::ui::MessageComposeViewController>();
    ASSERT_NE(sms, nullptr);
    // The text message carries the label and the link only. The title and the description appear
    // in the mail alone, as its subject and its last lines.
    EXPECT_EQ(sms->body(), SystemHelper::localize("label_tovik_voice_message") + "  \n" + link);
    ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Cancelled));
    ui.pump();
    EXPECT_EQ(form->presentedViewController(), nullptr);
    EXPECT_TRUE(answers().empty()) << "the form stays";

    // Tapped directly instead of through pick(): with the link at hand there is no upload to wait
    // for, and the composer has to show after a single pump.
    ASSERT_TRUE(ui.tap(form->buttonEmail));
    ui.pump();
    EXPECT_EQ(uploads(), 1u) << "the kept link is shared";
    const auto mail = composer<kit::ui::MailComposeViewController>();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->subject(), "Hike");
    EXPECT_EQ(mail->messageBody(),
              SystemHelper::localize("label_tovik_voice_message") + "  \n" + link + " \n\nup the hill");
    ui.saveScreen("share-messages-mail");
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));
    ui.pump();
    EXPECT_EQ(answers(), std::vector<bool>{false}) << "shared";
    // The cancelled text message has left nothing in the outbox; the one entry is the mail.
    EXPECT_EQ(kit::ui::Outbox::sent().size(), 1u);
}

TEST_F(ShareMessages, AFailedUploadAlertsAndTheNextPickUploadsAgain) {
    const struct {
        // The title selects how the sharing pages behave, so each failure is brought about by what
        // is typed into the form.
        const char* title;
        std::string message;
    } failures[] = {
        {"error", "Sharing is paused"},     // refused before any audio
        {"refused-upload", "Upload refused"},  // the audio refused
    };
    openForm();
    size_t expected = 0;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.title);
        form->titleField()->text = failure.title;
        pick(ShareMessagesViewController::kShareEmail);
        // Rises for both failures, as the count is taken at the first request of an upload. With
        // no link kept, each pick has to start over.
        EXPECT_EQ(uploads(), ++expected);
        EXPECT_EQ(alertText(), failure.message);
        EXPECT_FALSE(form->shareUrl().has_value());
        EXPECT_FALSE(form->scrollView->hidden) << "the form is back";
        EXPECT_EQ(form->presentedViewController(), nullptr);
        // Has to go before the next round, because pick() first waits until no alert is visible.
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
    }
    form->titleField()->text = "Hike";
    pick(ShareMessagesViewController::kShareEmail);
    EXPECT_EQ(uploads(), ++expected);
    EXPECT_TRUE(form->shareUrl().has_value());
    EXPECT_NE(composer<kit::ui::MailComposeViewController>(), nullptr);
}

TEST_F(ShareMessages, AComposerThatCouldNotSendKeepsTheFormAndTheLink) {
    openForm();
    form->titleField()->text = "Hike";
    // The mail's pick uploads and the text message's pick reuses the link, which is why the count
    // after the loop is 1 and not 2.
    for (const auto type : {ShareMessagesViewController::kShareEmail, ShareMessagesViewController::kShareSms}) {
        SCOPED_TRACE(type);
        // The outbox refuses what is sent.
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        // A plain file now stands where the outbox folder should be, so nothing can be stored in
        // it and the sending fails.
        std::ofstream(kit::ui::Outbox::folder()) << "x";
        pick(type);
        // True here means that the composer was there to be finished, not that anything was sent.
        // The failure shows in the alert and in the missing answer.
        ASSERT_TRUE(type == ShareMessagesViewController::kShareEmail ? ui.finishMail(MailComposeResult::Sent)
                                                                     : ui.finishMessage(MessageComposeResult::Sent));
        ui.pump();
        EXPECT_TRUE(answers().empty()) << "not reported as shared";
        EXPECT_EQ(form->presentedViewController(), nullptr);
        EXPECT_FALSE(alertText().empty());
        ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
    }
    EXPECT_EQ(uploads(), 1u) << "the link was kept";
    // Once the outbox takes it, the same link goes out.
    std::filesystem::remove_all(kit::ui::Outbox::folder());
    pick(ShareMessagesViewController::kShareEmail);
    // A mail saved as a draft also ends the form as shared, not as cancelled.
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Saved));
    ui.pump();
    EXPECT_EQ(answers(), std::vector<bool>{false});
}

TEST_F(ShareMessages, CancelReportsCancelledBeforeAndAfterAnUpload) {
    for (const bool uploaded : {false, true}) {
        SCOPED_TRACE(uploaded ? "after" : "before");
        openForm();
        if (uploaded) {
            // Leaves the form open with a link it has already uploaded, which is the state the
            // second round is about.
            pick(ShareMessagesViewController::kShareSms);
            ASSERT_TRUE(ui.finishMessage(MessageComposeResult::Cancelled));
            ui.pump();
        }
        form->onButtonCancel();
        // Looks at the last answer only, since both rounds report to the same opener and the first
        // round's answer is still in the list.
        EXPECT_EQ(answers().back(), true);
        stack->dismissViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(ShareMessages, TheSocialPostFinishesTheFormOnlyWhenItsEndIsReported) {
    kit::SocialNetwork::Script script;
    // The post goes ahead without a login step, so the test meets only the dialog or the post.
    script.opensWithoutLogin = true;
    kit::SocialNetwork::shared().setScript(script);
    openForm();
    form->titleField()->text = "Hike";
    // The network's own dialog tells nothing back: the form stays.
    pick(ShareMessagesViewController::kShareFacebook);
    ASSERT_EQ(kit::SocialNetwork::shared().dialogs().size(), 1u);
    EXPECT_EQ(kit::SocialNetwork::shared().dialogs()[0].urls, std::vector<std::string>{*form->shareUrl()});
    ui.advance(1);
    EXPECT_TRUE(answers().empty());

    // Without the share dialog the form falls back to a feed post, which does report its end. The
    // form is still open from the first try and is simply tapped again.
    script.shareDialogAvailable = false;
    kit::SocialNetwork::shared().setScript(script);
    ASSERT_TRUE(ui.tap(form->buttonFacebook));
    ASSERT_TRUE(until([&] { return !answers().empty(); })) << "the feed post ends";
    EXPECT_EQ(answers(), std::vector<bool>{false});
    ASSERT_EQ(kit::SocialNetwork::shared().posts().size(), 1u);
    EXPECT_EQ(kit::SocialNetwork::shared().posts()[0].parameters["link"], *form->shareUrl());
    // No description was filled in, and the post carries the title in its place.
    EXPECT_EQ(kit::SocialNetwork::shared().posts()[0].parameters["description"], "Hike");
    // The dialog and the post shared one link, so the second tap has not uploaded again.
    EXPECT_EQ(uploads(), 1u);
}

}  // namespace
}  // namespace tovik
