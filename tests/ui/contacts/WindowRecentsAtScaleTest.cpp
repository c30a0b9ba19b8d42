// Recents in the client's window at a person's scale, 120 rows, moved with the mouse:
// a slow drag past the last row (while the rows' times are told again) springs back
// to the end, and the tab opened again shows rows, not blank; Missed opens at its own
// top, whatever the All list was scrolled to; a drag that begins on a row's history
// button moves the list and opens nothing, while the button held or clicked opens the
// history.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "hub/Recents.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/HistoryExViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowRecentsAtScaleTest : public WindowProgramFixture {
protected:
    static constexpr int kRows = 120;
    // Every fourth user has messages waiting: 30 rows of Missed.
    static bool waits(int user) { return user % 4 == 0; }
    static std::string userName(int user) { return fmt::format("user{:03}", user); }

    // ann signed in with kRows users, each with a Recents row a couple of seconds
    // after the one before, the newest last; Recents opened from the menu: that screen.
    std::shared_ptr<RecentsViewController> recentsOfMany() {
        nlohmann::json users = nlohmann::json::array();
        for (int user = 0; user < kRows; ++user) users.push_back({{"name", userName(user)}});
        deck_ = signInToTheContacts("ann", nlohmann::json{{"clts", 5}, {"contact_list", users}}.dump());
        if (!deck_) return nullptr;
        // History on, as the network has it: the rows show their history buttons.
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        Tovik::getClient()->checkHistory(true, nullptr);
        const auto list = Tovik::getClient()->getContactList();
        for (int user = 0; user < kRows; ++user) {
            const auto contact = list->getUser(userName(user));
            if (!contact) {
                ADD_FAILURE() << userName(user) << " is not listed";
                return nullptr;
            }
            kit::Clock::advance(2);
            Recents::addEntry(contact, "", true, "", "", "", false);
            if (waits(user)) contact->setPendingMessagesCount(1);
        }
        waitForPointer({160, 10});
        if (!installsFromTheMenu<RecentsViewController>(deck_, "title_recents", "window-recents-120")) return nullptr;
        auto recents = topRecents();
        if (!recents || !pumpUntil([&] { return recents->tableRecents()->numberOfRowsInSection(0) == kRows; })) {
            ADD_FAILURE() << "no " << kRows << " rows\n" << ui_->tree();
            return nullptr;
        }
        settle();
        return recents;
    }
    std::shared_ptr<RecentsViewController> topRecents() const {
        return std::dynamic_pointer_cast<RecentsViewController>(deck_->rootViewController()->topViewController());
    }
    // Drags the list up, a screen at a time, until it rests at its end.
    bool dragToTheEnd(const kit::ui::TableView& table) {
        for (int i = 0; i < 60 && table.contentOffset().y < table.maximumContentOffset().y; ++i)
            drag({160, 430}, {160, 130});
        return table.contentOffset().y == table.maximumContentOffset().y;
    }
    // The history button of a row shown between y 200 and 400, with no count of waiting
    // messages over it, and its row's contact.
    std::optional<std::pair<std::shared_ptr<kit::ui::Button>, std::string>> historyButtonMidway() const {
        for (const auto& cell : ui_->findAll<RecentsBaseTableViewCell>()) {
            if (!cell->window() || cell->buttonHistory->hidden || !cell->labelCount->hidden) continue;
            const double y = centreOf(cell->buttonHistory).y;
            if (y >= 200 && y <= 400) return std::make_pair(cell->buttonHistory, cell->contactName);
        }
        return std::nullopt;
    }

    std::shared_ptr<Slydeck> deck_;
};

TEST_F(WindowRecentsAtScaleTest, ASlowDragPastTheLastRowSpringsBackAndTheTabOpenedAgainShowsRows) {
    const auto recents = recentsOfMany();
    ASSERT_NE(recents, nullptr);
    const auto& table = recents->tableRecents();
    ASSERT_TRUE(dragToTheEnd(*table)) << ui_->tree();
    const double end = table->maximumContentOffset().y;

    // Past the end, slowly: the rows' times are told again (a reload) while the mouse
    // is down.
    drag({160, 450}, {160, 150}, 60);
    settle();
    ui_->saveScreen("window-recents-past-the-end");
    EXPECT_FALSE(table->isDragging());
    EXPECT_EQ(table->contentOffset().y, end) << "the list came back to its end";
    EXPECT_TRUE(rowsFill(*table));
    EXPECT_EQ(recents->lastTableContentOffset(), end) << "the end is the place remembered";

    // Contacts, then Recents again: a new Recents screen at the remembered place.
    ASSERT_TRUE(installsFromTheMenu<ContactsViewController>(deck_, "title_contacts", "window-recents-left"));
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck_, "title_recents", "window-recents-again"));
    const auto again = topRecents();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return again->tableRecents()->numberOfRowsInSection(0) == kRows; }));
    settle();
    ui_->saveScreen("window-recents-opened-again");
    EXPECT_LE(again->tableRecents()->contentOffset().y, again->tableRecents()->maximumContentOffset().y);
    EXPECT_TRUE(rowsFill(*again->tableRecents()));
}

TEST_F(WindowRecentsAtScaleTest, MissedOpensAtItsNewestRowWhereverAllWasScrolled) {
    const auto recents = recentsOfMany();
    ASSERT_NE(recents, nullptr);
    const auto& table = recents->tableRecents();
    // Far down All: 40 rows or so.
    for (int i = 0; i < 8; ++i) drag({160, 430}, {160, 130});
    settle();
    ASSERT_GT(table->contentOffset().y, 2000) << ui_->tree();

    const auto& segments = recents->segmentedControl();
    const kit::Rect bar = inWindow(*segments);
    click({bar.x() + bar.width() * 3 / 4, bar.y() + bar.height() / 2});
    ASSERT_TRUE(pumpUntil([&] { return recents->listFilter() == 1 && table->numberOfRowsInSection(0) == kRows / 4; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-recents-missed");
    EXPECT_EQ(table->contentOffset().y, table->minimumContentOffset().y) << "Missed shows from its top";
    const auto rows = table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty()) << ui_->tree();
    EXPECT_EQ(rows.front().row, 0);
    const auto first = std::dynamic_pointer_cast<RecentsBaseTableViewCell>(table->cellForRowAtIndexPath(rows.front()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->contactName, userName(kRows - 4)) << "the newest missed row on top";
    EXPECT_TRUE(rowsFill(*table));
}

TEST_F(WindowRecentsAtScaleTest, ADragFromARowsHistoryButtonMovesTheListWhileAHoldOrAClickOpensTheHistory) {
    const auto recents = recentsOfMany();
    ASSERT_NE(recents, nullptr);
    const auto& table = recents->tableRecents();
    const auto stack = deck_->rootViewController();
    // The history on top, of the contact.
    const auto historyOf = [&](const std::string& contact) {
        return [&, contact] {
            kit::Clock::advance(0.1);
            const auto tabs = std::dynamic_pointer_cast<kit::ui::TabBarController>(stack->topViewController());
            const auto shown = tabs ? tabs->selectedViewController() : nullptr;
            const auto tab = std::dynamic_pointer_cast<kit::ui::NavigationController>(shown);
            const auto history =
                tab ? std::dynamic_pointer_cast<HistoryExViewController>(tab->topViewController()) : nullptr;
            return history && history->contact() && history->contact()->name() == contact;
        };
    };
    const auto backToRecents = [&] {
        if (!clickView(ui_->findByIdentifier("button_back"))) return false;
        return pumpUntil([&] {
            kit::Clock::advance(0.1);
            return stack->topViewController() == recents && recents->isVisible();
        });
    };
    // A few screens down, so that the list has room both ways.
    for (int i = 0; i < 4; ++i) drag({160, 430}, {160, 130});
    settle();

    for (const double by : {-150.0, 150.0}) {
        SCOPED_TRACE(by < 0 ? "up" : "down");
        const auto button = historyButtonMidway();
        ASSERT_TRUE(button) << ui_->tree();
        const double offset = table->contentOffset().y;
        const auto from = centreOf(button->first);
        drag(from, {from.x, from.y + by});
        settle();
        ui_->saveScreen(by < 0 ? "window-recents-drag-from-history-up" : "window-recents-drag-from-history-down");
        // The mouse lands on whole pixels of the desktop.
        EXPECT_NEAR(table->contentOffset().y, offset - by, 1) << "the list follows the drag";
        EXPECT_EQ(stack->topViewController(), recents) << "the drag opened " << button->second << "'s history";
        if (stack->topViewController() != recents) {
            ASSERT_TRUE(backToRecents()) << ui_->tree();
        }
    }

    const auto held = historyButtonMidway();
    ASSERT_TRUE(held) << ui_->tree();
    // The button acts at the release: held (over the rows' times told again), it
    // shows pressed.
    holdFor(centreOf(held->first), RecentsViewController::kRelativeTimesSeconds + 0.5,
            [&] { EXPECT_TRUE(held->first->highlighted) << ui_->tree(); });
    EXPECT_TRUE(pumpUntil(historyOf(held->second))) << "held, the button opens its row's history\n" << ui_->tree();
    ui_->saveScreen("window-recents-history-held");
    ASSERT_TRUE(backToRecents()) << ui_->tree();

    const auto clicked = historyButtonMidway();
    ASSERT_TRUE(clicked) << ui_->tree();
    click(centreOf(clicked->first));
    EXPECT_TRUE(pumpUntil(historyOf(clicked->second))) << "clicked, the button opens its row's history\n"
                                                       << ui_->tree();
    ASSERT_TRUE(backToRecents()) << ui_->tree();
}

}  // namespace
}  // namespace tovik
