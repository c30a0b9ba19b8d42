// The history screen's delete and share modes over alice's history of bob: ticking
// rows by taps, deleting the ticked or all listed entries, the sharing limit and the
// sharing form, and the bars of each mode.
#include <gtest/gtest.h>

#include "app/TovikAppDelegate.h"
#include "config/TovikConfigKeys.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioOut.h"
#include "kit/ui/AlertView.h"
#include "ui/common/Slydeck.h"
#include "ui/history/HistoryScreenFixture.h"
#include "ui/history/ShareMessagesViewController.h"

namespace tovik {
namespace {

// Adds voice messages to the fixture's alerts, because the share mode takes voice rows and refuses
// alerts, and finds the alerts and forms that the modes bring up.
class HistorySelection : public test::HistoryScreenFixture {
protected:
    // A voice message alice sent bob, kept by the store.
    void sendVoice(double timestamp) {
        // Fills in by hand what the store needs to file the entry under bob: an id of its own, a
        // time, the contact's name and the receiver. The sound is one packet of ten bytes, as the
        // content plays no part in selecting.
        auto item = std::make_shared<HistoryItemAudioOut>();
        item->setItemId(History::generateId());
        item->setTimestamp(timestamp);
        item->setContactName("bob");
        item->setTo(std::make_shared<HistoryContact>(std::string("bob"), std::string()));
        auto packets = std::make_shared<AudioPacketQueue>();
        packets->add(std::vector<uint8_t>(10, 1));
        item->setData(std::string("opus"), std::vector<uint8_t>{0xAA}, packets, 20);
        addAndAwaitReports(1, [&] { store()->addAudioOut(item); });
    }
    void tapRow(int row) {
        // With more rows than fit the screen, a row further down has no cell to tap until it is
        // scrolled into view.
        screen->tableHistory()->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        ui.pump();
        ASSERT_TRUE(ui.tap(screen->tableHistory()->cellForRowAtIndexPath({0, row}))) << "row " << row;
    }
    int ticked() const { return screen->selectionCount(); }
    std::string alertText() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        // Empty when no alert shows, so a comparison with the expected text fails instead of
        // reading through null.
        return alert ? alert->message : std::string();
    }
    std::vector<std::string> bar() const { return ui.barButtons(*stack); }
    // The sharing form, over the side menu when there is one, else over the stack.
    std::shared_ptr<ShareMessagesViewController> sharingForm() const {
        const auto& menu = TovikAppDelegate::sharedInstance().menuController();
        // The menu controller counts just while its view is in a window; one that exists without
        // being shown is passed over.
        const auto shown = menu && menu->view()->window() ? menu->presentedViewController() : stack->presentedViewController();
        return std::dynamic_pointer_cast<ShareMessagesViewController>(shown);
    }
};

// Runs the mode three times: left with nothing ticked, finished with two ticks, and finished by
// clearing, which needs no ticks.
TEST_F(HistorySelection, DeleteModeDeletesTheTickedEntriesAndClearDeletesEveryListedOne) {
    receiveAlerts(4, 1'700'000'000);
    openFully();
    ASSERT_EQ(rows(), 4u);
    ASSERT_TRUE(ui.tap(screen->buttonDelete));
    EXPECT_TRUE(screen->editMode());
    EXPECT_EQ(screen->editType(), HistoryExViewController::kEditDelete);
    EXPECT_EQ(bar(), (std::vector<std::string>{SystemHelper::localize("advanced_key_action_type_toggle"),
                                               SystemHelper::localize("button_delete")}));
    // Done with nothing ticked only leaves the mode.
    screen->onButtonDone();
    EXPECT_FALSE(screen->editMode());
    EXPECT_FALSE(screen->historyBusy());

    ASSERT_TRUE(ui.tap(screen->buttonDelete));
    // Ticks "alert 0" and "alert 2". What remains is "alert 1" and "alert 3", which is why the
    // first row reads "alert 1" afterwards.
    tapRow(0);
    tapRow(2);
    EXPECT_EQ(ticked(), 2);
    ui.saveScreen("history-delete-mode");
    ASSERT_TRUE(ui.tap(screen->buttonShare));
    EXPECT_EQ(screen->editType(), HistoryExViewController::kEditDelete) << "share does nothing in the delete mode";
    screen->onButtonDone();
    // The indicator shows at once, while the rows stay until the delayed deletion runs.
    EXPECT_TRUE(screen->historyBusy());
    EXPECT_EQ(rows(), 4u) << "the deletion waits half a second";
    // Waits for both effects together, as the mode's end and the reloaded rows need not come in
    // the same step.
    ASSERT_TRUE(until([&] { return !screen->editMode() && rows() == 2; }));
    EXPECT_EQ(stored(bob).size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<HistoryItemAlert>(screen->arrayItems()[0]->hi)->alertMessage(),
              std::optional<std::string>("alert 1"));
    EXPECT_TRUE(until([&] { return !screen->historyBusy(); })) << "the refresh hides the indicator";

    ASSERT_TRUE(ui.tap(screen->buttonDelete));
    screen->clearHistory();
    ASSERT_TRUE(until([&] { return !screen->editMode() && rows() == 0; }));
    EXPECT_TRUE(stored(bob).empty());
}

// Counts the ticks through taps and toggles. The limit of 20 holds for taps, while a toggle may
// pass it.
TEST_F(HistorySelection, ShareModeTicksVoiceRowsUpToTwentyByTapsAndAllByToggle) {
    // Dated 1000 seconds before the first voice message, so the alert is row 0 and the voice
    // messages follow from row 1.
    receiveAlert("not a voice", 1'699'999'000, bob);
    // Two more than the limit gives 22 voice messages, 23 rows with the alert. One voice row is
    // left to be refused and another stays untouched.
    for (int i = 0; i < HistoryExViewController::kMaxSharedItems + 2; ++i) sendVoice(1'700'000'000 + i);
    openFully();
    ASSERT_EQ(rows(), size_t(HistoryExViewController::kMaxSharedItems + 3));
    ASSERT_TRUE(ui.tap(screen->buttonShare));
    EXPECT_EQ(screen->editType(), HistoryExViewController::kEditShare);
    tapRow(0);
    EXPECT_EQ(ticked(), 0) << "the alert row cannot be ticked";
    for (int row = 1; row <= HistoryExViewController::kMaxSharedItems; ++row) tapRow(row);
    EXPECT_EQ(ticked(), HistoryExViewController::kMaxSharedItems);
    EXPECT_EQ(ui.visibleAlert(), nullptr);
    tapRow(HistoryExViewController::kMaxSharedItems + 1);
    EXPECT_EQ(ticked(), HistoryExViewController::kMaxSharedItems) << "the 21st is refused";
    EXPECT_EQ(alertText(), "Selection is limited to 20 items");
    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
    // An untick is always taken.
    tapRow(1);
    // Row 1 was ticked, so this tap takes its tick away and leaves 19.
    EXPECT_EQ(ticked(), HistoryExViewController::kMaxSharedItems - 1);

    // Toggling inverts every voice row, past the limit, and never the alert.
    screen->onToggleSelection();
    EXPECT_EQ(ticked(), 3);
    screen->onToggleSelection();
    screen->onToggleSelection();
    EXPECT_EQ(ticked(), 3);
    screen->clearSelected();
    screen->onToggleSelection();
    EXPECT_EQ(ticked(), HistoryExViewController::kMaxSharedItems + 2);
    EXPECT_FALSE(screen->arrayItems()[0]->selected);

    // Done shares them all; a cancelled form keeps the mode and the ticks.
    screen->onButtonDone();
    ui.pump();
    const auto form = sharingForm();
    ASSERT_NE(form, nullptr) << "the sharing form shows";
    ui.saveScreen("history-share-form");
    // The form only reports the cancel; the screen that opened it dismisses it, which takes the
    // half second that follows.
    form->onButtonCancel();
    ui.advance(0.5);
    EXPECT_EQ(sharingForm(), nullptr) << "the opener takes the form away";
    EXPECT_TRUE(screen->editMode());
    EXPECT_EQ(ticked(), HistoryExViewController::kMaxSharedItems + 2);
    // Reports to the screen directly that the sharing was not cancelled, with no message really
    // sent. This is what ends the mode and clears the ticks.
    screen->shareMessagesViewController(*form, false);
    ui.pump();
    EXPECT_FALSE(screen->editMode()) << "a completed share ends the mode";
    EXPECT_EQ(ticked(), 0);
}

TEST_F(HistorySelection, SharingRefusedByConfigurationAndProtectedHistoryHideTheirActions) {
    sendVoice(1'700'000'000);
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cSdisableSharing()] = true;
    // Both settings are in place before the screen opens. The protected history hides the delete
    // button.
    TovikConfig::get()->setServerSettings({{TovikConfigKeys::cSProtectHistory(), true}});
    openFully();
    EXPECT_TRUE(screen->buttonDelete->hidden);
    // The refusal of sharing shows late: the share button still starts the mode and rows can be
    // ticked, but Done opens no form and leaves the mode on.
    ASSERT_TRUE(ui.tap(screen->buttonShare));
    tapRow(0);
    ASSERT_EQ(ticked(), 1);
    screen->onButtonDone();
    ui.pump();
    EXPECT_EQ(sharingForm(), nullptr) << "sharing is off";
    EXPECT_TRUE(screen->editMode());
}

}  // namespace
}  // namespace tovik
