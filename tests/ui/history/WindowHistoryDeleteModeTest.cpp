// alice's history of bob in the client's window, two of bob's pictures in it: the
// delete button turns on the delete mode, whose rows keep their thumbnails inside
// the row beside the tick boxes; a picture row ticked and Delete take it away at
// once, without asking.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

constexpr int kPictures = 2;

using WindowHistoryDeleteModeTest = WindowHistoryOfBobFixture;

TEST_F(WindowHistoryDeleteModeTest, TheDeleteModeKeepsThePicturesInTheirRowsAndDeletesATickedOneWithoutAsking) {
    const auto deck = signInWithHistory();
    ASSERT_NE(deck, nullptr);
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
