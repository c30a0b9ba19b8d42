// The text-alert composer: the 140-unit limit and its counter, the cut of a longer
// text, the recent texts, the recipients of a channel alert and closing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Channel.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextView.h"
#include "support/SignedInHub.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/ToastView.h"
#include "ui/talk/AlertMessageViewController.h"

namespace tovik {
namespace {

// The emoji is four bytes in UTF-8, so size() counts 4 where the composer's limit counts 2. The
// expected texts and counters below follow the units, while the trace messages show bytes.
const std::string kEmoji = "\xF0\x9F\x98\x80";  // two UTF-16 units

// Counts the composer's requests to be closed and does nothing else. The composer therefore stays
// on the stack after a send or a cancel, and a test can still read its field and its recent texts.
class ClosingRequests : public AlertViewDelegate {
public:
    void alertMessageViewController(AlertMessageViewController&) override { ++count; }
    int count = 0;
};

class AlertComposerTest : public ::testing::Test {
protected:
    // History is switched on explicitly because the recent texts are shown and stored only with
    // it; the one test about its absence switches it off again before composing.
    void SetUp() override {
        ASSERT_TRUE(test::markSignedIn(*Tovik::getClient()));
        bob = User::initWithName("bob");
        bob->setStatus(ContactStatusOnline);
        news = Channel::initWithName("news");
        news->setStatus(ContactStatusOnline);
        enableHistory(true);
    }
    // Writes straight into the shared configuration, so a test sets it before compose() to have
    // the new composer start with the wanted value.
    static void enableHistory(bool on) { (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = on; }

    // A new composer for the contact, shown at the root of its own stack.
    std::shared_ptr<AlertMessageViewController> compose(const std::shared_ptr<Contact>& contact) {
        // The member is replaced on each call, so field(), counter() and pressBarButton() work on
        // the newest composer.
        composer = AlertMessageViewController::initWithContact(contact);
        // One delegate serves every composer of a test, so closing->count adds up over several
        // sends instead of starting at zero for each.
        composer->setDelegate(closing);
        stack = SafeNavigationController::initWithRootViewController(composer);
        ui.setRootViewController(stack);
        ui.pump();
        return composer;
    }
    // The composer's own bar draws its buttons: one is pressed by its title or identifier.
    bool pressBarButton(const std::string& name) {
        // Looks through the left buttons, then the right ones, and presses the first whose title
        // or identifier equals the name. Send is found by its identifier, Cancel by its localized
        // title. With no match nothing is pressed and the result is false, which the callers
        // assert on.
        const auto& item = *composer->layout().navTitle;
        for (const auto* side : {&item.leftBarButtonItems(), &item.rightBarButtonItems()}) {
            for (const auto& button : *side) {
                if (button->title != name && button->accessibilityIdentifier != name) continue;
                button->press();
                ui.pump();
                return true;
            }
        }
        return false;
    }
    kit::ui::TextView& field() const { return *composer->layout().textMessage; }
    std::string counter() const { return composer->layout().labelCharacterCount->text; }
    // Writes the text into the empty field as the keyboard would, then sends.
    void send(const std::shared_ptr<Contact>& contact, const std::string& text) {
        // Starts from a new composer, so the text is never added to what an earlier send left in
        // the field. An ASSERT that fails in here leaves only this helper: the test is marked
        // failed but goes on with its next line.
        compose(contact);
        ASSERT_TRUE(ui.tap(composer->layout().textMessage));
        // An empty text skips the typing, so the alert is sent from a field that has the focus but
        // was never edited.
        if (!text.empty()) {
            ASSERT_TRUE(ui.type(text));
        }
        ASSERT_TRUE(pressBarButton(AlertMessageViewController::kSendIdentifier));
        ui.pump();
    }

    test::UiHarness ui;
    std::shared_ptr<User> bob;
    std::shared_ptr<Channel> news;
    std::shared_ptr<ClosingRequests> closing = std::make_shared<ClosingRequests>();
    std::shared_ptr<AlertMessageViewController> composer;
    std::shared_ptr<SafeNavigationController> stack;
};

TEST_F(AlertComposerTest, TheCounterShowsWhatIsLeftAndAnEditPastTheLimitIsRefused) {
    struct Case {
        size_t before;          // letters already written
        std::string insertion;  // typed or pasted at once
        bool taken;
        std::string counter;
    };
    // The sum in units decides: 138 + 2 = 140 is taken, 139 + 2 = 141 is not. A refused insertion
    // is dropped whole, so 100 letters and a paste of 50 stay 100 letters rather than filling up
    // to 140. The counter reads 0 after a refusal, whatever is really left.
    const Case cases[] = {
        {0, "hello", true, "135"},
        {0, std::string(140, 'x'), true, "0"},
        {140, "y", false, "0"},                   // the 141st character
        {100, std::string(50, 'p'), false, "0"},  // a paste past the limit: 0 though 40 are left
        {100, std::string(40, 'p'), true, "0"},
        {138, kEmoji, true, "0"},  // an emoji is two units
        {139, kEmoji, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << " + " << c.insertion.size() << " bytes");
        compose(bob);
        ASSERT_TRUE(ui.tap(composer->layout().textMessage));
        // At most 140 letters, so this first part fits the limit and only the insertion is on
        // trial.
        const std::string written(c.before, 'a');
        if (!written.empty()) {
            ASSERT_TRUE(ui.type(written));
        }
        ASSERT_TRUE(ui.type(c.insertion));
        EXPECT_EQ(field().text, c.taken ? written + c.insertion : written);
        EXPECT_EQ(counter(), c.counter);
    }
}

TEST_F(AlertComposerTest, ALongerTextIsCutAt140UnitsNeverInsideAnEmoji) {
    struct Case {
        std::string text;
        std::string sent;
    };
    // A plain text is cut from 150 to 140. In the second case a cut at 140 would fall between the
    // two units of the emoji, so it goes as a whole and 139 are left. In the third the emoji fills
    // units 139 and 140, so only the "b" goes.
    const Case cases[] = {
        {std::string(150, 'a'), std::string(140, 'a')},
        {std::string(139, 'a') + kEmoji, std::string(139, 'a')},  // 141 units: the pair stays whole
        {std::string(138, 'a') + kEmoji + "b", std::string(138, 'a') + kEmoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        compose(bob);
        field().text = c.text;  // text set by code is not offered to the limit
        ASSERT_TRUE(pressBarButton(AlertMessageViewController::kSendIdentifier));
        // The cut happens on sending and shows in two places: the field itself is shortened, and
        // the recent texts get the shortened text, not the one that was set.
        EXPECT_EQ(field().text, c.sent);
        ASSERT_FALSE(composer->recentMessages().empty());
        EXPECT_EQ(composer->recentMessages().front(), c.sent);
    }
}

TEST_F(AlertComposerTest, RecentTextsAreStoredTrimmedOnceNewestFirstAndFiveAtMost) {
    send(bob, "  call me \n");
    EXPECT_EQ(closing->count, 1) << "a send asks to be closed";
    EXPECT_EQ(TovikConfig::get()->getRecentAlertMsgsList(), nlohmann::json::array({"call me"}));
    // Once trimmed, both texts equal the one already stored, so the list keeps a single entry.
    send(bob, "call me");
    send(bob, " call me");
    EXPECT_EQ(TovikConfig::get()->getRecentAlertMsgsList(), nlohmann::json::array({"call me"})) << "no repeat";
    // With "call me" these make six different texts for five places; the newest goes to the front
    // and the oldest drops off the end.
    for (const char* text : {"one", "two", "three", "four", "five"}) send(bob, text);
    EXPECT_EQ(TovikConfig::get()->getRecentAlertMsgsList(),
              nlohmann::json::array({"five", "four", "three", "two", "one"}))
        << "the sixth pushed out the oldest";

    // The texts were sent to a user but are listed for a channel as well: the recent texts are one
    // list, not one for each contact.
    compose(news);
    EXPECT_EQ(ui.rowTexts(*composer->layout().tableRecentMsgs),
              (std::vector<std::string>{"five", "four", "three", "two", "one"}));
    ASSERT_TRUE(ui.tap(composer->layout().textMessage));
    ASSERT_TRUE(ui.type("draft"));
    ASSERT_TRUE(ui.tapText("three"));
    EXPECT_EQ(field().text, "draft") << "while the keyboard shows, a tap only closes it";
    EXPECT_FALSE(field().isFirstResponder());
    // Lets the keyboard finish sliding away, so the second tap meets a composer without a keyboard
    // and chooses the row.
    ui.advance(kit::ui::Keyboard::kAnimationSeconds);
    ASSERT_TRUE(ui.tapText("three"));
    EXPECT_EQ(field().text, "three") << "the chosen text replaces the whole draft";
    // "three" has five letters, and 140 - 5 = 135, so the counter follows a chosen text as it does
    // a typed one.
    EXPECT_EQ(counter(), "135");
    ui.saveScreen("alert-composer");
}

TEST_F(AlertComposerTest, WithoutHistoryNoRecentTextsAreShownOrStored) {
    // A text is stored beforehand so that the empty list below comes from the history being off
    // and not from having nothing to show. The last check then proves both that "hello" was not
    // added and that "old" was not wiped.
    TovikConfig::get()->setRecentAlertMsgsList(nlohmann::json::array({"old"}));
    enableHistory(false);
    send(bob, "hello");
    EXPECT_TRUE(composer->recentMessages().empty());
    EXPECT_TRUE(composer->layout().buttonShowHideMsgs->hidden);
    EXPECT_EQ(TovikConfig::get()->getRecentAlertMsgsList(), nlohmann::json::array({"old"}));
}

TEST_F(AlertComposerTest, RecipientsOfAChannelAlertAreChosenAndAConversationAlertGoesToAll) {
    const auto chat = Conversation::initWithId("c-5", "Weekend", Conversation::Names{"bob", "carol"}, 2, "bob", 0);
    compose(chat);
    EXPECT_TRUE(composer->layout().tableAlertLevel->hidden);
    // A conversation offers no choice of recipients, so its level is fixed to all, whereas a
    // channel starts with the connected ones and shows the row to change it.
    EXPECT_EQ(composer->level(), AlertMessageViewController::kLevelAll);

    compose(news);
    ASSERT_FALSE(composer->layout().tableAlertLevel->hidden);
    EXPECT_EQ(composer->level(), AlertMessageViewController::kLevelConnected);
    EXPECT_GT(composer->layout().textMessage->frame().y(), composer->layout().tableAlertLevel->frame().y())
        << "the text sits below the recipients row";
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("ch_alert_recipients")));
    // Gives the pushed list time to arrive before the top of the stack is read and a row is
    // tapped; the same wait after the answer covers the way back.
    ui.advance(1);
    ASSERT_NE(std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController()), nullptr);
    ASSERT_TRUE(ui.tapText(SystemHelper::localize("ch_alert_recipient_all")));
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), composer) << "the answer pops the list";
    EXPECT_EQ(composer->level(), AlertMessageViewController::kLevelAll);
    // The selection is the index of the row, counted from 0, so 1 is the second row, which stands
    // for all.
    EXPECT_EQ(composer->channelAlertSelection(), 1);
    EXPECT_EQ(ui.rowTexts(*composer->layout().tableAlertLevel).size(), 1u);
    EXPECT_TRUE(ui.findByText(SystemHelper::localize("ch_alert_recipient_all")) != nullptr)
        << "the row shows the choice";
}

TEST_F(AlertComposerTest, AnAnswerOutsideTheTwoRowsOrFromAnotherListChangesNothing) {
    compose(news);
    auto list = SelectionViewController::init();
    // The composer tells its own list by this title, so the handler is called directly with one
    // thing wrong at a time: first the right title with index 2, just past rows 0 and 1, then a
    // valid index 1 under another title.
    list->title = SystemHelper::localize("ch_alert_recipients");
    composer->selectionViewController(*list, 2);
    EXPECT_EQ(composer->level(), AlertMessageViewController::kLevelConnected);
    list->title = "other";
    composer->selectionViewController(*list, 1);
    EXPECT_EQ(composer->level(), AlertMessageViewController::kLevelConnected);
    EXPECT_EQ(composer->channelAlertSelection(), 0);
}

TEST_F(AlertComposerTest, AnEmptyChannelAlertIsRefusedWhileAnEmptyUserAlertIsSent) {
    compose(news);
    ASSERT_TRUE(pressBarButton(AlertMessageViewController::kSendIdentifier));
    EXPECT_EQ(closing->count, 0) << "the composer stays open";
    EXPECT_EQ(composer->toastView()->getMessage(), SystemHelper::localize("missing_channel_alert_text"));
    EXPECT_FALSE(field().isFirstResponder());

    compose(bob);
    // The count was still 0 after the channel's refusal, so the 1 below comes from this send
    // alone.
    ASSERT_TRUE(pressBarButton(AlertMessageViewController::kSendIdentifier));
    EXPECT_EQ(closing->count, 1);
}

// An empty alert to a user goes out as the long press sends it, but the next
// composer lists no blank row among the recent texts; nor a blank one kept before.
TEST_F(AlertComposerTest, AnEmptyOrBlankUserAlertLeavesNoBlankRowInTheRecentTexts) {
    // The blank entry stands for one kept from earlier, so the check covers old blanks as well as
    // the two alerts sent next.
    TovikConfig::get()->setRecentAlertMsgsList(nlohmann::json::array({"call me", " "}));
    send(bob, "");
    send(bob, " \n ");
    EXPECT_EQ(closing->count, 2) << "both were sent";
    compose(bob);
    EXPECT_EQ(ui.rowTexts(*composer->layout().tableRecentMsgs), std::vector<std::string>{"call me"});
    ui.saveScreen("alert-composer-after-empty-alerts");
}

TEST_F(AlertComposerTest, CancelStoresWhetherTheRecentTextsWereOpen) {
    TovikConfig::get()->setRecentAlertMsgsList(nlohmann::json::array({"kept"}));
    compose(bob);
    const auto& recent = composer->layout().tableRecentMsgs;
    // This reference belongs to the first composer's layout. After the second compose() the table
    // has to be reached through the new composer, as the checks further down do.
    ASSERT_FALSE(recent->hidden) << "open by default";
    EXPECT_GT(recent->frame().height(), 0);
    ASSERT_TRUE(ui.tap(composer->layout().buttonShowHideMsgs));
    // The table is hidden only once the closing animation has ended, so the clock goes a little
    // past its length.
    ui.advance(AlertMessageViewController::kShowHideSeconds + 0.05);
    EXPECT_TRUE(recent->hidden);
    ASSERT_TRUE(pressBarButton(SystemHelper::localize("button_cancel")));
    EXPECT_EQ(closing->count, 1);
    // Cancel stores the open or closed state but leaves the stored texts as they were; the next
    // composer takes its starting state from this value.
    EXPECT_FALSE(TovikConfig::get()->getRecentAlertMsgsVisable());
    EXPECT_EQ(TovikConfig::get()->getRecentAlertMsgsList(), nlohmann::json::array({"kept"}));

    compose(bob);
    ui.advance(AlertMessageViewController::kShowHideSeconds + 0.05);
    EXPECT_TRUE(composer->layout().tableRecentMsgs->hidden) << "it opens closed next time";
    ASSERT_TRUE(ui.tap(composer->layout().buttonShowHideMsgs));
    ui.advance(AlertMessageViewController::kShowHideSeconds + 0.05);
    EXPECT_FALSE(composer->layout().tableRecentMsgs->hidden);
    EXPECT_GT(composer->layout().tableRecentMsgs->frame().height(), 0);
}

}  // namespace
}  // namespace tovik
