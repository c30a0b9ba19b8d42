// A channel whose answers stop coming, in the client's window, as a person meets it:
// olga keeps her history, opens her channel's talk screen, and the network cuts her
// pipe (what she sends arrives, nothing comes back). She holds the space bar a
// moment and lets go: a toast says the message was not sent. She writes an alert and
// sends it: a dialog says it was not sent, as the channel did not answer. The
// channel's history then lists both, each marked failed.
#include <memory>
#include <string>

#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItem.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowUnansweredChannelTest = WindowProgramFixture;

TEST_F(WindowUnansweredChannelTest, APressAndAnAlertTheChannelNeverAnswersSayTheyFailedAndStayInTheHistory) {
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    waitForPointer({160, 10});
    turnOnTheHistory(deck, "window-unanswered-history-kept");
    if (HasFatalFailure()) return;
    ASSERT_NE(madeChannel("news", "", 0), nullptr);
    const auto talk = talkScreenOf(deck, "news");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    const auto& button = talk->layout()->buttonPressToTalk;
    ASSERT_TRUE(pumpUntil([&] { return button->enabled; })) << ui_->tree();
    settle();

    // From here on nothing comes back to olga.
    EXPECT_EQ(answerOfTheNetwork(R"({"op":"break_pipe","to":"olga","fault":"cut"})").value("ok", false), true);

    // The space bar held a moment, the clock still, and let go.
    kit::log::Capture log;
    waitForPointer({160, 10});
    const KeyCode space = XKeysymToKeycode(display_, XK_space);
    XTestFakeKeyEvent(display_, space, True, 0);
    XFlush(display_);
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return log.contains("[PTTController] pttDown [screen button]"); }));
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return log.contains("messageStart: To: news"); }));
    pumpWithTheClockHeldUntil([] { return false; }, 0.5);
    XTestFakeKeyEvent(display_, space, False, 0);
    XFlush(display_);
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return log.contains("[PTTController] pttUp [screen button]"); }));
    const std::string notSent = SystemHelper::localize("voice_message_not_sent", "%name%", "news");
    ASSERT_TRUE(pumpUntil([&] { return ui_->findByText(notSent) != nullptr; })) << ui_->tree();
    EXPECT_TRUE(log.contains("[MM] endOutMessage: ended before the message connected"));
    ui_->saveScreen("window-unanswered-press-toast");

    // An alert written and sent from the composer.
    const auto composer = composerFromTheAlertButton(deck, *talk);
    ASSERT_NE(composer, nullptr) << ui_->tree();
    settle();
    ASSERT_TRUE(clickView(composer->layout().textMessage)) << ui_->tree();
    typeKeys("meet at noon");
    ASSERT_TRUE(clickBarButtonTitled(*composer->layout().navBar, SystemHelper::localize("button_send")))
        << ui_->tree();
    const std::string newsName = Tovik::getContactList()->getChannel("news")->displayName();
    const std::string failed = SystemHelper::localize("callalert_failed") + " " +
                               SystemHelper::localize("channel_alert_no_answer", "%channel%", newsName);
    ASSERT_TRUE(pumpUntil([&] {
        const auto shown = kit::ui::ButtonAlert::visibleAlerts();
        const auto dialog = shown.empty() ? nullptr : std::dynamic_pointer_cast<kit::ui::AlertView>(shown.back());
        return dialog && dialog->message == failed;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-unanswered-alert-dialog");
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("button_dismiss")); },
                           [] { return kit::ui::ButtonAlert::visibleAlerts().empty(); }))
        << ui_->tree();
    settle();  // the dialog's window goes

    // The channel's history, from the talk screen's eye: the press and the alert, each
    // with the failed mark.
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<HistoryExViewController> history;
    ASSERT_TRUE(clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
        history = std::dynamic_pointer_cast<HistoryExViewController>(tab.topViewController());
        return history && Tovik::getVisibleScreen() == HistoryExViewController::kVisibleScreenCode &&
               history->arrayItems().size() == 2;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-unanswered-history");
    std::string kinds;
    const auto failedMark = ThemeSettings::imageNamed("message_error.png");
    for (size_t row = 0; row < history->arrayItems().size(); ++row) {
        const auto& entry = history->arrayItems()[row]->hi;
        kinds += entry->isAudio() ? 'v' : entry->isAlert() ? 'a' : '?';
        EXPECT_EQ(entry->getStatus(), DeliveryStatus::Failed) << row;
        const auto cell = std::dynamic_pointer_cast<HistoryTableViewCell>(
            history->tableHistory()->cellForRowAtIndexPath({0, int64_t(row)}));
        ASSERT_NE(cell, nullptr) << ui_->tree();
        EXPECT_EQ(cell->imageActiveLeft->image, failedMark) << "row " << row << " shows it failed";
    }
    EXPECT_EQ(kinds, "va");
    EXPECT_NE(ui_->findByText("meet at noon"), nullptr) << ui_->tree();

    // The press has nothing to play: a click on its row plays nothing and leaves the
    // screen as it was.
    click(centreOf(history->tableHistory()->cellForRowAtIndexPath({0, 0})));
    settle();
    EXPECT_FALSE(history->player() && history->player()->isPlaying()) << ui_->tree();
    EXPECT_EQ(history->arrayItems().size(), 2u);
    ui_->saveScreen("window-unanswered-history-clicked");
}

}  // namespace
}  // namespace tovik
