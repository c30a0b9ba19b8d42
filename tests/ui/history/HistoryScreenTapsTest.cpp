// What alice's taps on the history screen open: the alert composer from a received
// alert, the map from a location, and a channel's power button with its password
// prompt.
#include <gtest/gtest.h>

#include "contacts/Channel.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemLocation.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "support/Recorder.h"
#include "ui/common/AlertPromptView.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/LocationViewController.h"
#include "ui/talk/AlertMessageViewController.h"

namespace tovik {
namespace {

// Opens the history of any contact and looks for what a tap brought up, which may be pushed on the
// stack, presented over it, or held by the screen as a prompt.
class HistoryScreenTaps : public test::HistoryScreenFixture {
protected:
    // Unlike the fixture's open(), this does not register the change counter again behind the
    // screen. Entries are therefore added before the call; for later ones, a counted report need
    // not have reached the screen yet.
    void openHistoryOf(const std::shared_ptr<Contact>& contact) {
        screen = HistoryExViewController::initWithContact(contact);
        stack->pushViewController(screen, false);
        ui.pump();
        ui.advance(HistoryExViewController::kPreloadSeconds);
    }
    // Taps the cell and then gives a push or a presentation half a second to finish, so that the
    // caller sees the settled state.
    void tapRow(int row) {
        ASSERT_TRUE(ui.tap(screen->tableHistory()->cellForRowAtIndexPath({0, row}))) << "row " << row;
        ui.advance(0.5);
    }
    // The alert composer presented over the history, if any.
    std::shared_ptr<AlertMessageViewController> composer() const {
        // The presented controller may be recorded on the screen or on the navigation stack around
        // it; the screen is asked first.
        const auto shown = screen->presentedViewController() ? screen->presentedViewController()
                                                             : stack->presentedViewController();
        const auto presented = std::dynamic_pointer_cast<kit::ui::NavigationController>(shown);
        // The composer sits inside a navigation controller of its own, so it is that controller's
        // top one. Anything else presented gives null.
        return presented ? std::dynamic_pointer_cast<AlertMessageViewController>(presented->topViewController()) : nullptr;
    }
    // The power button: the last of the right bar items, a button or the spinner.
    std::shared_ptr<kit::ui::View> powerButton() const {
        // The items are checked first because back() on an empty list is undefined.
        const auto& items = screen->navigationItem()->rightBarButtonItems();
        return items.empty() ? nullptr : items.back()->customView;
    }
    // A channel of alice's list, off, whose join password the hub refused.
    std::shared_ptr<Channel> lockedChannel() {
        auto channel = Channel::initWithName("vault");
        // Offline makes a press of the power button a request to connect, and the refused password
        // makes that request ask first.
        channel->setStatus(ContactStatusOffline);
        channel->setInvalidPassword(true);
        EXPECT_TRUE(Tovik::getClient()->getContactList()->add(channel));
        // Records every connect command, so a test can tell a prompt that was cancelled from one
        // that led to a connection. The handler keeps a pointer to the fixture.
        Tovik::getClient()->commandDispatchTable().add(InternalCommandId::CONNECT_CHANNEL,
                                                       [this](TovikClient&, const CommandValue&) { connects.add(1); });
        return channel;
    }

    // Only the number of entries matters; the recorded 1 has no meaning.
    test::Recorder<int> connects;
};

// The same row is tapped twice with just bob's status changed in between, so the status alone
// decides whether the composer opens. The first tap still marks the alert as read.
TEST_F(HistoryScreenTaps, AReceivedAlertOpensTheComposerOnlyWhileItsSenderIsOnline) {
    receiveAlert("ping", 1'700'000'000, bob);
    openHistoryOf(bob);
    ASSERT_EQ(rows(), 1u);

    // Offline while alice is signed in: the row is read, nothing opens.
    bob->setStatus(ContactStatusOffline);
    tapRow(0);
    EXPECT_EQ(composer(), nullptr);
    EXPECT_TRUE(screen->arrayItems()[0]->hi->read());

    bob->setStatus(ContactStatusOnline);
    tapRow(0);
    const auto opened = composer();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->contact(), bob);
    // The cast turns the screen into the delegate type it implements, so that both sides compare
    // as the same kind of pointer.
    EXPECT_EQ(opened->delegate(), std::static_pointer_cast<AlertViewDelegate>(screen));
    ui.saveScreen("history-alert-composer");
    // Reports the composer's end to the screen, as its delegate. Closing the composer is the
    // screen's task.
    screen->alertMessageViewController(*opened);
    ui.advance(0.5);
    EXPECT_EQ(composer(), nullptr) << "the composer's end closes it";
    EXPECT_EQ(stack->topViewController(), screen);
}

TEST_F(HistoryScreenTaps, ALocationRowOpensItsMap) {
    std::shared_ptr<HistoryItemLocation> sent;
    addAndAwaitReports(1, [&] {
        sent = store()->addLocationIn(int64_t(History::datestamp()), std::nullopt, bob, nullptr, 48.2085, 16.3721,
                                      std::string("Vienna"), 30);
    });
    ASSERT_NE(sent, nullptr);
    openHistoryOf(bob);
    ASSERT_EQ(rows(), 1u);
    tapRow(0);
    const auto map = std::dynamic_pointer_cast<LocationViewController>(stack->topViewController());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(screen->arrayItems()[0]->hi->read());
    // Compared by id and not by pointer, since the screen loads its rows from the store and may
    // hold another object for the same entry.
    EXPECT_EQ(map->historyItemLocation()->itemId(), sent->itemId());
    ui.saveScreen("history-location-map");
}

// Goes through one cancelled and one accepted prompt. A tap alone sends no connect command, as the
// check after the cancel shows; the accepted password does.
TEST_F(HistoryScreenTaps, ThePowerButtonAsksForARefusedPasswordAndTriesAgainHalfASecondAfterOK) {
    const auto vault = lockedChannel();
    openHistoryOf(vault);
    ASSERT_NE(powerButton(), nullptr);
    ASSERT_TRUE(ui.tap(powerButton()));
    ASSERT_NE(screen->alertPrompt(), nullptr);
    EXPECT_TRUE(screen->channelConnected()) << "the button shows the coming state";
    ui.saveScreen("history-channel-password");

    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_cancel")));
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    EXPECT_FALSE(screen->channelConnected()) << "back to the channel's real state";
    EXPECT_TRUE(connects.values().empty());

    ASSERT_TRUE(ui.tap(powerButton()));
    // Keeps its own hold on the prompt, because the screen lets go of it while handling the
    // answer.
    const auto prompt = screen->alertPrompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(ui.type("secret"));
    screen->alertFinished(AlertPromptView::kAcceptButtonIndex, *prompt);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    // The command does not have to arrive within the call, so the test pumps until the recorder
    // has it.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        return !connects.values().empty();
    })) << "OK connects with the password";
    // The channel keeps the MD5 hash of the typed password as hex text.
    EXPECT_EQ(vault->passwordOnlyHash().value_or(""), StringHelper::md5hex("secret"));

    // No answer has cleared the refusal when the retry comes: it asks again, not before.
    ui.advance(HistoryExViewController::kPasswordRetrySeconds - 0.1);
    EXPECT_EQ(screen->alertPrompt(), nullptr);
    // The two steps add up to exactly kPasswordRetrySeconds. With half a second that is 0.4, where
    // no prompt may show yet, and then 0.1, where it must.
    ui.advance(0.1);
    EXPECT_NE(screen->alertPrompt(), nullptr);
}

}  // namespace
}  // namespace tovik
