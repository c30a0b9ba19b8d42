// The share-channel screen: its link by what the profile list knows, the widget
// flags of the two social networks only, the cut microblog text, the composers
// (a failed one keeps the screen untracked), the social post ended by the hub's
// shared-messages event, the copy menu, and Cancel reported after half a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AnalyticsSink.h"
#include "app/AnalyticsTrackerImpl.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ProfileList.h"
#include "foundation/Deployment.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/device/Device.h"
#include "kit/ui/AlertView.h"
#include "kit/social/SocialNetwork.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/Outbox.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/SocialComposeViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/profile/ShareChannelLink.h"
#include "ui/profile/ShareChannelViewController.h"

namespace tovik {
namespace {

using kit::ui::MailComposeResult;
using kit::ui::MessageComposeResult;

// Stands in for the screen's caller. It records each answer, true for a cancel and false for a
// finished share, and takes the screen down at once, so the list shows both the outcome and how
// often it was reported.
class Opener : public ShareChannelViewDelegate {
public:
    void shareChannelViewController(ShareChannelViewController& screen, bool wasCanceled) override {
        answers.push_back(wasCanceled);
        screen.dismissViewControllerAnimated(false);
    }
    std::vector<bool> answers;
};

// The tail starts with its own slash: "/k/k42" goes straight after the server name.
std::string shortLink(const std::string& tail) { return "http://" + Deployment::get().shortLinkServer + tail; }

class ShareChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tracker is shared by the whole process, so each test puts in its own recording sink,
        // and does so before start() so that this test's hits land there.
        AnalyticsTrackerImpl::get().setSink(analytics);
        AnalyticsTrackerImpl::get().start("2026-12-01");
        root = std::make_shared<EmptyViewController>();
        ui.setRootViewController(root);
        ui.pump();
    }
    // Puts a profile for "news" into the profile list. Either value may be empty, which is how the
    // link test describes a profile that lacks it.
    void cache(const std::string& key, const std::string& thumbnail) {
        auto profile = ChannelProfile::initWithContactName("news");
        profile->setKey(key);
        profile->setPictureThumbnailUrl(thumbnail);
        Tovik::getProfileList()->addProfile(profile, false);
    }
    // The delegate is set before the screen is presented. The profile has to be cached before this
    // call if the link should use it.
    void open(const std::string& path, bool isWidget = false) {
        screen = ShareChannelViewController::initWithChannelName("news", path, isWidget);
        screen->setDelegate(opener);
        root->presentViewController(screen, false);
        ui.pump();
    }
    // Reads the current device facts, changes two of them and writes the whole set back, so the
    // other facts stay as they were.
    static void deviceSends(bool mail, bool texts) {
        auto facts = kit::Device::facts();
        facts.canSendMail = mail;
        facts.canSendText = texts;
        kit::Device::setFacts(facts);
    }
    // The shares tracked, as "action label".
    std::vector<std::string> tracked() const {
        // Collects only events in the "share" category; other hits the sink has recorded are left
        // out, so an empty result means that no share was tracked.
        std::vector<std::string> shares;
        for (const auto& hit : analytics->hits())
            if (hit.kind == AnalyticsHit::Kind::Event && hit.category == "share")
                shares.push_back(hit.action + " " + hit.label);
        return shares;
    }
    // Null if nothing is presented or if it is another kind of composer, so a null check also
    // tells whether the right one opened.
    template <class Composer>
    std::shared_ptr<Composer> composer() const {
        return std::dynamic_pointer_cast<Composer>(screen->presentedViewController());
    }

    test::UiHarness ui;
    std::shared_ptr<RecordingAnalyticsSink> analytics = std::make_shared<RecordingAnalyticsSink>();
    std::shared_ptr<EmptyViewController> root;
    std::shared_ptr<ShareChannelViewController> screen;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

// The rows follow the order in which the link is chosen: without a cached profile the hash of the
// name, otherwise the web path, then the key, then the thumbnail's folder, and the hash again when
// none of these is known.
TEST_F(ShareChannelTest, TheLinkFollowsWhatTheCachedProfileKnows) {
    const std::string hashed = shortLink("/cc/508c75c8");  // MD5 of "news"
    struct Case {
        const char* what;
        bool cached;
        const char* key;
        const char* thumbnail;
        const char* path;
        std::string link;
    };
    // For the thumbnail path "/pics/abc/t.jpg?s=1" the file name and query are dropped and the
    // last folder, "abc", becomes the link's tail. "/t.jpg" has no folder, so the hash is used.
    const Case cases[] = {
        {"no cached profile, whatever the path", false, "", "", "daily", hashed},
        {"the web path", true, "k42", "http://media.example/abc/t.jpg", "daily",
         "http://" + Deployment::get().mainWebDomain + "/daily"},
        {"the key before the thumbnail", true, "k42", "http://media.example/abc/t.jpg", "", shortLink("/k/k42")},
        {"the thumbnail's folder", true, "", "http://media.example/pics/abc/t.jpg?s=1", "", shortLink("/k/abc")},
        {"a thumbnail in no folder", true, "", "http://media.example/t.jpg", "", hashed},
        {"nothing known", true, "", "", "", hashed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the list so that the profile of the row before cannot supply a key or thumbnail
        // to this one.
        Tovik::getProfileList()->resetProfileList();
        if (c.cached) cache(c.key, c.thumbnail);
        EXPECT_EQ(ShareChannelLink::forChannel("news", c.path), c.link);
    }
    open("daily");
    // The field shows the screen's own share link, the same one the other tests compare against.
    EXPECT_EQ(screen->textVanityUrl()->text, screen->shareUrl());
    EXPECT_EQ(ui.visibleScreen(), ShareChannelViewController::kVisibleScreenCode);
    ui.saveScreen("share_channel");
}

// The hashtag with its space takes 7 of the 110. So 103 letters fit exactly, while 104 would make
// 111 and are cut to 100 letters, three dots and the hashtag, again 110.
TEST_F(ShareChannelTest, TheMicroblogTextIsCutTo110WithTheHashtag) {
    const struct {
        size_t length;
        std::string expected;
    } cases[] = {
        {103, std::string(103, 'a') + " #tovik"},
        {104, std::string(100, 'a') + "... #tovik"},
        {300, std::string(100, 'a') + "... #tovik"},
    };
    for (const auto& c : cases) {
        const std::string text = ShareChannelLink::microblogText(std::string(c.length, 'a'));
        EXPECT_EQ(text, c.expected) << c.length;
        // The limit counts UTF-16 units, not bytes; for the plain letters used here the two are
        // the same.
        EXPECT_LE(text::utf16Length(text), ShareChannelLink::kMicroblogLimit);
    }
    // Never a character cut in two.
    const std::string cut = ShareChannelLink::microblogText(std::string(99, 'a') + "\xF0\x9F\x93\xA2" + "tail");
    // The symbol after the 99 letters takes two UTF-16 units, so a cut at 100 would fall inside
    // it. It is dropped whole, and the text ends up at 109, one below the limit.
    EXPECT_EQ(cut, std::string(99, 'a') + "... #tovik");
}

// One screen opened as a widget goes through three ways of sharing in turn. This works because a
// cancelled post and an unanswered dialog both leave it open; the mail that is sent comes last,
// since it closes the screen.
TEST_F(ShareChannelTest, OnlyTheSocialNetworksGetTheWidgetFlag) {
    cache("k42", "");
    // Availability and script are set on shared objects before the screen opens, so that the
    // buttons lead to a sheet and a dialog without a login in between.
    kit::ui::SocialComposeViewController::setAvailable(kit::ui::SocialComposeViewController::Service::Twitter, true);
    kit::SocialNetwork::Script script;
    script.opensWithoutLogin = true;
    kit::SocialNetwork::shared().setScript(script);
    deviceSends(true, true);
    open("", true);
    const std::string link = shortLink("/k/k42");
    // The screen's own link has no flag even when opened as a widget; the flag is added for the
    // single post.
    ASSERT_EQ(screen->shareUrl(), link);

    ASSERT_TRUE(ui.tap(screen->buttonTwitter()));
    ui.pump();
    const auto sheet = composer<kit::ui::SocialComposeViewController>();
    ASSERT_NE(sheet, nullptr);
    // The two networks get different flags: "?widget=1" here and "?fb_widget=1" in the dialog
    // below.
    EXPECT_EQ(sheet->urls(), std::vector<std::string>{link + "?widget=1"});
    EXPECT_NE(sheet->initialText().find(" #tovik"), std::string::npos);
    ASSERT_TRUE(ui.finishPost(false));
    ui.advance(1);
    EXPECT_FALSE(screen->finished()) << "a cancelled post keeps the screen";

    ASSERT_TRUE(ui.tap(screen->buttonFacebook()));
    ui.pump();
    const auto dialogs = kit::SocialNetwork::shared().dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].urls, std::vector<std::string>{link + "?fb_widget=1"});

    ASSERT_TRUE(ui.tap(screen->buttonEmail()));
    ui.pump();
    const auto mail = composer<kit::ui::MailComposeViewController>();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->subject(), SystemHelper::localize("text_email_subject_channel"));
    // The last part of the body, as long as the link plus 2 for the two line breaks, must be the
    // plain link after an empty line.
    EXPECT_EQ(mail->messageBody().substr(mail->messageBody().size() - link.size() - 2), "\n\n" + link);
    ASSERT_TRUE(ui.finishMail(MailComposeResult::Sent));
    ui.advance(1);
    // Comparing the whole list also shows that the cancelled post and the unanswered dialog
    // tracked nothing.
    EXPECT_EQ(tracked(), std::vector<std::string>{"email " + link}) << "the label carries no flag";
    EXPECT_EQ(opener->answers, std::vector<bool>{false});
}

// All cases share one open screen, so the only one that closes it has to stay last in the table.
TEST_F(ShareChannelTest, AFailedComposerKeepsTheScreenUntrackedAsACancelDoes) {
    deviceSends(true, true);
    open("");
    struct Case {
        const char* what;
        bool mail;
        // An int, because mail and text results are two different enums; the mail flag says which
        // of them the number belongs to.
        int result;
        bool closes;
    };
    const Case cases[] = {
        {"mail cancelled", true, static_cast<int>(MailComposeResult::Cancelled), false},
        {"mail failed", true, static_cast<int>(MailComposeResult::Failed), false},
        {"text cancelled", false, static_cast<int>(MessageComposeResult::Cancelled), false},
        {"text failed", false, static_cast<int>(MessageComposeResult::Failed), false},
        {"text sent", false, static_cast<int>(MessageComposeResult::Sent), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A composer fails when the outbox cannot take what it sends.
        std::filesystem::remove_all(kit::ui::Outbox::folder());
        const bool fails = c.mail ? c.result == static_cast<int>(MailComposeResult::Failed)
                                  : c.result == static_cast<int>(MessageComposeResult::Failed);
        // Puts a plain file where the outbox expects its folder, so nothing can be stored there.
        // The removal at the top of the loop clears it away for the next case.
        if (fails) std::ofstream(kit::ui::Outbox::folder()) << "x";
        ASSERT_TRUE(ui.tap(c.mail ? screen->buttonEmail() : screen->buttonSms()));
        ui.pump();
        if (c.mail) {
            ASSERT_NE(composer<kit::ui::MailComposeViewController>(), nullptr);
            if (c.result == static_cast<int>(MailComposeResult::Failed)) ui.saveScreen("share_channel_mail");
            // For a failure the composer is told to send, and the blocked outbox turns that into
            // the failed result; the other results are passed on as they are.
            ASSERT_TRUE(ui.finishMail(fails ? MailComposeResult::Sent : static_cast<MailComposeResult>(c.result)));
        } else {
            ASSERT_NE(composer<kit::ui::MessageComposeViewController>(), nullptr);
            ASSERT_TRUE(
                ui.finishMessage(fails ? MessageComposeResult::Sent : static_cast<MessageComposeResult>(c.result)));
        }
        ui.advance(1);
        EXPECT_EQ(screen->finished(), c.closes);
        EXPECT_EQ(screen->presentedViewController(), nullptr) << "the composer is gone";
        // The sink keeps its hits across the cases, so the count stays 0 through the cancels and
        // failures and becomes 1 with the text that was sent.
        EXPECT_EQ(tracked().size(), c.closes ? 1u : 0u);
    }
    EXPECT_EQ(opener->answers, std::vector<bool>{false});
}

TEST_F(ShareChannelTest, TheSocialPostEndsWithTheHubsEventTrackedOnce) {
    // With no share dialog available the screen has to post through the session itself, which is
    // why the test looks at posts() and not at dialogs().
    kit::SocialNetwork::Script script;
    script.opensWithoutLogin = true;
    script.shareDialogAvailable = false;
    kit::SocialNetwork::shared().setScript(script);
    // Session and publish permission are in place before the tap, so the tap leads to a post
    // without a further question.
    kit::SocialNetwork::shared().openActiveSession(true, nullptr);
    kit::SocialNetwork::shared().requestPublishPermission("publish_actions", nullptr);
    open("");
    // Sent through the client as the hub would report it, before any post was made: the screen
    // answers with an alert and stays open.
    auto failed = SharedMessagesEvent::initWithMessageType(1, "");
    Tovik::getClient()->sendEvent(failed);
    ui.pump();
    const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, SystemHelper::localize("error_share_messages_failed"));
    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
    EXPECT_FALSE(screen->finished());

    ASSERT_TRUE(ui.tap(screen->buttonFacebook()));
    ui.advance(0.1);
    ASSERT_EQ(kit::SocialNetwork::shared().posts().size(), 1u);
    // The screen already counts as finished once the post is out; the tracked share and the
    // opener's answer are checked after the hub's completion below.
    EXPECT_TRUE(screen->finished());
    Tovik::getClient()->facebookComplete(3);
    ui.advance(1);
    // The whole list is compared, so a share tracked both at the post and at the completion would
    // show as two entries.
    EXPECT_EQ(tracked(), std::vector<std::string>{"facebook " + screen->shareUrl()}) << "once";
    EXPECT_EQ(opener->answers, std::vector<bool>{false});
}

TEST_F(ShareChannelTest, TheLinkIsCopiedNotEditedAndCancelReportsAfterHalfASecond) {
    open("");
    // A tap where the link shows.
    const auto& field = screen->textVanityUrl();
    // Converts the field's bounds out of its own coordinates, because the tap is given as a point
    // on the screen and not within a view; the centre of the field is used.
    const auto rect = field->convertRectToView(field->bounds(), nullptr);
    ui.tapAt({rect.x() + rect.width() / 2, rect.y() + rect.height() / 2});
    EXPECT_FALSE(screen->textVanityUrl()->isEditing());
    // The copy menu comes only after this delay, so the harness clock has to be moved on before
    // the items are read.
    ui.advance(ShareChannelViewController::kCopyMenuDelay);
    ASSERT_EQ(ui.menuItems().size(), 1u);
    ASSERT_TRUE(ui.tapMenuItem(ui.menuItems()[0]));
    EXPECT_EQ(kit::ui::Pasteboard::general().string, screen->shareUrl());

    // Cancel, a button the screen's bar draws.
    const auto& bar = screen->uiBar();
    // Notes that the button was found. Without the check after the loop, a bar lacking it would
    // show up only later as a missing answer.
    bool cancelled = false;
    for (const auto& drawn : bar->drawnButtons()) {
        if (drawn.item->title != SystemHelper::localize("button_cancel")) continue;
        // The button is drawn by the bar, so there is no view to hand to tap(); its drawn frame is
        // converted and tapped in the middle.
        const auto at = bar->convertRectToView(drawn.frame, nullptr);
        ui.tapAt({at.x() + at.width() / 2, at.y() + at.height() / 2});
        cancelled = true;
    }
    ASSERT_TRUE(cancelled);
    // At 0.4 seconds nothing may have been reported; another 0.2 brings the total to 0.6, past the
    // half second, and the single answer is a cancel.
    ui.advance(0.4);
    EXPECT_TRUE(opener->answers.empty());
    ui.advance(0.2);
    EXPECT_EQ(opener->answers, std::vector<bool>{true});
}

}  // namespace
}  // namespace tovik
