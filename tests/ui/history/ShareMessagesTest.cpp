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
    void shareMessagesViewController(ShareMessagesViewController&, bool wasCanceled) override {
        answers.push_back(wasCanceled);
    }
    std::vector<bool> answers;
};

class ShareMessages : public test::HistoryScreenFixture {
protected:
    void SetUp() override {
        HistoryScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        // The sharing pages check alice's signature.
        pages().setUserKey("alice",
                           Tovik::getClient()->getRSAKeyPair()->getKeyPublic()->serialize().value_or(""));
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        registerCommonNibs();
    }
    testnet::ServicePages& pages() { return ui.network()->contentPages().pages(); }
    size_t uploads() { return pages().hits("/share/meta/").size(); }

    void openForm() {
        auto voice = std::make_shared<HistoryItemAudioOut>();
        voice->setContactName("bob");
        voice->setDataInfo(10, 0, 1200);
        form = ShareMessagesViewController::initWithSharedItems({voice});
        form->delegate = opener_;
        stack->presentViewController(form, false);
        ui.pump();
        ASSERT_NE(form->titleField(), nullptr);
    }
    void fillIn(const std::string& title, const std::string& description) {
        ASSERT_TRUE(ui.tap(form->titleField()));
        ASSERT_TRUE(ui.type(title));
        ASSERT_TRUE(ui.tap(form->textViewEx));
        ASSERT_TRUE(ui.type(description));
    }
    // Picks the channel and waits for the hub's answer when the pick uploads.
    void pick(ShareMessagesViewController::ShareType type) {
        const auto button = type == ShareMessagesViewController::kShareEmail ? form->buttonEmail
                            : type == ShareMessagesViewController::kShareSms ? form->buttonSms
                            : type == ShareMessagesViewController::kShareTwitter ? form->buttonTwitter
                                                                                 : form->buttonFacebook;
        ASSERT_TRUE(ui.tap(button));
        ASSERT_TRUE(until([&] { return !form->busy(); })) << "the hub answers";
    }
    template <class Composer>
    std::shared_ptr<Composer> composer() const {
        return std::dynamic_pointer_cast<Composer>(form->presentedViewController());
    }
    std::string alertText() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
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
    EXPECT_TRUE(ui.type(std::string(full.size() + 1, 'p')));
    EXPECT_EQ(form->titleField()->text, "") << "a paste that would make 141 is refused whole";
    ASSERT_TRUE(ui.type(full));
    ASSERT_TRUE(ui.type("x"));
    EXPECT_EQ(form->titleField()->text, full);

    ASSERT_TRUE(ui.tap(form->textViewEx));
    ASSERT_TRUE(ui.type("a walk\nin the\nwoods"));
    EXPECT_EQ(form->textViewEx->text, "a walkin thewoods") << "a pasted text loses its line breaks";
    EXPECT_FALSE(form->textViewEx->isEditing());
    ASSERT_TRUE(ui.tap(form->textViewEx));
    ASSERT_TRUE(ui.pressReturn());
    EXPECT_EQ(form->textViewEx->text, "a walkin thewoods") << "Return ends editing";
    EXPECT_FALSE(form->textViewEx->isEditing());
    // Emoji count two units each, as the inputs count.
    form->textViewEx->text.clear();
    ASSERT_TRUE(ui.tap(form->textViewEx));
    std::string emoji;
    for (int i = 0; i < ShareMessagesViewController::kMaxDescriptionLength / 2; ++i) emoji += "\xF0\x9F\x8E\xB5";
    ASSERT_TRUE(ui.type(emoji));
    ASSERT_TRUE(ui.type("e"));
    EXPECT_EQ(form->textViewEx->text, emoji);
}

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

}  // namespace
}  // namespace tovik
