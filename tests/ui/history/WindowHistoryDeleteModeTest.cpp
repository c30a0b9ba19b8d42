// alice's history of bob in the client's window, two of bob's pictures in it: the
// delete button turns on the delete mode, whose rows keep their thumbnails inside
// the row beside the tick boxes; a picture row ticked and Delete take it away at
// once, without asking.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "hub/ScreenNameTable.h"
#include "kit/ui/TabBarController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/history/HistoryTableViewCell.h"
#include "ui/history/IncomingPicture.h"
#include "ui/talk/TalkViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

constexpr int kPictures = 2;

class WindowHistoryDeleteModeTest : public WindowProgramFixture {
protected:
    size_t storedPictures() const {
        const auto snapshot = Tovik::getClient()->getHistory()->getMessages(bob, HistoryExViewController::kNoLimit);
        size_t count = 0;
        if (snapshot && snapshot->items())
            for (const auto& entry : snapshot->items()->queue()) count += entry->isMedia() ? 1 : 0;
        return count;
    }
    // A picture from bob as his client files it: both files saved, then the entry.
    void receivePicture(const std::string& guid) {
        const auto message = test::incomingPicture(guid, bob);
        ASSERT_TRUE(message->saveThumbnail() && message->saveImage()) << guid;
        const size_t before = storedPictures();
        Tovik::getClient()->getHistory()->addImageMessageIn(message);
        ASSERT_TRUE(pumpUntil([&] { return storedPictures() > before; })) << "the store holds " << guid;
    }
    // bob's talk screen, its eye, then the history tab once it lists the rows.
    bool openTheHistoryOfBob(const std::shared_ptr<Slydeck>& deck, size_t rows) {
        EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
        if (!pumpUntil([&] {
                kit::Clock::advance(kFastSeconds);
                const auto talk =
                    std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
                return talk && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
            }))
            return false;
        waitForPointer();
        const auto tabs = tabsFromTheEye(deck);
        if (!tabs) return false;
        historyStack = clickTabOf<HistoryExViewController>(*tabs, [&](const kit::ui::NavigationController& stack) {
            history = std::dynamic_pointer_cast<HistoryExViewController>(stack.topViewController());
            return history && history->isVisible() && history->arrayItems().size() == rows;
        });
        return historyStack != nullptr;
    }
    // The shown rows that show a picture.
    std::vector<std::shared_ptr<HistoryTableViewCell>> pictureRows() const {
        std::vector<std::shared_ptr<HistoryTableViewCell>> rows;
        for (const auto& cell : ui_->findAll<HistoryTableViewCell>())
            if (cell->window() && !cell->imageMessage->hidden) rows.push_back(cell);
        return rows;
    }

    std::shared_ptr<User> bob;
    std::shared_ptr<kit::ui::NavigationController> historyStack;
    std::shared_ptr<HistoryExViewController> history;
};

TEST_F(WindowHistoryDeleteModeTest, TheDeleteModeKeepsThePicturesInTheirRowsAndDeletesATickedOneWithoutAsking) {
    const auto deck = signInToTheContacts("alice", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    ASSERT_NE(deck, nullptr);
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    Tovik::getClient()->checkHistory(true, nullptr);
    ASSERT_NE(Tovik::getClient()->getHistory(), nullptr);
    bob = Tovik::getClient()->getContactList()->getUser("bob");
    ASSERT_NE(bob, nullptr);
    for (int i = 0; i < kPictures; ++i) receivePicture("picture-" + std::to_string(i));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openTheHistoryOfBob(deck, kPictures)) << ui_->tree();
    ASSERT_EQ(pictureRows().size(), size_t(kPictures)) << ui_->tree();

    ASSERT_TRUE(clickUntil([&] { return centreOfShown(history->buttonDelete); }, [&] { return history->editMode(); }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-history-delete-mode");
    const auto rows = pictureRows();
    ASSERT_EQ(rows.size(), size_t(kPictures)) << ui_->tree();
    for (const auto& row : rows) {
        const kit::Rect cell = inWindow(*row);
        const kit::Rect thumbnail = inWindow(*row->imageMessage);
        EXPECT_FALSE(row->imageSelection->hidden) << "the tick box shows";
        EXPECT_LE(thumbnail.x() + thumbnail.width(), cell.x() + cell.width()) << "the thumbnail ends inside its row";
        EXPECT_EQ(inWindow(*row->buttonImageMessage), thumbnail) << "its tap area lies over it";
        EXPECT_LE(inWindow(*row->labelTitle).x() + inWindow(*row->labelTitle).width(), thumbnail.x())
            << "the title ends before it";
    }

    // The first picture row ticked, then Delete: it goes without a question.
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(history->tableHistory()->cellForRowAtIndexPath({0, 0})); },
                           [&] { return history->arrayItems().at(0)->selected; }))
        << ui_->tree();
    const auto deleteButton = [](const kit::ui::BarButtonItem& item) { return item.accessibilityIdentifier == "right_button"; };
    ASSERT_TRUE(clickUntil([&] { return centreOfBarButton(*historyStack->navigationBar(), deleteButton); },
                           [&] { return !history->editMode() || ui_->visibleAlert() || ui_->visibleAlertController(); }))
        << ui_->tree();
    EXPECT_EQ(ui_->visibleAlert(), nullptr);
    EXPECT_EQ(ui_->visibleAlertController(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return storedPictures() == size_t(kPictures - 1); })) << ui_->tree();
    EXPECT_TRUE(pumpUntil([&] { return history->arrayItems().size() == size_t(kPictures - 1); })) << ui_->tree();
}

}  // namespace
}  // namespace tovik
