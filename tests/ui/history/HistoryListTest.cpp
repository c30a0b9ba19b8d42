// The history screen's list over the real store: the empty header, the opening in
// two passes, the store's changes merged row by row, auto-scroll and the changes
// made up on the return from the background.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "history/HistoryItemMedia.h"
#include "hub/events/MessageEvents.h"
#include "ui/history/HistoryScreenFixture.h"

namespace tovik {
namespace {

using HistoryList = test::HistoryScreenFixture;

TEST_F(HistoryList, AnEmptyHistoryShowsTheHeaderWithItsText) {
    open();
    // The screen's title names the contact and the empty header carries the text, so no row is
    // needed to tell the user where they are.
    EXPECT_EQ(rows(), 0u);
    ASSERT_NE(screen->tableHistory()->tableHeaderView, nullptr);
    EXPECT_EQ(screen->labelTableHeader()->text, SystemHelper::localize("empty_history_list"));
    EXPECT_EQ(screen->navigationItem()->title, bob->displayName());
    EXPECT_EQ(ui.visibleScreen(), HistoryExViewController::kVisibleScreenCode);
    ui.saveScreen("history_empty");
}

// Thirty-three entries are more than the first pass holds, so the two passes can be told apart by
// the row count: 20 after the opening, 33 once the second has run.
TEST_F(HistoryList, TheNewestTwentyShowAtOnceAndTheWholeHistoryFiftyMillisecondsLater) {
    receiveAlerts(33, 1000);
    open();
    ASSERT_EQ(rows(), 20u);
    EXPECT_EQ(screen->tableHistory()->tableHeaderView, nullptr);
    // Rows run from oldest to newest, so the last one is alert 32 in both passes. The first row
    // goes from alert 13 to alert 0 when the thirteen older entries come in above it.
    EXPECT_EQ(screen->arrayItems().back()->hi->generateDescription(), "alert 32");
    ui.advance(0.04);
    EXPECT_EQ(rows(), 20u);
    // Together with the 0.04 before it, this step brings the clock to 0.05 s, the moment of the
    // second pass.
    ui.advance(0.01);
    ASSERT_EQ(rows(), 33u);
    EXPECT_EQ(screen->arrayItems().front()->hi->generateDescription(), "alert 0");
    EXPECT_EQ(screen->arrayItems().back()->hi->generateDescription(), "alert 32");
    EXPECT_TRUE(screen->tableHistory()->showsContentEnd()) << "the list opens at its end";
    ui.saveScreen("history_alerts");
}

TEST_F(HistoryList, ChangesOfTheStoreAreMergedRowByRowOrReloaded) {
    const auto zed = User::initWithName("zed");
    struct Case {
        const char* name;
        // Entries added, relative to the last row's time stamp, and whose.
        std::vector<double> offsets;
        // Read only where a case has a single offset; two entries are always bob's.
        bool ofAnother;
        size_t rowsAfter;
        // Whether the rows were built anew, which shows in the first row being another item than
        // before the change. The row count can't tell: an append and a reload both end with 4.
        bool reloaded;
    };
    const Case cases[] = {
        {"one newer entry is appended", {5}, false, 4, false},
        {"one entry as old as the last reloads", {0}, false, 4, true},
        {"one older entry reloads", {-10}, false, 4, true},
        {"two entries reload", {5, 6}, false, 5, true},
        {"another contact's entry changes nothing", {5}, true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store()->deleteHistory(bob);
        // Every case counts from exactly three rows, so the earlier case's entries must be gone
        // from the store before new ones arrive.
        ASSERT_TRUE(until([&] { return stored(bob).empty(); }));
        receiveAlerts(3, 5000);
        openFully();
        ASSERT_EQ(rows(), 3u);
        const auto firstRow = screen->arrayItems().front();
        // The offsets count from the newest row: 5 lands after it, 0 ties with it and -10 falls
        // before it. Only the first can go at the end without disturbing the order.
        const double last = *screen->arrayItems().back()->hi->getTimestamp();
        if (c.offsets.size() == 1) {
            receiveAlert("news", last + c.offsets[0], c.ofAnother ? zed : bob);
        } else {
            // Both in one report, after the store's own reports of them have come:
            // one of those coming later would count for the next case's entries.
            std::vector<std::shared_ptr<HistoryItem>> added;
            addAndAwaitReports(c.offsets.size(), [&] {
                for (double offset : c.offsets)
                    added.push_back(
                        store()->addAlertIn("news", bob, last + offset, std::nullopt, std::nullopt, 0, nullptr, 0));
            });
            // The event takes the added, the deleted and the changed entries, in that order.
            screen->onHistoryChanged(HistoryChangedEvent(added, {}, {}));
        }
        ui.pump();
        EXPECT_EQ(rows(), c.rowsAfter);
        EXPECT_EQ(screen->arrayItems().front() != firstRow, c.reloaded);
        // Each case opens the screen afresh, so this one leaves the stack first.
        stack->popViewControllerAnimated(false);
        ui.pump();
    }
}

TEST_F(HistoryList, ADeletedPictureThatIsNotShownReloadsAndAChangedEntryKeepsItsRow) {
    TovikConfig::get()->setAllowImageMessage(false);
    receiveAlerts(2, 5000);
    openFully();
    ASSERT_EQ(rows(), 2u);
    const auto firstRow = screen->arrayItems().front();
    // A height set by hand marks the item: one built anew from the store would not carry it.
    firstRow->cellHeight = 99;

    // A changed entry keeps its item, its flags and its cached height.
    const auto changed = stored(bob).back();
    // The store lists its entries newest first and the screen oldest first, so the store's last
    // entry belongs to the first row.
    screen->onHistoryChanged(HistoryChangedEvent({}, {}, {changed}));
    EXPECT_EQ(screen->arrayItems().front(), firstRow);
    EXPECT_EQ(firstRow->hi, changed);
    EXPECT_DOUBLE_EQ(firstRow->cellHeight, 99);

    auto picture = std::make_shared<HistoryItemMedia>();
    // A fresh id matches no row, and the picture is never put in the store.
    picture->setItemId(History::generateId());
    picture->setContactName(std::string("bob"));
    // A change of an entry it does not show beside one it shows: the shown one's row
    // takes that one's entry, not the first of the report.
    screen->onHistoryChanged(HistoryChangedEvent({}, {}, {picture, changed}));
    EXPECT_EQ(screen->arrayItems().front(), firstRow);
    EXPECT_EQ(firstRow->hi, changed);

    // The reload reads the store, which still holds the two alerts, so the count stays while the
    // items are replaced.
    screen->onHistoryChanged(HistoryChangedEvent({}, {picture}, {}));
    EXPECT_NE(screen->arrayItems().front(), firstRow) << "the whole list came again";
    EXPECT_EQ(rows(), 2u);
}

TEST_F(HistoryList, ScrollingUpMoreThanARowStopsTheAutomaticScrollingAndTheEndRestartsIt) {
    receiveAlerts(33, 1000);
    openFully();
    ASSERT_TRUE(screen->tableHistory()->showsContentEnd());
    ASSERT_TRUE(screen->autoScroll());
    const auto table = screen->tableHistory();
    // The table's frame is in its superview's coordinates, while the drag needs points of the
    // window.
    const kit::Rect onScreen = table->superview()->convertRectToView(table->frame(), nullptr);
    const kit::Point centre{onScreen.x() + onScreen.width() / 2, onScreen.y() + onScreen.height() / 2};
    const double atEnd = table->contentOffset().y;
    // The finger moves down, which takes the content back towards older rows and lowers the
    // offset.
    ui.drag(centre, {centre.x, centre.y + 150});
    ui.pump();
    EXPECT_LT(table->contentOffset().y, atEnd);
    EXPECT_FALSE(screen->autoScroll());
    const double offset = table->contentOffset().y;
    receiveAlert("while scrolled up", 2000, bob);
    ui.pump();
    // The entry is still added as a row; only the scrolling to it is held back.
    EXPECT_EQ(rows(), 34u);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, offset) << "no scroll to the new entry";

    // The drag up is longer than the first one down, 400 against 150, to reach the end again past
    // the row added meanwhile.
    ui.drag(centre, {centre.x, centre.y - 400});
    ui.pump();
    EXPECT_TRUE(screen->autoScroll());
    receiveAlert("at the end again", 2001, bob);
    ui.pump();
    EXPECT_TRUE(table->showsContentEnd()) << "the new entry scrolled into view";
}

TEST_F(HistoryList, ChangesInTheBackgroundAreMadeUpOnTheReturn) {
    receiveAlerts(2, 5000);
    openFully();
    ASSERT_EQ(rows(), 2u);
    Tovik::getClient()->onBackground();
    ui.pump();
    receiveAlert("while away", 6000, bob);
    // In the background the change is only noted as pending and the rows stay as they were; the
    // return to the foreground brings the third row and clears the note.
    EXPECT_TRUE(screen->updatesPending());
    EXPECT_EQ(rows(), 2u);
    Tovik::getClient()->onForeground();
    ASSERT_TRUE(until([&] { return rows() == 3u; }));
    EXPECT_FALSE(screen->updatesPending());
}

}  // namespace
}  // namespace tovik
