// alice opens bob's picture from her history of him in the client's window and its
// options from the picture's options button: the panel's rows read over the dark
// viewer, their white icons against the rows they lie on, each title and subtitle
// inside its row, and nothing of the page under the panel (the picture, its details
// bar) shows through the rows or below them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/SystemHelper.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/ui/TableView.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"
#include "ui/moderation/ModeratorToolSelectionView.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

class WindowPictureOptionsTest : public WindowHistoryOfBobFixture {
protected:
    // The panel's rows as shown, in the window's points: each within what the overlay
    // lets show of it.
    static std::vector<kit::Rect> shownRows(const MediaViewController& viewer) {
        const kit::Rect overlay = inWindow(*viewer.viewTransparent);
        std::vector<kit::Rect> rows;
        for (const auto& cell : viewer.viewChoiceSelection->tableSelections()->visibleCells()) {
            const kit::Rect row = inWindow(*cell);
            const double top = std::max(row.y(), overlay.y());
            const double bottom = std::min(row.y() + row.height(), overlay.y() + overlay.height());
            if (bottom > top) rows.push_back({row.x(), top, row.width(), bottom - top});
        }
        return rows;
    }
    // The pixels of the rectangles that differ between the two screens.
    static size_t differingPixels(const kit::Image& one, const kit::Image& other, const std::vector<kit::Rect>& in) {
        size_t differing = 0;
        for (const auto& rect : in)
            for (double y = rect.y(); y < rect.y() + rect.height(); y += 0.5)
                for (double x = rect.x(); x < rect.x() + rect.width(); x += 0.5)
                    differing += one.pixelAtPoint({x, y}) == other.pixelAtPoint({x, y}) ? 0 : 1;
        return differing;
    }
};

TEST_F(WindowPictureOptionsTest, ThePanelsRowsAreDarkAndOpaqueOverThePageWithTheirIconsAndTextsReadable) {
    const auto viewer = viewerOfAPictureFromBob();
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    ASSERT_TRUE(openThePictureOptions(
        *viewer, [&] { return ui_->findByText(SystemHelper::localize("menu_save_image")) != nullptr; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-picture-options");

    const auto rows = shownRows(*viewer);
    ASSERT_EQ(rows.size(), 2u) << "Delete and Save\n" << ui_->tree();
    // The texts keep off the rows' edges, where the separator lines run.
    constexpr double kRoom = 3;
    for (const auto& cell : viewer->viewChoiceSelection->tableSelections()->visibleCells()) {
        const auto row = std::dynamic_pointer_cast<ModeratorSelectionTableViewCell>(cell);
        ASSERT_NE(row, nullptr);
        const kit::Rect shownRow = inWindow(*row);
        const kit::Rect title = inWindow(*row->labelTitle);
        const kit::Rect subtitle = inWindow(*row->labelDetail);
        EXPECT_GE(title.y(), shownRow.y() + kRoom) << row->labelTitle->text;
        EXPECT_LE(subtitle.y() + subtitle.height(), shownRow.y() + shownRow.height() - kRoom)
            << row->labelDetail->text << " sits on its row's lower edge";
    }
    // Below the last row down to the window's foot.
    const kit::Rect last = rows.back();
    const double foot = ui_->window()->bounds().height();
    std::vector<kit::Rect> panel = rows;
    panel.push_back({last.x(), last.y() + last.height(), last.width(), foot - (last.y() + last.height())});
    // Each row's icon against the row as drawn beside it.
    const auto shown = ui_->screenshot();
    for (const auto& cell : viewer->viewChoiceSelection->tableSelections()->visibleCells()) {
        const auto row = std::dynamic_pointer_cast<ModeratorSelectionTableViewCell>(cell);
        ASSERT_NE(row, nullptr);
        const kit::Rect icon = inWindow(*row->imageLeft);
        ASSERT_GT(icon.x(), 2) << "room beside the icon";
        const kit::Pixel beside = shown->pixelAtPoint({icon.x() - 2, icon.y() + icon.height() / 2});
        EXPECT_GE(strongestContrastIn(icon, kit::Color::rgb255(beside.red, beside.green, beside.blue)), 3)
            << row->labelTitle->text << "'s icon reads on its row";
    }
    // The page taken away, the rows show the same.
    viewer->myScrollView->hidden = true;
    const auto withoutThePage = ui_->screenshot();
    viewer->myScrollView->hidden = false;
    EXPECT_EQ(differingPixels(*shown, *withoutThePage, panel), 0u)
        << "nothing of the page shows through the rows or below them";
}

TEST_F(WindowPictureOptionsTest, SaveShowsThatItSavesLongEnoughToBeSeen) {
    test::allowThePhotoLibrary();
    const auto viewer = viewerOfAPictureFromBob();
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    const std::string save = SystemHelper::localize("menu_save_image");
    ASSERT_TRUE(openThePictureOptions(*viewer, [&] { return ui_->findByText(save) != nullptr; })) << ui_->tree();
    settle();
    const size_t before = kit::PhotoLibrary::assets().size();
    // The clock held from the click on, so that it shows only the time given below.
    const auto at = centreOfText(save);
    ASSERT_TRUE(at) << ui_->tree();
    click(*at, true);
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return kit::PhotoLibrary::assets().size() == before + 1; }))
        << "saved\n" << ui_->tree();

    // The library here saves at once; a person still reads what happened.
    const std::string saving = SystemHelper::localize("image_saving");
    const auto savingShown = [&] {
        const auto label = ui_->findByText(saving);
        return label && label->window() != nullptr;
    };
    kit::Clock::advance(0.5);
    pumpWithTheClockHeldUntil([] { return false; }, 0.1);
    ui_->saveScreen("window-picture-saving");
    EXPECT_TRUE(savingShown()) << "half a second after the save\n" << ui_->tree();
    kit::Clock::advance(MediaViewController::kSavingShownSeconds + 1);
    EXPECT_TRUE(pumpUntil([&] { return !savingShown(); })) << "and then it goes";
}

}  // namespace
}  // namespace tovik
